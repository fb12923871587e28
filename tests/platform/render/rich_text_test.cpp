/*
 * These tests check how marked-up text is split into runs that each carry a colour and a size.
 * Runs flattens the parser's output into strings, so a case can list what it expects in order.
 * Tags the parser does not honour have to come through as ordinary characters.
 */
#include "platform/render/rich_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::Color;
using platform::ParseRichText;
using platform::TextRun;

// Runs written as "text|r,g,b|size" with colours rounded to two decimals.
std::vector<std::string> Runs(const std::string& text) {
  std::vector<TextRun> runs;
  ParseRichText(text, Color{1, 1, 1, 1}, 20, runs);
  std::vector<std::string> out;
  for (const TextRun& r : runs) {
    char buffer[96];
    // Alpha is left out of the string, so the case with an eight-digit colour checks its first
    // three channels alone.
    std::snprintf(buffer, sizeof buffer, "|%.2f,%.2f,%.2f|%g", r.color.r, r.color.g, r.color.b,
                  static_cast<double>(r.size));
    out.push_back(std::string(r.text) + buffer);
  }
  return out;
}

// Closing a tag brings back what was in force before it: in the nested case x has size 10, and y
// returns to 20 but stays red.
TEST(RichTextTest, ColourAndSizeTagsSplitRunsAndOtherTagsStayAsText) {
  const struct {
    const char* text;
    std::vector<std::string> runs;
  } cases[] = {
      {"plain", {"plain|1.00,1.00,1.00|20"}},
      {"a<color=#FF0000>red</color>b",
       {"a|1.00,1.00,1.00|20", "red|1.00,0.00,0.00|20", "b|1.00,1.00,1.00|20"}},
      {"<color=#00FF0080>g</color>", {"g|0.00,1.00,0.00|20"}},
      {"<color=yellow>y</color>", {"y|1.00,0.92,0.02|20"}},
      {"<size=40>big</size>", {"big|1.00,1.00,1.00|40"}},
      {"<color=red><size=10>x</size>y</color>", {"x|1.00,0.00,0.00|10", "y|1.00,0.00,0.00|20"}},
      {"<b>bold</b> <i>it</i>",
       {"bold|1.00,1.00,1.00|20", " |1.00,1.00,1.00|20", "it|1.00,1.00,1.00|20"}},
      // Not honoured: kept as written.
      {"<color=#GG0000>x</color>", {"<color=#GG0000>x</color>|1.00,1.00,1.00|20"}},
      {"<size=-3>x", {"<size=-3>x|1.00,1.00,1.00|20"}},
      {"a</color>b", {"a</color>b|1.00,1.00,1.00|20"}},
      {"<u>x</u>", {"<u>x</u>|1.00,1.00,1.00|20"}},
      {"1 < 2", {"1 < 2|1.00,1.00,1.00|20"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Runs(c.text), c.runs);
  }
}

// Sixteen tags take effect and the seventeenth is kept as characters, so the last run is
// "<size=5>x", drawn at the size 5 already in force.
TEST(RichTextTest, NestingDeeperThanSixteenStaysAsText) {
  std::string text;
  for (int i = 0; i < 17; ++i)
    text += "<size=5>";
  text += "x";
  const auto runs = Runs(text);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.back(), "<size=5>x|1.00,1.00,1.00|5");
}

}  // namespace
