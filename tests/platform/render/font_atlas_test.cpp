/*
 * These tests cover glyph lookup in the font atlas and the text layout built on it. A lookup goes
 * through the given fonts in order and bakes the glyph at the asked size, and a null result means
 * there is nothing to draw. The painter measures and paints through the same atlas, so it has to
 * cope with those nulls.
 */
#include "platform/render/font_atlas.h"

#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/render/text_painter.h"

namespace {

using platform::FontAtlas;

int Warnings(const platform::LogCapture& log) {
  int n = 0;
  for (const auto& e : log.Entries())
    n += e.level == platform::LogLevel::Warning ? 1 : 0;
  return n;
}

TEST(FontAtlasTest, AMissingFontIsLoggedOnceAndDrawsNothing) {
  // The capture starts before the atlas exists, so a warning is counted whether it comes from the
  // constructor or from the first lookup.
  platform::LogCapture log;
  FontAtlas atlas({"/no/such/font.ttf"});
  EXPECT_EQ(atlas.Find(U'A', 20), nullptr);
  EXPECT_EQ(atlas.Find(U'B', 20), nullptr);
  EXPECT_FALSE(atlas.HasFont());
  EXPECT_EQ(Warnings(log), 1);
  ASSERT_FALSE(log.Entries().empty());
  EXPECT_NE(log.Entries()[0].text.find("/no/such/font.ttf"), std::string::npos);

  platform::TextPainter painter(atlas);
  std::vector<platform::Vertex2D> out;
  painter.Paint("Hello", {0, 0, 200, 50}, {}, out);
  EXPECT_TRUE(out.empty());
}

// Latin from the first font, Chinese from the collection after it.
TEST(FontAtlasTest, CharactersComeFromTheFirstFontThatHasThem) {
  platform::LogCapture log;
  FontAtlas atlas(platform::DefaultFontFiles());
  const platform::Glyph* latin = atlas.Find(U'A', 24);
  const platform::Glyph* chinese = atlas.Find(U'鸭', 24);
  ASSERT_NE(latin, nullptr);
  ASSERT_NE(chinese, nullptr);
  EXPECT_GT(chinese->advance, latin->advance);
  EXPECT_EQ(atlas.Find(U'\U0010FFFD', 24), nullptr);  // in no font
  EXPECT_EQ(Warnings(log), 0);
}

TEST(FontAtlasTest, AFullAtlasStartsOverAndKeepsBaking) {
  FontAtlas atlas(platform::DefaultFontFiles());
  // Up to 40 sizes of 26 letters are asked for, stopping after the alphabet in which the first
  // reset happens.
  for (int size = 100; size <= 256 && atlas.Resets() == 0; size += 4) {
    for (char32_t c = U'A'; c <= U'Z'; ++c)
      ASSERT_NE(atlas.Find(c, static_cast<float>(size)), nullptr);
  }
  EXPECT_GT(atlas.Resets(), 0);
  EXPECT_NE(atlas.Find(U'Q', 30), nullptr);
}

TEST(TextPainterTest, LinesWrapAtSpacesToFitTheBox) {
  FontAtlas atlas(platform::DefaultFontFiles());
  platform::TextPainter painter(atlas);
  platform::TextStyle style;
  style.size = 20;
  const platform::Vec2 one = painter.Measure("duck duck duck duck", style, 10000);
  // Two of the four words and their space take a little under half the full width and three take
  // about three quarters, so 0.6 forces exactly two lines.
  const platform::Vec2 wrapped = painter.Measure("duck duck duck duck", style, one.x * 0.6f);
  EXPECT_LE(wrapped.x, one.x * 0.6f);
  EXPECT_NEAR(wrapped.y, one.y * 2, 1.0f);
  style.wrap = false;
  EXPECT_FLOAT_EQ(painter.Measure("duck duck duck duck", style, one.x * 0.6f).x, one.x);
  EXPECT_NEAR(painter.Measure("a\nb\nc", style, 10000).y, one.y * 3, 1.0f);
}

}  // namespace
