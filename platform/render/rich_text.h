#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace platform {

// A stretch of text drawn in one colour and size; `text` points into the parsed source.
struct TextRun {
  std::string_view text;
  Color color;
  float size = 0;
};

// Splits rich text into runs. Tags honoured: <color=#RRGGBB>, <color=#RRGGBBAA>,
// <color=name> (black, blue, cyan, green, grey, magenta, orange, red, white, yellow) with
// </color>, and <size=N> (pixels) with </size>; <b>, <i> and their ends are taken out (one
// face is drawn). A tag that is not one of these, or is malformed, stays as text, as does
// an end tag with nothing open. Nesting goes 16 deep; deeper tags stay as text.
// `out` is cleared first; no allocation once it has room.
void ParseRichText(std::string_view text, const Color& baseColor, float baseSize,
                   std::vector<TextRun>& out);

}  // namespace platform
