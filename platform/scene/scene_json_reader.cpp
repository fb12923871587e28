// Our own JSON reader for scene files: one pass over the text with an explicit stack (so deep
// nesting costs no recursion), strings without escapes left where they are in the tree's copy
// of the text, numbers converted without copies. It takes exactly the texts nlohmann-json takes and
// gives the same values; it has no messages of its own: on text it does not take, JsonTree::Parse
// asks nlohmann-json, whose message and line are the ones reported.

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/scene/scene_json.h"
#include "platform/scene/scene_json_builder.h"

namespace platform::scene_detail {
namespace {

// What a byte is to the reader: JSON whitespace, or a plain ASCII character of a string
// (copied as it is: not a quote, a backslash or a control character).
enum ByteClass : std::uint8_t { kOther = 0, kSpace = 1, kPlain = 2 };
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned b = 0x20; b < 0x80; ++b)
    table[b] = kPlain;
  table['"'] = kOther;
  table['\\'] = kOther;
  table[' '] = kSpace | kPlain;
  table['\t'] = kSpace;
  table['\n'] = kSpace;
  table['\r'] = kSpace;
  return table;
}();

class TextReader {
 public:
  TextReader(std::string_view text, JsonTree& tree)
      : begin_(text.data()), p_(begin_), end_(text.data() + text.size()), build_(tree) {}

  // The whole text as one value, optionally after a byte order mark, with nothing but
  // whitespace after it. A NUL byte where a token could start ends the text, as it does for
  // nlohmann-json (which reads C strings too).
  bool Document() {
    if (p_ != end_ && Byte(*p_) == 0xEF) {
      if (end_ - p_ < 3 || Byte(p_[1]) != 0xBB || Byte(p_[2]) != 0xBF) return false;
      p_ += 3;
    }
    if (!Values()) return false;
    SkipSpace();
    return p_ == end_ || *p_ == '\0';
  }

 private:
  static unsigned Byte(char c) { return static_cast<unsigned char>(c); }

  void SkipSpace() {
    while (p_ != end_ && (kByteClass[Byte(*p_)] & kSpace) != 0)
      ++p_;
  }

  // The next non-space character, or '\0' at the end of the text.
  char Peek() {
    SkipSpace();
    return p_ == end_ ? '\0' : *p_;
  }

  // One value at the top, with every value nested in it: containers open and close on the
  // builder's stack, never by recursion.
  bool Values() {
    for (;;) {
      // A value is expected here.
      switch (Peek()) {
        case '{':
          ++p_;
          build_.StartObject();
          if (Peek() == '}') {
            ++p_;
            build_.EndObject();
            break;
          }
          if (!Member()) return false;
          continue;
        case '[':
          ++p_;
          build_.StartArray();
          if (Peek() == ']') {
            ++p_;
            build_.EndArray();
            break;
          }
          continue;
        case '"': {
          std::size_t offset = 0, size = 0;
          if (!String(offset, size)) return false;
          build_.StoredString(offset, size);
          break;
        }
        case 't':
          if (!Literal("true")) return false;
          build_.Bool(true);
          break;
        case 'f':
          if (!Literal("false")) return false;
          build_.Bool(false);
          break;
        case 'n':
          if (!Literal("null")) return false;
          build_.Null();
          break;
        default:
          if (!Number()) return false;
          break;
      }
      // After a value: the next member or element, or the end of containers.
      for (;;) {
        if (build_.Open() == 0) return true;
        const char c = Peek();
        if (build_.InObject()) {
          if (c == ',') {
            ++p_;
            if (!Member()) return false;
            break;
          }
          if (c != '}') return false;
          ++p_;
          build_.EndObject();
        } else {
          if (c == ',') {
            ++p_;
            break;
          }
          if (c != ']') return false;
          ++p_;
          build_.EndArray();
        }
      }
    }
  }

  // `"key":` of an object's member, up to its value.
  bool Member() {
    if (Peek() != '"') return false;
    std::size_t offset = 0, size = 0;
    if (!String(offset, size)) return false;
    build_.StoredKey(offset, size);
    if (Peek() != ':') return false;
    ++p_;
    return true;
  }

  bool Literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?  A whole number is Unsigned when written
  // without a sign, Integer with one; one too large for 64 bits, and every number with a
  // fraction or an exponent, is Float (nlohmann-json's rules). A Float must be finite.
  bool Number() {
    const char* const start = p_;
    const bool negative = p_ != end_ && *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !Digit(*p_)) return false;
    std::uint64_t whole = 0;
    bool fits = true;
    if (*p_ == '0') {
      ++p_;
    } else {
      for (; p_ != end_ && Digit(*p_); ++p_) {
        const auto d = static_cast<std::uint64_t>(*p_ - '0');
        if (whole > (std::numeric_limits<std::uint64_t>::max() - d) / 10) fits = false;
        whole = whole * 10 + d;
      }
    }
    bool isFloat = false;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_ || !Digit(*p_)) return false;
      while (p_ != end_ && Digit(*p_))
        ++p_;
      isFloat = true;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !Digit(*p_)) return false;
      while (p_ != end_ && Digit(*p_))
        ++p_;
      isFloat = true;
    }
    if (!isFloat && fits) {
      if (!negative) {
        build_.Unsigned(whole);
        return true;
      }
      constexpr auto kMagnitudeOfMin =
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
      if (whole <= kMagnitudeOfMin) {
        build_.Integer(whole == kMagnitudeOfMin ? std::numeric_limits<std::int64_t>::min()
                                                : -static_cast<std::int64_t>(whole));
        return true;
      }
    }
    double d = 0;
    const auto [at, ec] = std::from_chars(start, p_, d);
    if (ec == std::errc::result_out_of_range) {
      // Too small for a double is 0 or a subnormal, as strtod reads it; too large is refused.
      scratch_.assign(start, p_);
      d = std::strtod(scratch_.c_str(), nullptr);
    } else if (ec != std::errc() || at != p_) {
      return false;
    }
    if (!std::isfinite(d)) return false;
    build_.Float(d);
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // Four hex digits after "\u"; -1 when they are not.
  int CodeUnit() {
    if (end_ - p_ < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = Hex(p_[i]);
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    p_ += 4;
    return v;
  }

  static void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // The bytes of one UTF-8 sequence after its lead byte, each in its range (RFC 3629: no
  // overlong forms, no surrogates, nothing past U+10FFFF); the length of the sequence, or 0.
  std::size_t Utf8Sequence(const char* at) const {
    const unsigned lead = Byte(*at);
    unsigned lo = 0x80, hi = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      return 0;
    }
    if (static_cast<std::size_t>(end_ - at) < length) return 0;
    const unsigned second = Byte(at[1]);
    if (second < lo || second > hi) return 0;
    for (std::size_t i = 2; i < length; ++i) {
      const unsigned b = Byte(at[i]);
      if (b < 0x80 || b > 0xBF) return 0;
    }
    return length;
  }

  // Eight bytes of the text as one number, the first in the lowest byte.
  static std::uint64_t Word(const char* at) {
    std::uint64_t w = 0;
    std::memcpy(&w, at, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
  }
  static constexpr std::uint64_t kEach = 0x0101010101010101;  // times a byte: that byte in each
  static constexpr std::uint64_t kHigh = 0x8080808080808080;
  // The high bit of the first byte of `w` below `n` (n at most 0x80) is set, and no bit below it.
  static constexpr std::uint64_t Below(std::uint64_t w, std::uint64_t n) {
    return (w - kEach * n) & ~w & kHigh;
  }

  // Plain characters and whole UTF-8 sequences from here: stops at a quote, a backslash, a
  // control character or the end of the text; false on ill-formed UTF-8.
  bool SkipPlain() {
    for (;;) {
      SkipAscii();
      if (p_ == end_ || Byte(*p_) < 0x80) return true;
      const std::size_t length = Utf8Sequence(p_);
      if (length == 0) return false;
      p_ += length;
    }
  }

  // Plain ASCII characters from here, eight bytes at a time while it can: stops at a quote, a
  // backslash, a control character, a byte of a UTF-8 sequence or the end of the text.
  void SkipAscii() {
    while (end_ - p_ >= 8) {
      const std::uint64_t w = Word(p_);
      const std::uint64_t stop =
          Below(w ^ (kEach * '"'), 1) | Below(w ^ (kEach * '\\'), 1) | Below(w, 0x20) | (w & kHigh);
      if (stop != 0) {
        p_ += std::countr_zero(stop) / 8;
        return;
      }
      p_ += 8;
    }
    while (p_ != end_ && (kByteClass[Byte(*p_)] & kPlain) != 0)
      ++p_;
  }

  // A string from its opening quote: where it lies in the tree's text buffer and how long it
  // is. That buffer starts with a copy of the text, so a string without escapes is its own
  // characters there; one with escapes is decoded onto the end of the buffer.
  bool String(std::size_t& offset, std::size_t& size) {
    ++p_;  // the opening quote
    const char* const first = p_;
    SkipAscii();
    if (p_ != end_ && Byte(*p_) >= 0x80 && !SkipPlain()) return false;
    if (p_ == end_) return false;
    if (*p_ == '"') {
      offset = static_cast<std::size_t>(first - begin_);
      size = static_cast<std::size_t>(p_ - first);
      ++p_;
      return true;
    }
    std::string& out = build_.Text();
    offset = out.size();
    out.append(first, static_cast<std::size_t>(p_ - first));
    for (;;) {
      if (p_ == end_) return false;  // no closing quote
      const char c = *p_++;
      if (c == '"') break;
      if (c != '\\') return false;  // a control character
      if (p_ == end_) return false;
      switch (*p_++) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          const int unit = CodeUnit();
          if (unit < 0) return false;
          auto code = static_cast<std::uint32_t>(unit);
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate is followed at once by a low one.
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            const int second = CodeUnit();
            if (second < 0xDC00 || second > 0xDFFF) return false;
            code =
                0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(second) - 0xDC00);
          } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
          }
          AppendUtf8(out, code);
          break;
        }
        default:
          return false;
      }
      const char* const run = p_;
      if (!SkipPlain()) return false;
      out.append(run, static_cast<std::size_t>(p_ - run));
    }
    size = out.size() - offset;
    return true;
  }

  const char* const begin_;
  const char* p_;
  const char* const end_;
  JsonTreeBuilder build_;
  std::string scratch_;  // a number strtod reads, NUL-terminated
};

}  // namespace

bool JsonTree::ParseOwn(std::string_view text) {
  std::string unused;
  // The text buffer holds the text and then the strings decoded from escapes, which are
  // shorter than the text: twice its size fits the 32-bit offsets.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max() / 2) return false;
  if (!Reset(text, unused)) return false;
  text_.reserve(text.size() + text.size() / 8 + 16);
  text_.assign(text);
  if (!TextReader(text, *this).Document()) {
    nodes_.clear();
    return false;
  }
  return true;
}

}  // namespace platform::scene_detail
