// Fingers on a window's touch screen, in process on SDL's off-screen video driver: they reach
// the game's touch screen by small numbers, where the window puts them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include <SDL2/SDL.h>
#include <nlohmann/json.hpp>

#include "game/runner.h"
#include "game/script.h"
#include "platform/engine/engine.h"
#include "platform/input/input_system.h"
#include "platform/prefs/preference_store.h"
#include "platform/reflect/registration.h"
#include "tests/game/process.h"

// Writes each frame's touches into the run's store as "frame:finger:phase@x,y;".
class TouchProbe final : public platform::Component {
 public:
  void Update() override {
    const auto* input = GetEngine().Service<platform::InputSystem>();
    auto* store = GetEngine().Service<platform::PreferenceStore>();
    if (!input || !store) return;
    std::string seen = store->GetString("touches", "");
    for (const platform::Touch& t : input->GetTouchscreen().Touches()) {
      seen += std::to_string(GetEngine().GetTime().frameCount) + ":" + std::to_string(t.fingerId) +
              ":" + std::string(platform::TouchPhaseName(t.phase)) + "@" +
              std::to_string(static_cast<int>(t.position.x)) + "," +
              std::to_string(static_cast<int>(t.position.y)) + ";";
    }
    store->SetString("touches", seen);
  }
};
DH_COMPONENT(TouchProbe, platform::Component)

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::WriteFile;

// A step only these tests know: a finger event as the screen reports it, with SDL's own id
// and its place in fractions of the window from the upper left.
const bool fingerStep = duckhouse::ScriptSteps::Register(
    {.name = "sdlFinger", .extraMembers = {}, .validate = {}, .apply = [](const json& step, auto&) {
       const json& f = step["sdlFinger"];
       SDL_Event e{};
       const std::string type = f["type"];
       e.type = type == "down" ? SDL_FINGERDOWN : type == "up" ? SDL_FINGERUP : SDL_FINGERMOTION;
       e.tfinger.fingerId = f["id"].get<long long>();
       e.tfinger.x = f["x"].get<float>();
       e.tfinger.y = f["y"].get<float>();
       SDL_PushEvent(&e);
     }});

TEST(WindowTouch, FingersReachTheTouchScreenBySmallNumbersWhereTheWindowPutsThem) {
  testing_support::TempDir dir;
  fs::create_directories(dir / "data" / "scenes");
  const json scene = {{"objects", json::array({{{"id", "probe"},
                                                {"name", "Probe"},
                                                {"components", {{{"type", "TouchProbe"}}}}}})}};
  WriteFile(dir / "data" / "scenes" / "Menu.json", scene.dump());
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  duckhouse::PlayOptions options;
  options.headless = false;
  options.data = dir / "data";
  options.prefs = dir / "prefs.db";
  options.quiet = true;
  options.screenWidth = 200;
  options.screenHeight = 100;
  WriteFile(dir / "script.jsonl",
            "{\"frame\": 2, \"sdlFinger\": {\"type\": \"down\", \"id\": 90001, \"x\": 0.25, "
            "\"y\": 0.25}}\n"
            "{\"frame\": 3, \"sdlFinger\": {\"type\": \"down\", \"id\": 77, \"x\": 0.5, \"y\": "
            "0.5}}\n"
            "{\"frame\": 4, \"sdlFinger\": {\"type\": \"move\", \"id\": 90001, \"x\": 0.3, "
            "\"y\": 0.25}}\n"
            "{\"frame\": 5, \"sdlFinger\": {\"type\": \"up\", \"id\": 90001, \"x\": 0.3, \"y\": "
            "0.25}}\n"
            "{\"frame\": 5, \"sdlFinger\": {\"type\": \"move\", \"id\": 5, \"x\": 0.9, \"y\": "
            "0.9}}\n"
            "{\"frame\": 7, \"quit\": true}\n");
  options.script = dir / "script.jsonl";
  std::ostringstream out, err;
  ASSERT_EQ(duckhouse::RunPlay(options, out, err), duckhouse::kExitOk) << err.str();
  const auto store = platform::PreferenceStore::Open(dir / "prefs.db");
  // The window is read before a frame's steps: a finger pushed after frame 2 shows in frame 4.
  EXPECT_EQ(store->GetString("touches", ""),
            "4:0:began@50,75;"
            "5:0:stationary@50,75;5:1:began@100,50;"
            "6:0:moved@60,75;6:1:stationary@100,50;"
            "7:0:ended@60,75;7:1:stationary@100,50;");
}

}  // namespace
