// The touch panel against level data that lacks what it needs, run as the real binary over a
// copy of the data folder: the run logs why, places no panel and plays with desktop input.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/game/process.h"

#ifndef DH_DUCKHOUSE
#error "DH_DUCKHOUSE must name the duckhouse binary"
#endif
#ifndef DH_DATA_DIR
#error "DH_DATA_DIR must name the data folder"
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HasSubstr;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Walks forward on the gamepad stick for a second.
constexpr const char* kWalk =
    "{\"frame\": 1, \"load\": \"Level_1_House\"}\n"
    "{\"frame\": 10, \"gamepad\": {\"connected\": true}}\n"
    "{\"frame\": 11, \"gamepad\": {\"leftStick\": [0, 1]}}\n"
    "{\"frame\": 70, \"quit\": true}\n";

// Gives each test its own copy of the data in a temporary folder, so a test can rename or delete
// files without touching the real data or the other tests. A test damages the copy first, then
// calls Play, then reads the report and log_.
class TouchPanelData : public testing::Test {
 protected:
  TouchPanelData() {
    fs::copy(DH_DATA_DIR, data_, fs::copy_options::recursive);
    WriteFile(dir_ / "walk.jsonl", kWalk);
  }

  // Renames the level's root objects called `from`.
  void RenameInLevel(const std::string& from, const std::string& to) {
    // Only the top-level list is searched, not nested children. An object without a name reads as
    // an empty string and stays as it is, and all objects that share the name are renamed.
    const fs::path file = data_ / "scenes" / "Level_1_House.json";
    json level = json::parse(ReadFile(file));
    for (json& object : level["objects"]) {
      if (object.value("name", "") == from) object["name"] = to;
    }
    WriteFile(file, level.dump(1));
  }

  // Runs the binary headless to the end of the walk script and returns its report; log_ is filled
  // on the way, so it is empty until this has been called. Preferences, report, log and
  // XDG_DATA_HOME all point into the temporary folder.
  json Play() {
    const auto result = testing_support::RunProcess(
        DH_DUCKHOUSE,
        {"play", "--headless", "--quiet", "--data", data_.string(), "--prefs",
         (dir_ / "prefs.db").string(), "--script", (dir_ / "walk.jsonl").string(), "--report",
         (dir_ / "report.json").string(), "--log", (dir_ / "log.txt").string()},
        {{"XDG_DATA_HOME", dir_.Path().string()}});
    // A failed run is recorded without stopping, so the log is still read. The parse below has
    // exceptions turned off: a malformed report comes back as a discarded value instead of
    // throwing.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    log_ = ReadFile(dir_ / "log.txt");
    return json::parse(ReadFile(dir_ / "report.json"), nullptr, false);
  }

  TempDir dir_;
  // Must stay below dir_, since members are initialised in declaration order and this path is
  // built from it.
  fs::path data_ = dir_ / "data";
  std::string log_;
};

TEST_F(TouchPanelData, ALevelWithoutTheGameplayCanvasPlaysWithDesktopInput) {
  RenameInLevel("Canvas - Gameplay", "Canvas - Elsewhere");
  const json report = Play();
  EXPECT_THAT(log_, HasSubstr("error: TouchInputInject: \"Level_1_House\" has no active \"Canvas "
                              "- Gameplay\"; the level gets no touch controls\n"));
  // Exactly one error: the missing canvas must not set off further ones.
  EXPECT_EQ(report["log"]["error"], 1);
  EXPECT_FALSE(report.contains("touch")) << report.dump(1);
  // The third number of the position shows the forward walk: the stick is pushed from frame 11
  // until the quit at 70, which must carry the player past -5.5.
  EXPECT_GT(report["player"]["position"][2].get<double>(), -5.5) << "the player did not walk";
}

TEST_F(TouchPanelData, AMissingPanelTemplateIsLoggedWhenTheLevelLoadsAndTheLevelPlays) {
  // The level file stays intact, so the canvas is still there and the template is the only thing
  // lacking.
  fs::remove(data_ / "templates" / "JoystickPanel.json");
  const json report = Play();
  EXPECT_THAT(log_, HasSubstr("error: TouchInputInject: no template \"JoystickPanel\"; the level "
                              "gets no touch controls\n"));
  EXPECT_FALSE(report.contains("touch"));
  EXPECT_GT(report["player"]["position"][2].get<double>(), -5.5) << "the player did not walk";
}

}  // namespace
