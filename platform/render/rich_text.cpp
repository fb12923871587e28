/*
 * Splits marked-up text into runs that each have one colour and one size. ParseRichText goes
 * through the text once, keeping the open colours and sizes on two separate stacks above the base
 * values, and ends a run at each tag it accepts. ParseColour and ParseSize decide whether a tag's
 * value is valid; a tag that is not accepted stays in the text as written.
 */
#include "platform/render/rich_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace platform {
namespace {

// The most colours, and separately sizes, open at once; a further opening tag is left as text.
constexpr std::size_t kDepth = 16;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes #RRGGBB, #RRGGBBAA or a lower-case name, with or without double quotes. `out` is unchanged
// on failure.
bool ParseColour(std::string_view v, Color& out) {
  if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"')
    v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') {
    if (v.size() != 7 && v.size() != 9) return false;
    float channels[4] = {1, 1, 1, 1};
    // Each step reads the two digits after i: "#FF8000" gives 1, 128/255 and 0, and alpha keeps
    // its 1.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
      const int hi = HexDigit(v[i + 1]);
      const int lo = i + 2 < v.size() ? HexDigit(v[i + 2]) : -1;
      if (hi < 0 || lo < 0) return false;
      channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color{channels[0], channels[1], channels[2], channels[3]};
    return true;
  }
  struct Named {
    std::string_view name;
    Color color;
  };
  static constexpr std::array<Named, 11> kNames = {{
      {"black", {0, 0, 0, 1}},
      {"blue", {0, 0, 1, 1}},
      {"cyan", {0, 1, 1, 1}},
      {"green", {0, 0.5f, 0, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"magenta", {1, 0, 1, 1}},
      {"orange", {1, 0.647f, 0, 1}},
      {"red", {1, 0, 0, 1}},
      {"white", {1, 1, 1, 1}},
      {"yellow", {1, 0.92f, 0.016f, 1}},
  }};
  for (const Named& n : kNames) {
    if (n.name == v) {
      out = n.color;
      return true;
    }
  }
  return false;
}

bool ParseSize(std::string_view v, float& out) {
  float value = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // The whole value must be a number, so "12px" fails; from_chars also accepts "inf" and "nan",
  // hence the finite check.
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(value) || value <= 0 ||
      value > 1000)
    return false;
  out = value;
  return true;
}

}  // namespace

void ParseRichText(std::string_view text, const Color& baseColor, float baseSize,
                   std::vector<TextRun>& out) {
  out.clear();
  std::array<Color, kDepth> colours{};
  std::array<float, kDepth> sizes{};
  std::size_t colourDepth = 0, sizeDepth = 0;
  auto colour = [&] { return colourDepth ? colours[colourDepth - 1] : baseColor; };
  auto size = [&] { return sizeDepth ? sizes[sizeDepth - 1] : baseSize; };

  std::size_t runStart = 0;
  auto flush = [&](std::size_t end) {
    // Tags side by side leave no empty run between them.
    if (end > runStart) out.push_back({text.substr(runStart, end - runStart), colour(), size()});
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    const std::size_t close = text.find('>', i);
    // With no '>' left there can be no more tags, and the last flush takes the rest as text.
    if (close == std::string_view::npos) break;
    const std::string_view tag = text.substr(i + 1, close - i - 1);
    enum { kNone, kStyle, kColour, kColourEnd, kSize, kSizeEnd } kind = kNone;
    Color c;
    float s = 0;
    // Bold and italic tags are dropped from the text and split the run, but change neither colour
    // nor size.
    if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
      kind = kStyle;
    } else if (tag.starts_with("color=") && colourDepth < kDepth && ParseColour(tag.substr(6), c)) {
      kind = kColour;
    } else if (tag == "/color" && colourDepth > 0) {
      kind = kColourEnd;
    } else if (tag.starts_with("size=") && sizeDepth < kDepth && ParseSize(tag.substr(5), s)) {
      kind = kSize;
    } else if (tag == "/size" && sizeDepth > 0) {
      kind = kSizeEnd;
    }
    // runStart stays put, so the tag's characters remain in the current run.
    if (kind == kNone) {
      i = close + 1;
      continue;
    }
    // Has to precede the stack changes, because flush reads their tops: in "a<color=red>b", "a"
    // still gets the base colour.
    flush(i);
    if (kind == kColour) colours[colourDepth++] = c;
    if (kind == kColourEnd) --colourDepth;
    if (kind == kSize) sizes[sizeDepth++] = s;
    if (kind == kSizeEnd) --sizeDepth;
    runStart = close + 1;
    i = close + 1;
  }
  flush(text.size());
}

}  // namespace platform
