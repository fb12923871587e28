/*
 * Converts calendar date-times to and from seconds since 1970 without any time zone, and builds
 * the game's wall clock on that count. The current time comes from one place, NowSeconds: either a
 * fixed start plus the game time elapsed since, or the device's local time. Now floors that value
 * and splits it into fields, so both agree on the second. Of picks the engine's clock service and
 * falls back to one shared device clock.
 */
#include "platform/engine/local_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "platform/engine/engine.h"

namespace platform {
namespace {

namespace chr = std::chrono;

// Reads `count` decimal digits at `pos`; -1 when any is not a digit.
int Digits(std::string_view text, std::size_t pos, std::size_t count) {
  // Does no bounds check; Parse has already fixed the length at 19. The -1 result is below the
  // minimum of each field, so Parse's range test also catches non-digits.
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<LocalDateTime> LocalDateTime::Parse(std::string_view text) {
  // YYYY-MM-DD HH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  LocalDateTime t;
  t.year = Digits(text, 0, 4);
  t.month = Digits(text, 5, 2);
  t.day = Digits(text, 8, 2);
  t.hour = Digits(text, 11, 2);
  t.minute = Digits(text, 14, 2);
  t.second = Digits(text, 17, 2);
  if (t.year < 1 || t.month < 1 || t.day < 1 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 59)
    return std::nullopt;
  // Month and day have no upper bound until here: ok() refuses month 13 and 2023-02-29 but accepts
  // 2024-02-29.
  const chr::year_month_day date{chr::year{t.year}, chr::month{static_cast<unsigned>(t.month)},
                                 chr::day{static_cast<unsigned>(t.day)}};
  if (!date.ok()) return std::nullopt;
  return t;
}

std::string LocalDateTime::ToString() const {
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month, day, hour, minute, second);
}

std::int64_t LocalDateTime::ToSeconds() const {
  const chr::year_month_day date{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                 chr::day{static_cast<unsigned>(day)}};
  // Counts whole days first: 1970-01-02 01:00:00 is 1 * 86400 + 3600 = 90000. The fields are not
  // validated here.
  const chr::sys_days days{date};
  return static_cast<std::int64_t>(days.time_since_epoch().count()) * 86400 +
         static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second;
}

LocalDateTime LocalDateTime::FromSeconds(std::int64_t seconds) {
  const chr::sys_seconds at{chr::seconds{seconds}};
  // Floor, not truncation, keeps the time of day non-negative before 1970: -1 gives day -1 with
  // 86399 seconds left, which is 1969-12-31 23:59:59.
  const chr::sys_days days = chr::floor<chr::days>(at);
  const chr::year_month_day date{days};
  const chr::hh_mm_ss<chr::seconds> time{at - days};
  LocalDateTime t;
  t.year = static_cast<int>(date.year());
  t.month = static_cast<int>(static_cast<unsigned>(date.month()));
  t.day = static_cast<int>(static_cast<unsigned>(date.day()));
  t.hour = static_cast<int>(time.hours().count());
  t.minute = static_cast<int>(time.minutes().count());
  t.second = static_cast<int>(time.seconds().count());
  return t;
}

// Keeps a pointer to the engine, which must outlive this clock.
LocalClock::LocalClock(const Engine& engine, LocalDateTime start)
    : engine_(&engine),
      startSeconds_(static_cast<double>(start.ToSeconds())),
      startGameTime_(engine.GetTime().time) {}

double LocalClock::NowSeconds() const {
  if (engine_) return startSeconds_ + (engine_->GetTime().time - startGameTime_);
  const auto now = chr::system_clock::now();
  const std::time_t whole = chr::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole, &local);
  // tm counts years from 1900 and months from 0. A leap second, 60, is held at 59 to stay in the
  // field's range.
  const LocalDateTime t{local.tm_year + 1900, local.tm_mon + 1,
                        local.tm_mday,        local.tm_hour,
                        local.tm_min,         local.tm_sec < 60 ? local.tm_sec : 59};
  const double fraction =
      chr::duration<double>(now - chr::system_clock::from_time_t(whole)).count();
  // The clamp keeps the fraction below one, so flooring still gives the second read from the
  // device.
  return static_cast<double>(t.ToSeconds()) + std::clamp(fraction, 0.0, 0.999999);
}

LocalDateTime LocalClock::Now() const {
  return LocalDateTime::FromSeconds(static_cast<std::int64_t>(std::floor(NowSeconds())));
}

const LocalClock& LocalClock::Of(const Engine& engine) {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const LocalClock device;
  const LocalClock* clock = engine.Service<LocalClock>();
  return clock ? *clock : device;
}

}  // namespace platform
