#include "core/play_time.h"

#include <cmath>

#include <fmt/format.h>

#include "core/save_store.h"
#include "platform/engine/log.h"

namespace {

// floor(value) held to lo..hi, computed in floating point so that no out-of-range or
// NaN value is ever converted to an integer.
int FloorWithin(float value, int lo, int hi) {
  if (std::isnan(value)) return lo;
  const float whole = std::floor(value);
  if (whole <= static_cast<float>(lo)) return lo;
  if (whole >= static_cast<float>(hi)) return hi;
  return static_cast<int>(whole);
}

}  // namespace

std::string FormatPlayTime(float seconds) {
  const int minutes = FloorWithin(seconds / 60.0f, 0, 99);
  const int rest = FloorWithin(std::fmod(seconds, 60.0f), 0, 59);
  return fmt::format("{:02}:{:02}", minutes, rest);
}

std::string FloatText(float value) {
  return fmt::format("{}", value);
}

float LoadStoredTime(std::string_view key, float fallback) {
  const float stored = SaveStore::Load<float>(key, fallback);
  if (std::isfinite(stored)) return stored;
  platform::Log::Info(fmt::format("Stored {} is not a finite number; the default applies.", key));
  return fallback;
}
