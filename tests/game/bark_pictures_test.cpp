// Speech bubbles on screen, through the real `duckhouse` binary: the dog's bubble drawn over
// the level holds typed letters while it is shown, and is gone before and after.

#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/picture.h"
#include "tests/game/process.h"

#ifndef DH_DUCKHOUSE
#error "DH_DUCKHOUSE must name the duckhouse binary"
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::LoadPicture;
using testing_support::Picture;
using testing_support::ProcessResult;
using testing_support::TempDir;
using testing_support::WriteFile;

// What the dog bubble's area holds: its cream paper, and dark ink on it.
struct Area {
  int paper = 0;
  int ink = 0;
  int total = 0;
};

// The bubble's panel: 40 units from the lower-left corner, 1100 × 170 units, on a canvas
// scaled from 1920 × 1080 — a third of that on a 640 × 360 screen. Its inner part, away from
// the edges, is read.
Area DogBubbleArea(const Picture& p) {
  Area a;
  for (int y = 360 - 65; y < 360 - 20; ++y) {
    for (int x = 20; x < 370; ++x) {
      const auto [r, g, b] = p.At(x, y);
      ++a.total;
      if (r > 225 && g > 215 && b > 190 && r > b + 15) ++a.paper;
      if (r + g + b < 600) ++a.ink;  // clearly darker than the paper (about 710)
    }
  }
  return a;
}

TEST(BarkPictures, AShownBubbleHasInkAndIsGoneBeforeAndAfter) {
  TempDir dir;
  const fs::path script = dir / "script.jsonl";
  WriteFile(script,
            "{\"frame\": 1, \"load\": \"Level_1_House\"}\n"
            "{\"frame\": 10, \"call\": {\"component\": \"S_BarksCaller\", \"method\": "
            "\"CallDogoBark\"}}\n"
            "{\"frame\": 700, \"quit\": true}\n");
  const auto shot = [&](int frame, const char* name) {
    return std::to_string(frame) + ":" + (dir / name).string();
  };
  const ProcessResult result = testing_support::RunProcess(
      DH_DUCKHOUSE,
      {"play", "--quiet", "--prefs", (dir / "prefs.db").string(), "--script", script.string(),
       "--screen", "640,360", "--screenshot", shot(8, "before.png"), "--screenshot",
       shot(250, "shown.png"), "--screenshot", shot(650, "after.png")},
      {{"HOME", dir.Path().string()}});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  const Picture shown = LoadPicture(dir / "shown.png");
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 360);
  const Area line = DogBubbleArea(shown);
  EXPECT_GT(line.paper, line.total / 2) << "the bubble's paper covers its area";
  EXPECT_GT(line.ink, line.total / 50) << "letters are written on it";
  for (const char* name : {"before.png", "after.png"}) {
    SCOPED_TRACE(name);
    const Area empty = DogBubbleArea(LoadPicture(dir / name));
    EXPECT_LT(empty.paper, empty.total / 20);
  }
}

}  // namespace
