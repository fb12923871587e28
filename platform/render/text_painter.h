#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/font_atlas.h"
#include "platform/render/gpu_device.h"
#include "platform/render/rich_text.h"

namespace platform {

// Where text sits in its box.
enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  Color color{1, 1, 1, 1};
  float size = 32;  // pixels
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  bool wrap = true;  // break lines at spaces to fit the box's width
  bool rich = true;  // honour colour and size tags (rich_text.h)
};

// Lays out UTF-8 text and turns it into screen-space triangles over a FontAtlas (which
// bakes the glyphs it needs). Lines break at '\n' and, with `wrap`, at the last space
// that fits; text overflowing the box is drawn anyway, as labels do. Reuses its buffers:
// no allocation once they have grown.
class TextPainter {
 public:
  explicit TextPainter(FontAtlas& atlas) : atlas_(atlas) {}

  // Appends the triangles of `text` in `box` (pixels, lower-left corner and size).
  void Paint(std::string_view text, const Rect& box, const TextStyle& style,
             std::vector<Vertex2D>& out);
  // The width and height `text` takes (one line's height when empty).
  [[nodiscard]] Vec2 Measure(std::string_view text, const TextStyle& style, float wrapWidth);
  // Appends a solid rectangle.
  static void Rectangle(const Rect& r, const Vec4& color, std::vector<Vertex2D>& out);

 private:
  struct Placed {
    const Glyph* glyph;
    float x;  // pen position in its line
    float size;
    Vec4 color;
  };
  struct Line {
    std::size_t first = 0, end = 0;
    float width = 0;
    float ascent = 0;
    float height = 0;
  };
  void Layout(std::string_view text, const TextStyle& style, float wrapWidth);

  FontAtlas& atlas_;
  std::vector<TextRun> runs_;
  std::vector<Placed> placed_;
  std::vector<Line> lines_;
};

// The next code point of UTF-8 `text` from `i` (advanced past it); U+FFFD for a bad byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i);

}  // namespace platform
