// Screenshots and the window, through the real `duckhouse` binary: pictures of the shipped
// scenes checked pixel by pixel, and the bad input around them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <nlohmann/json.hpp>

#include "tests/game/picture.h"
#include "tests/game/process.h"

#ifndef DH_DUCKHOUSE
#error "DH_DUCKHOUSE must name the duckhouse binary"
#endif

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing_support::LoadPicture;
using testing_support::Picture;
using testing_support::ProcessResult;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

class PicturesTest : public testing::Test {
 protected:
  ProcessResult Run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    // The status panel shows the local time: pinned, so that pictures repeat.
    args.insert(args.begin(), {"play", "--quiet", "--prefs", (dir_ / "prefs.db").string(),
                               "--local-time", "2026-05-01 10:30:00"});
    env.emplace("HOME", dir_.Path().string());
    return testing_support::RunProcess(DH_DUCKHOUSE, args, env);
  }
  fs::path Script(const std::string& text) {
    const fs::path file = dir_ / "script.jsonl";
    WriteFile(file, text);
    return file;
  }
  std::string Shot(int frame, const std::string& name) {
    return std::to_string(frame) + ":" + (dir_ / name).string();
  }

  TempDir dir_;
};

// The level, aiming at the red duck on the living-room table from a step away.
constexpr const char* kAimAtRedDuck =
    "{\"frame\": 1, \"load\": \"Level_1_House\"}\n"
    "{\"frame\": 5, \"teleport\": [-3, 1, -3.4]}\n"
    "{\"frame\": 10, \"aim\": \"Duck_Living_02\"}\n"
    "{\"frame\": 20, \"quit\": true}\n";

TEST_F(PicturesTest, AimingAtADuckShowsItsLitColourAtTheCentreAndTheMenuLooksOtherwise) {
  const fs::path script = Script(kAimAtRedDuck);
  const ProcessResult result =
      Run({"--script", script.string(), "--screen", "960,540", "--screenshot", Shot(1, "menu.png"),
           "--screenshot", Shot(15, "level.png")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const Picture menu = LoadPicture(dir_ / "menu.png");
  const Picture level = LoadPicture(dir_ / "level.png");
  ASSERT_EQ(level.width, 960);
  ASSERT_EQ(level.height, 540);
  // Just under the cross-hair: the duck, red and lit (neither black nor washed out).
  const auto centre = level.At(480, 282);
  EXPECT_GT(centre[0], 90);
  EXPECT_GT(centre[0], 2 * centre[1]);
  EXPECT_GT(centre[0], 2 * centre[2]);
  // The status panel's progress label ("0%") in the top left holds light ink on the dark
  // panel: its rectangle is 50..270 by 42..98 of 1920 x 1080.
  int ink = 0;
  for (int y = 42 * 540 / 1080; y < 98 * 540 / 1080; ++y) {
    for (int x = 50 * 960 / 1920; x < 270 * 960 / 1920; ++x) {
      const auto p = level.At(x, y);
      ink += p[0] > 130 && p[1] > 130 && p[2] > 130;  // the panel shows 90 at most
    }
  }
  EXPECT_GT(ink, 40);
  ASSERT_EQ(menu.rgba.size(), level.rgba.size());
  int differ = 0;
  for (std::size_t i = 0; i < menu.rgba.size(); i += 4)
    differ += menu.rgba[i] != level.rgba[i] || menu.rgba[i + 2] != level.rgba[i + 2];
  EXPECT_GT(differ, 960 * 540 / 2);
}

TEST_F(PicturesTest, TheSameScriptGivesTheSamePixels) {
  const fs::path script = Script(kAimAtRedDuck);
  for (const char* name : {"a.png", "b.png"}) {
    const ProcessResult result =
        Run({"--script", script.string(), "--screen", "320,180", "--screenshot", Shot(15, name)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }
  EXPECT_EQ(LoadPicture(dir_ / "a.png").rgba, LoadPicture(dir_ / "b.png").rgba);
  EXPECT_FALSE(LoadPicture(dir_ / "a.png").rgba.empty());
}

TEST_F(PicturesTest, BadPictureOptionsAreRefusedBeforeTheRun) {
  fs::create_directory(dir_ / "folder.png");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--screenshot", "ten.png"}, "FRAME:FILE.png"},
      {{"--screenshot", "x:a.png"}, "FRAME must be a whole number"},
      {{"--screenshot", "0:a.png"}, "FRAME must be a whole number"},
      {{"--screenshot", "5:a.jpg"}, "FILE must name a .png file"},
      {{"--screenshot", "5:/no/such/folder/a.png"}, "cannot write /no/such/folder/a.png"},
      {{"--screenshot", Shot(5, "folder.png")}, "cannot write"},
      {{"--frames", "10", "--screenshot", Shot(11, "late.png")}, "past the last frame"},
      {{"--screen", "0,100"}, "--screen"},
      {{"--screen", "wide"}, "--screen"},
      {{"--window", "--headless"}, "excludes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--report", (dir_ / "report.json").string()});
    const ProcessResult result = Run(args);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_THAT(result.err, HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(dir_ / "report.json"));
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "folder.png"));
}

// With no GL driver to be found, a run that needs pictures stops with status 3 and says why;
// a headless run without screenshots never asks for GL.
TEST_F(PicturesTest, NoGlContextExitsWithThreeAndPlainHeadlessRunsDoNotCare) {
  const std::map<std::string, std::string> noDriver = {
      {"__EGL_VENDOR_LIBRARY_FILENAMES", (dir_ / "no-vendor.json").string()},
      {"__EGL_VENDOR_LIBRARY_DIRS", (dir_ / "no-vendors").string()}};
  const ProcessResult shots = Run({"--frames", "3", "--screenshot", Shot(2, "x.png")}, noDriver);
  EXPECT_EQ(shots.exitCode, 3) << shots.err;
  EXPECT_THAT(shots.err, HasSubstr("cannot draw the screenshots"));
  EXPECT_FALSE(fs::exists(dir_ / "x.png"));

  const ProcessResult plain = Run({"--frames", "3"}, noDriver);
  EXPECT_EQ(plain.exitCode, 0) << plain.err;

  const ProcessResult window = Run({"--window", "--frames", "3"}, {{"SDL_VIDEODRIVER", "dummy"}});
  EXPECT_EQ(window.exitCode, 3) << window.err;
  EXPECT_THAT(window.err, HasSubstr("window"));

  // No display at all: no invisible window that nobody could close.
  const ProcessResult headless =
      Run({"--window", "--frames", "3"},
          {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
  EXPECT_EQ(headless.exitCode, 3) << headless.err;
  EXPECT_THAT(headless.err, HasSubstr("no display"));
}

// SDL's off-screen video driver gives a real window code path with no display.
TEST_F(PicturesTest, AWindowRunsFramesAndWritesScreenshots) {
  const ProcessResult result =
      Run({"--window", "--frames", "4", "--screen", "320,180", "--screenshot", Shot(3, "w.png"),
           "--report", (dir_ / "report.json").string()},
          {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", ""}});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const Picture p = LoadPicture(dir_ / "w.png");
  EXPECT_EQ(p.width, 320);
  EXPECT_EQ(p.height, 180);
  EXPECT_EQ(nlohmann::json::parse(ReadFile(dir_ / "report.json"))["frame"], 4);
}

// The menu as shipped shows its labels in Chinese: the start button's label leaves ink inside
// the button (a glyph the fonts lack would leave none), and it is not the English label's ink.
TEST_F(PicturesTest, TheTranslatedMenuDrawsItsChineseLabel) {
  const fs::path zhReport = dir_ / "zh.json";
  ASSERT_EQ(Run({"--frames", "6", "--screen", "1280,720", "--screenshot", Shot(5, "zh.png"),
                 "--report", zhReport.string()})
                .exitCode,
            0);
  ASSERT_EQ(Run({"--frames", "6", "--screen", "1280,720", "--screenshot", Shot(5, "en.png"),
                 "--language", "en"})
                .exitCode,
            0);
  const nlohmann::json report = nlohmann::json::parse(ReadFile(zhReport));
  ASSERT_EQ(report["ui"]["labels"]["Canvas - Menu/SaveMenu/StartBtn/Text"], "开始");
  // The report's rect is [x, y, w, h] from the bottom left; pictures go from the top left.
  const nlohmann::json rect = report["ui"]["buttons"]["Canvas - Menu/SaveMenu/StartBtn"]["rect"];
  const Picture zh = LoadPicture(dir_ / "zh.png");
  const Picture en = LoadPicture(dir_ / "en.png");
  ASSERT_EQ(zh.width, 1280);
  ASSERT_EQ(en.width, 1280);
  const int x0 = static_cast<int>(rect[0].get<double>());
  const int w = static_cast<int>(rect[2].get<double>());
  const int h = static_cast<int>(rect[3].get<double>());
  const int y0 = zh.height - static_cast<int>(rect[1].get<double>()) - h;
  int zhInk = 0, enInk = 0, differ = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const auto a = zh.At(x, y);
      const auto b = en.At(x, y);
      const bool inkA = a[0] > 200 && a[1] > 200 && a[2] > 200;
      const bool inkB = b[0] > 200 && b[1] > 200 && b[2] > 200;
      zhInk += inkA ? 1 : 0;
      enInk += inkB ? 1 : 0;
      differ += inkA != inkB ? 1 : 0;
    }
  }
  EXPECT_GT(zhInk, 100) << "the Chinese label left (almost) no ink in its button";
  EXPECT_GT(enInk, 100);
  EXPECT_GT(differ, 100) << "the Chinese and the English labels look alike";
}

}  // namespace
