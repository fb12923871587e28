#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Engine;

// A wall-clock date and time as a person reads it: no time zone, whole seconds.
struct LocalDateTime {
  int year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59

  bool operator==(const LocalDateTime&) const = default;

  // Reads exactly "YYYY-MM-DD HH:MM:SS" (year 0001 to 9999, a day that exists in its
  // month); nothing for any other text.
  [[nodiscard]] static std::optional<LocalDateTime> Parse(std::string_view text);
  // "YYYY-MM-DD HH:MM:SS".
  [[nodiscard]] std::string ToString() const;

  // Seconds since 1970-01-01 00:00:00 on the same calendar, and back. Differences of these
  // are time spans (a countdown's "time left").
  [[nodiscard]] std::int64_t ToSeconds() const;
  [[nodiscard]] static LocalDateTime FromSeconds(std::int64_t seconds);
};

// The game's local wall clock: the device's local time, or a fixed starting time that
// advances with the engine's game time (`--local-time`, so that runs are repeatable).
// An engine service; components read it through LocalClock::Now(engine), which falls back
// to the device's clock when the engine has none.
//
//   const LocalDateTime now = LocalClock::Now(GetEngine());            // a wall clock
//   const double left = target.ToSeconds() - LocalClock::Of(GetEngine()).NowSeconds();
//                                                                       // a countdown
class LocalClock {
 public:
  // The device's local clock.
  LocalClock() = default;
  // Reads `start` at the engine's current game time, then advances with game time.
  LocalClock(const Engine& engine, LocalDateTime start);

  // The local date and time now.
  [[nodiscard]] LocalDateTime Now() const;
  // The same moment as seconds since 1970-01-01 00:00:00 local, with the fraction.
  [[nodiscard]] double NowSeconds() const;
  // Whether this clock runs on game time from a fixed start.
  [[nodiscard]] bool IsFixed() const { return engine_ != nullptr; }

  // The engine's clock, or the device's when the engine has none.
  [[nodiscard]] static const LocalClock& Of(const Engine& engine);
  [[nodiscard]] static LocalDateTime Now(const Engine& engine) { return Of(engine).Now(); }

 private:
  const Engine* engine_ = nullptr;
  double startSeconds_ = 0;   // the fixed start, as local seconds
  double startGameTime_ = 0;  // the engine's game time when the clock read startSeconds_
};

}  // namespace platform
