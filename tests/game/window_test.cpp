// The window and application focus in process: focus changes reach components, from the
// "focus" step and from the window, and closing the window ends a run as a quit does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include <SDL2/SDL.h>
#include <nlohmann/json.hpp>

#include "game/runner.h"
#include "game/script.h"
#include "platform/engine/engine.h"
#include "platform/prefs/preference_store.h"
#include "platform/reflect/registration.h"
#include "tests/game/process.h"

// Writes what reaches it into the run's store: each focus change with its frame, and the
// frame it was disabled at.
class FocusProbe final : public platform::Component {
 public:
  void OnApplicationFocus(bool hasFocus) override {
    Store().SetString(
        "focus", Store().GetString("focus", "") + (hasFocus ? "+" : "-") + std::to_string(Frame()));
  }
  void OnDisable() override { Store().SetInt("disabledAtFrame", Frame()); }

 private:
  platform::PreferenceStore& Store() const {
    return *GetEngine().Service<platform::PreferenceStore>();
  }
  int Frame() const { return static_cast<int>(GetEngine().GetTime().frameCount); }
};
DH_COMPONENT(FocusProbe, platform::Component)

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A step only these tests know: the user closes the window.
const bool closeStep = duckhouse::ScriptSteps::Register(
    {.name = "closeWindow", .extraMembers = {}, .validate = {}, .apply = [](const json&, auto&) {
       SDL_Event quit{};
       quit.type = SDL_QUIT;
       SDL_PushEvent(&quit);
     }});

class WindowTest : public testing::Test {
 protected:
  WindowTest() {
    fs::create_directories(dir_ / "data" / "scenes");
    const json scene = {{"objects", json::array({{{"id", "probe"},
                                                  {"name", "Probe"},
                                                  {"components", {{{"type", "FocusProbe"}}}}}})}};
    WriteFile(dir_ / "data" / "scenes" / "Menu.json", scene.dump());
    options_.data = dir_ / "data";
    options_.prefs = dir_ / "prefs.db";
    options_.report = dir_ / "report.json";
    options_.quiet = true;
    options_.screenWidth = 160;
    options_.screenHeight = 90;
    // SDL's own off-screen video driver: a real window code path with no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  int Run(const std::string& script) {
    WriteFile(dir_ / "script.jsonl", script);
    options_.script = dir_ / "script.jsonl";
    std::ostringstream out, err;
    const int status = duckhouse::RunPlay(options_, out, err);
    EXPECT_EQ(err.str(), "");
    return status;
  }
  std::unique_ptr<platform::PreferenceStore> Store() const {
    return platform::PreferenceStore::Open(dir_ / "prefs.db");
  }

  testing_support::TempDir dir_;
  duckhouse::PlayOptions options_;
};

TEST_F(WindowTest, TheFocusStepReachesEnabledComponentsHeadless) {
  ASSERT_EQ(Run("{\"frame\": 3, \"focus\": false}\n{\"frame\": 5, \"focus\": true}\n"
                "{\"frame\": 6, \"quit\": true}\n"),
            duckhouse::kExitOk);
  // A step applies between frames: after frame 3, after frame 5.
  EXPECT_EQ(Store()->GetString("focus", ""), "-3+5");
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunAsAQuitDoes) {
  options_.headless = false;
  ASSERT_EQ(Run("{\"frame\": 4, \"closeWindow\": true}\n"
                "{\"frame\": 8, \"focus\": false}\n"
                "{\"frame\": 30, \"quit\": true}\n"),
            duckhouse::kExitOk);
  const json report = json::parse(ReadFile(dir_ / "report.json"));
  // The window is read before the steps due: the close sent after frame 4 is seen after
  // frame 5, and the steps after it never run.
  EXPECT_EQ(report["frame"], 5);
  EXPECT_EQ(Store()->GetInt("disabledAtFrame", -1), 5);
  EXPECT_EQ(Store()->GetString("focus", "none"), "none");
}

TEST_F(WindowTest, PlayedWithoutAScriptTheWindowsGameTimeFollowsTheClockUnderAFrameRateCap) {
  options_.headless = false;
  options_.frames = 15;
  {
    auto store = Store();
    store->SetInt("Settings.Framerate", 1);  // a cap of 30 frames a second
    ASSERT_TRUE(store->Flush());
  }
  std::ostringstream out, err;
  ASSERT_EQ(duckhouse::RunPlay(options_, out, err), duckhouse::kExitOk) << err.str();
  const json report = json::parse(ReadFile(dir_ / "report.json"));
  // Fourteen frames of at least 1/30 s after the first; a fixed 1/60 s a frame would make
  // the game run at half speed.
  EXPECT_GT(report["time"].get<double>(), 0.45);
}

}  // namespace
