/*
 * Checks the exact text that AdEventUtils builds for colours and rich-text tags, and that its Log
 * both writes and returns the argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "publishing/ad_event_utils.h"
#include "tests/support/harness.h"

namespace {

using platform::Color;

struct HexCase {
  Color color;
  const char* expected;
};

TEST(AdEventUtils, ToHexStringTruncatesEachChannelTimes255) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Channels are cut, not rounded: 0.999 * 255 is 254.7 and gives FE, 0.5 * 255 is 127.5 and gives
  // 7F. Outside the range, 2 * 255 is 510 or 0x1FE, whose low byte is FE, while -127.5 is cut to
  // -127, whose low byte is 81.
  const HexCase cases[] = {
      {{0, 0, 0, 0}, "00000000"},
      {{1, 1, 1, 1}, "FFFFFFFF"},
      {{0.999f, 0, 0, 1}, "FE0000FF"},
      {{1, 0.5f, 0, 1}, "FF7F00FF"},
      // Outside 0..1: the low byte of the truncated product in two's complement.
      {{2, -1.0f / 255.0f, -0.5f, 1}, "FEFF81FF"},
      // Not a number, infinities and products beyond 32 bits count as -2147483648: "00".
      {{inf, -inf, nan, 1e10f}, "00000000"},
  };
  for (const HexCase& c : cases) {
    EXPECT_EQ(AdEventUtils::ToHexString(c.color), c.expected)
        << c.color.r << " " << c.color.g << " " << c.color.b << " " << c.color.a;
  }
}

TEST(AdEventUtils, ColorAndSizeTags) {
  EXPECT_EQ(AdEventUtils::SetColor("abc", {1, 0.5f, 0, 1}), "<color=#FF7F00FF>abc</color>");
  EXPECT_EQ(AdEventUtils::SetSize("abc", 20), "<size=20>abc</size>");
  // Empty text still gets its tags, and a negative size is written as it is.
  EXPECT_EQ(AdEventUtils::SetSize("", -3), "<size=-3></size>");
}

TEST(AdEventUtils, LogWritesAndReturnsItsArgument) {
  platform::LogCapture log;
  EXPECT_EQ(AdEventUtils::Log(std::string("hello")), "hello");
  EXPECT_TRUE(log.Contains(platform::LogLevel::Info, "hello"));
}

}  // namespace
