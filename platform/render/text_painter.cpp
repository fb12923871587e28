/*
 * Turns UTF-8 text into coloured, textured triangles. Layout splits the text into runs, decodes it
 * and fills placed_ with glyphs and lines_ with index ranges into them; Measure adds up those
 * lines, and Paint aligns them in a box and emits two triangles a glyph. Both buffers are
 * overwritten by the next Layout, so results must be used before then. Glyph positions are
 * relative to their line until Paint adds the box and alignment.
 */
#include "platform/render/text_painter.h"

#include <algorithm>

namespace platform {

// `i` must be below text.size(). The lead byte gives the length and top bits, and each following
// byte adds six: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i++);
  if (c < 0x80) return c;
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    // A cut-off sequence leaves `i` on the byte that broke it, so that byte is decoded afresh by
    // the next call.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

void TextPainter::Layout(std::string_view text, const TextStyle& style, float wrapWidth) {
  placed_.clear();
  lines_.clear();
  if (style.rich) {
    ParseRichText(text, style.color, style.size, runs_);
  } else {
    runs_.clear();
    runs_.push_back({text, style.color, style.size});
  }
  Line line;
  float pen = 0;
  std::size_t lastSpace = SIZE_MAX;  // index in placed_ of the last space of this line
  // Closes the current line just before index `end`, sized by its largest glyphs, and starts the
  // next one there.
  auto endLine = [&](std::size_t end) {
    line.end = end;
    line.width = 0;
    line.ascent = 0;
    line.height = 0;
    for (std::size_t k = line.first; k < end; ++k) {
      line.ascent = std::max(line.ascent, atlas_.Ascent(placed_[k].size));
      line.height = std::max(line.height, atlas_.LineHeight(placed_[k].size));
      if (placed_[k].glyph)
        line.width = std::max(line.width, placed_[k].x + placed_[k].glyph->advance);
    }
    // A line without glyphs takes the style's own size, so blank lines keep their height and empty
    // text measures one line.
    if (line.height == 0) {
      line.ascent = atlas_.Ascent(style.size);
      line.height = atlas_.LineHeight(style.size);
    }
    lines_.push_back(line);
    line = Line{};
    line.first = end;
  };
  for (const TextRun& run : runs_) {
    const Vec4 colour(run.color.r, run.color.g, run.color.b, run.color.a);
    for (std::size_t i = 0; i < run.text.size();) {
      const char32_t cp = NextCodePoint(run.text, i);
      if (cp == '\n') {
        endLine(placed_.size());
        pen = 0;
        lastSpace = SIZE_MAX;
        continue;
      }
      if (cp == '\r') continue;
      // A tab borrows the space's glyph, but cp stays a tab, so it is not remembered as a place to
      // break.
      const Glyph* g = atlas_.Find(cp == '\t' ? U' ' : cp, run.size);
      if (!g) continue;
      // Spaces may hang past the edge, and a word with no space before it on its line is left
      // whole.
      if (style.wrap && wrapWidth > 0 && pen + g->advance > wrapWidth && cp != ' ' &&
          lastSpace != SIZE_MAX && lastSpace >= line.first) {
        // Move the word after the last space to a new line.
        const std::size_t next = lastSpace + 1;
        // With glyphs 10 wide and a wrap width of 50, the last b of "aa bbb" does not fit: the
        // earlier two move from 30 and 40 to 0 and 10, and the pen from 50 to 20.
        const float shift = next < placed_.size() ? placed_[next].x : pen;
        endLine(lastSpace);
        // Skips the space itself, which then belongs to neither line.
        line.first = next;
        for (std::size_t k = next; k < placed_.size(); ++k)
          placed_[k].x -= shift;
        pen -= shift;
        lastSpace = SIZE_MAX;
      }
      if (cp == ' ') lastSpace = placed_.size();
      placed_.push_back({g, pen, run.size, colour});
      pen += g->advance;
    }
  }
  endLine(placed_.size());
}

Vec2 TextPainter::Measure(std::string_view text, const TextStyle& style, float wrapWidth) {
  Layout(text, style, wrapWidth);
  Vec2 size(0);
  for (const Line& l : lines_) {
    size.x = std::max(size.x, l.width);
    size.y += l.height;
  }
  return size;
}

void TextPainter::Paint(std::string_view text, const Rect& box, const TextStyle& style,
                        std::vector<Vertex2D>& out) {
  Layout(text, style, box.width);
  float total = 0;
  for (const Line& l : lines_)
    total += l.height;
  float top = box.y + box.height;  // y of the first line's top
  if (style.verticalAlign == TextVerticalAlign::Middle) top -= (box.height - total) * 0.5f;
  // y points up, so the first line's top is `total` above the box's bottom and the last line ends
  // on it.
  if (style.verticalAlign == TextVerticalAlign::Bottom) top = box.y + total;
  for (const Line& l : lines_) {
    float left = box.x;
    if (style.align == TextAlign::Center) left += (box.width - l.width) * 0.5f;
    if (style.align == TextAlign::Right) left += box.width - l.width;
    // Lines sit a little below their top: the line gap is shared above and below.
    const float baseline = top - l.ascent - (l.height - l.ascent) * 0.15f;
    for (std::size_t k = l.first; k < l.end; ++k) {
      const Placed& p = placed_[k];
      const Glyph& g = *p.glyph;
      if (g.x1 <= g.x0) continue;
      // The pen and baseline are rounded to whole pixels before the glyph's own offsets are added.
      const float x0 = std::round(left + p.x) + g.x0, x1 = std::round(left + p.x) + g.x1;
      const float y0 = std::round(baseline) + g.y0, y1 = std::round(baseline) + g.y1;
      const Vertex2D a{{x0, y0}, {g.u0, g.v1}, p.color};
      const Vertex2D b{{x1, y0}, {g.u1, g.v1}, p.color};
      const Vertex2D c{{x1, y1}, {g.u1, g.v0}, p.color};
      const Vertex2D d{{x0, y1}, {g.u0, g.v0}, p.color};
      // UiPainter::Clip relies on this order: a is the lower left corner and c the upper right.
      out.insert(out.end(), {a, b, c, a, c, d});
    }
    top -= l.height;
  }
}

void TextPainter::Rectangle(const Rect& r, const Vec4& color, std::vector<Vertex2D>& out) {
  // All four corners share one solid atlas point, so rectangles can be drawn with the same texture
  // as text.
  const Vec2 uv(FontAtlas::SolidU(), FontAtlas::SolidV());
  const Vertex2D a{{r.x, r.y}, uv, color};
  const Vertex2D b{{r.x + r.width, r.y}, uv, color};
  const Vertex2D c{{r.x + r.width, r.y + r.height}, uv, color};
  const Vertex2D d{{r.x, r.y + r.height}, uv, color};
  out.insert(out.end(), {a, b, c, a, c, d});
}

}  // namespace platform
