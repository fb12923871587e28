// The touch panel drawn: a screenshot of the level with its panel against one of the same
// frame with no panel (a copy of the data without the template). The panel's sticks and stop
// button tint the picture exactly where the template puts them, and nowhere else.

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/picture.h"
#include "tests/game/process.h"

#ifndef DH_DUCKHOUSE
#error "DH_DUCKHOUSE must name the duckhouse binary"
#endif
#ifndef DH_DATA_DIR
#error "DH_DATA_DIR must name the data folder"
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::LoadPicture;
using testing_support::Picture;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr int kWidth = 640;
constexpr int kHeight = 360;  // a third of the canvas's 1920 x 1080 reference

// How far apart two pictures are at one point: the channel differences added up.
int Change(const Picture& a, const Picture& b, int x, int y) {
  const auto p = a.AtFromBottom(x, y), q = b.AtFromBottom(x, y);
  return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
}

class TouchPicture : public testing::Test {
 protected:
  Picture Shoot(const fs::path& data, const std::string& name) {
    WriteFile(dir_ / "level.jsonl",
              "{\"frame\": 1, \"load\": \"Level_1_House\"}\n{\"frame\": 12, \"quit\": true}\n");
    const fs::path file = dir_ / name;
    const auto result = testing_support::RunProcess(
        DH_DUCKHOUSE,
        {"play", "--quiet", "--prefs", (dir_ / (name + ".db")).string(), "--data", data.string(),
         "--local-time", "2026-05-01 10:30:00", "--script", (dir_ / "level.jsonl").string(),
         "--screen", std::to_string(kWidth) + "," + std::to_string(kHeight), "--screenshot",
         "10:" + file.string()},
        {{"HOME", dir_.Path().string()}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return LoadPicture(file);
  }

  TempDir dir_;
};

TEST_F(TouchPicture, SticksAndTheStopButtonAreDrawnWhereTheTemplatePutsThem) {
  const fs::path bare = dir_ / "data";
  fs::copy(DH_DATA_DIR, bare, fs::copy_options::recursive);
  fs::remove(bare / "templates" / "JoystickPanel.json");
  const Picture with = Shoot(DH_DATA_DIR, "panel.png");
  const Picture without = Shoot(bare, "bare.png");
  ASSERT_EQ(with.width, kWidth);
  ASSERT_EQ(without.width, kWidth);

  // Centres in pixels: the template's canvas units over three. The movement stick sits 250
  // units in from the lower-left corner, the look stick 250 in from the lower right (both
  // 320 wide, handles 120), the stop button 375 in from the right and 85 down (110 wide).
  const struct {
    const char* what;
    int x, y;
  } drawn[] = {{"movement stick's handle", 83, 83},
               {"movement stick's rim", 83 + 40, 83},
               {"look stick's handle", kWidth - 83, 83},
               {"look stick's rim", kWidth - 83, 83 - 40},
               {"stop button", kWidth - 125, kHeight - 28}};
  for (const auto& d : drawn) {
    SCOPED_TRACE(d.what);
    EXPECT_GT(Change(with, without, d.x, d.y), 30);
  }
  // Just outside each of them, and in the middle of the screen, the picture is the same.
  const struct {
    const char* what;
    int x, y;
  } clear[] = {{"right of the movement stick", 83 + 60, 83},
               {"above the movement stick", 83, 83 + 60},
               {"left of the look stick", kWidth - 83 - 60, 83},
               {"below the stop button", kWidth - 125, kHeight - 28 - 25},
               {"the middle", kWidth / 2, kHeight / 2}};
  for (const auto& c : clear) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Change(with, without, c.x, c.y), 0);
  }
}

}  // namespace
