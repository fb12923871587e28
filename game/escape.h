#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace duckhouse {

// `text` with its control characters escaped (\n, \r, \t, else \u00XX), so that a message
// quoting outside data always prints on one line.
inline std::string EscapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7f) {
      out += fmt::format("\\u{:04x}", u);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace duckhouse
