/*
 * Measures and strips white space at the ends of UTF-8 text. WhiteSpaceBytes steps over whole
 * sequences from either end, and Trim and IsBlank rest on its byte counts. A truncated sequence
 * counts as text and stops the scan.
 */
#include "translation/white_space.h"

#include <cstdint>

namespace translation {
namespace {

bool IsAsciiSpace(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f);
}

// The range ends at U+200A, so the zero-width space U+200B counts as text.
bool IsUnicodeSpace(std::uint32_t cp) {
  return cp == 0x85 || cp == 0xa0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a) ||
         cp == 0x2028 || cp == 0x2029 || cp == 0x202f || cp == 0x205f || cp == 0x3000;
}

// The length of the UTF-8 sequence at `text[i]` when it encodes white space, else 0.
std::size_t SpaceAt(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return IsAsciiSpace(c) ? 1 : 0;
  auto cont = [&](std::size_t k) {
    return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
  };
  auto byte = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + k]) & 0x3f);
  };
  if ((c & 0xe0) == 0xc0 && cont(1)) {
    // Bytes C2 A0 give (2 << 6) | 0x20 = 0xA0, a space of 2 bytes.
    return IsUnicodeSpace(((c & 0x1fu) << 6) | byte(1)) ? 2 : 0;
  }
  if ((c & 0xf0) == 0xe0 && cont(1) && cont(2)) {
    return IsUnicodeSpace(((c & 0x0fu) << 12) | (byte(1) << 6) | byte(2)) ? 3 : 0;
  }
  // Four-byte sequences end here: every code point in IsUnicodeSpace fits in three bytes.
  return 0;
}

// The start of the UTF-8 sequence that ends just before `end`.
std::size_t SequenceStart(std::string_view text, std::size_t end) {
  // Needs `end` > 0. Three steps back suffice, as a sequence has at most four bytes.
  std::size_t i = end - 1;
  for (int k = 0; k < 3 && i > 0 && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80; ++k)
    --i;
  return i;
}

}  // namespace

std::size_t WhiteSpaceBytes(std::string_view text, bool fromEnd) {
  if (!fromEnd) {
    std::size_t i = 0;
    while (i < text.size()) {
      const std::size_t n = SpaceAt(text, i);
      if (n == 0) break;
      i += n;
    }
    return i;
  }
  std::size_t end = text.size();
  while (end > 0) {
    const std::size_t start = SequenceStart(text, end);
    // The space must fill the range exactly; a stray continuation byte after a blank makes the
    // lengths differ and stays.
    if (SpaceAt(text, start) != end - start) break;
    end = start;
  }
  return text.size() - end;
}

std::string_view Trim(std::string_view text) {
  const std::size_t lead = WhiteSpaceBytes(text, false);
  text.remove_prefix(lead);
  text.remove_suffix(WhiteSpaceBytes(text, true));
  return text;
}

bool IsBlank(std::string_view text) {
  return WhiteSpaceBytes(text, false) == text.size();
}

}  // namespace translation
