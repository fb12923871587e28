/*
 * Keeps the chosen and reported display state, and parses the text form of a staged display.
 * Choices such as the vertical sync count are stored first and then passed to the backend if there
 * is one. Resolution and screen mode requests store nothing: the values change only when someone
 * reports them through the setters. A fresh Display starts from the default spec, so its getters
 * have answers before any window exists.
 */
#include "platform/display/display.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

namespace platform {
namespace {

constexpr int kMaxSize = 16384;
constexpr int kMaxRate = 1000;
constexpr int kMaxVSyncCount = 4;

// A whole number in [lo, hi] that fills `text`.
bool ParseBounded(std::string_view text, int lo, int hi, int& out) {
  // Six characters cannot overflow an int. A minus sign does parse, but the lower bound then
  // rejects the number.
  if (text.empty() || text.size() > 6) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= lo && out <= hi;
}

}  // namespace

std::string Resolution::ToString() const {
  return fmt::format("{} x {} @ {}Hz", width, height, refreshRate);
}

std::string_view FullScreenModeName(FullScreenMode mode) {
  switch (mode) {
    case FullScreenMode::ExclusiveFullScreen:
      return "ExclusiveFullScreen";
    case FullScreenMode::FullScreenWindow:
      return "FullScreenWindow";
    case FullScreenMode::MaximizedWindow:
      return "MaximizedWindow";
    case FullScreenMode::Windowed:
      return "Windowed";
  }
  return "Windowed";
}

std::optional<FullScreenMode> FullScreenModeOf(std::int64_t value) {
  // The range is checked on the 64-bit value, before the cast narrows it; otherwise 4294967296
  // would wrap to 0 and pass as a real mode.
  if (value < 0 || value >= kFullScreenModeCount) return std::nullopt;
  return static_cast<FullScreenMode>(value);
}

Display::Display() : qualityNames_{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"} {
  const DisplaySpec spec = DefaultDisplaySpec();
  supported_ = spec.resolutions;
  current_ = spec.current;
  // Index 3 is "High" in the list above.
  quality_ = 3;
}

void Display::SetQualityLevel(int level, bool /*applyExpensiveChanges*/) {
  const int top = static_cast<int>(qualityNames_.size()) - 1;
  // With an empty table `top` is -1; raising it to 0 keeps the bounds of the clamp in order and
  // gives level 0.
  quality_ = std::clamp(level, 0, std::max(top, 0));
}

void Display::SetVSyncCount(int count) {
  vSyncCount_ = std::clamp(count, 0, kMaxVSyncCount);
  if (backend_) backend_->ApplyVSyncCount(vSyncCount_);
}

void Display::SetTargetFrameRate(int framesPerSecond) {
  targetFrameRate_ = framesPerSecond;
  if (backend_) backend_->ApplyTargetFrameRate(targetFrameRate_);
}

void Display::RequestResolution(const Resolution& resolution, FullScreenMode mode) {
  if (backend_) backend_->ApplyResolution(resolution, mode);
}

void Display::RequestScreenMode(FullScreenMode mode) {
  if (backend_) backend_->ApplyScreenMode(mode);
}

void Display::SetWindowSize(int width, int height) {
  windowWidth_ = std::max(width, 1);
  windowHeight_ = std::max(height, 1);
}

void Display::SetQualityLevelNames(std::vector<std::string> names) {
  qualityNames_ = std::move(names);
  // The new table may be shorter, so the level is clamped again: level 3 with three names left
  // becomes 2.
  SetQualityLevel(quality_);
}

std::optional<DisplaySpec> ParseDisplaySpec(std::string_view text, std::string& why) {
  DisplaySpec spec;
  bool marked = false;
  std::size_t start = 0;
  // Each pass takes the text up to the next comma. Empty text or a trailing comma yields an empty
  // entry, which fails below, so a parse that succeeds has at least one resolution.
  for (;;) {
    const std::size_t comma = text.find(',', start);
    std::string_view entry = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::string shown(entry.substr(0, 40));
    bool current = false;
    // The star is removed before the numbers are read, since the rate has to fill the rest of the
    // entry: "800x600@60*" is read as 800, 600 and 60, and marked current.
    if (!entry.empty() && entry.back() == '*') {
      current = true;
      entry.remove_suffix(1);
    }
    const std::size_t x = entry.find('x');
    const std::size_t at = entry.find('@');
    Resolution r;
    // The order of these tests matters: both separators must exist, with the "x" first, before the
    // lengths are computed, or `at - x - 1` would wrap around.
    if (x == std::string_view::npos || at == std::string_view::npos || at < x ||
        !ParseBounded(entry.substr(0, x), 1, kMaxSize, r.width) ||
        !ParseBounded(entry.substr(x + 1, at - x - 1), 1, kMaxSize, r.height) ||
        !ParseBounded(entry.substr(at + 1), 1, kMaxRate, r.refreshRate)) {
      why =
          fmt::format("\"{}\" is not a display mode WIDTHxHEIGHT@HZ (sizes 1 to {}, rates 1 to {})",
                      shown, kMaxSize, kMaxRate);
      return std::nullopt;
    }
    if (current) {
      if (marked) {
        why = "only one display mode may be marked current with \"*\"";
        return std::nullopt;
      }
      marked = true;
      spec.current = r;
    }
    spec.resolutions.push_back(r);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // `front` is valid here because the loop stores an entry before it can break.
  if (!marked) spec.current = spec.resolutions.front();
  return spec;
}

DisplaySpec DefaultDisplaySpec() {
  DisplaySpec spec;
  spec.resolutions = {{800, 600, 60},  {1024, 768, 60}, {1280, 720, 60},
                      {1366, 768, 60}, {1600, 900, 60}, {1920, 1080, 60}};
  // This matches the window size a Display starts with.
  spec.current = {1920, 1080, 60};
  return spec;
}

}  // namespace platform
