/*
 * Turns a typed local date into a strict date-time and counts down to it once a second. The parser
 * walks the text with a shared position that each helper advances on success, then rebuilds it in
 * one fixed form for the platform's reader. The component parses once in Start and begins its
 * timer only if that worked.
 */
#include "publishing/date_countdown.h"

#include <cctype>
#include <charconv>
#include <cstdint>

#include <fmt/format.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/reflect/registration.h"
#include "platform/ui/text.h"

namespace {

// Reads 1 to `maxDigits` decimal digits at `pos`.
std::optional<int> Number(std::string_view text, std::size_t& pos, int minDigits, int maxDigits) {
  std::size_t end = pos;
  while (end < text.size() && end - pos < static_cast<std::size_t>(maxDigits) &&
         std::isdigit(static_cast<unsigned char>(text[end])))
    ++end;
  // Too few digits fail without moving the position; extra digits stay unread for the next check
  // to reject.
  if (end - pos < static_cast<std::size_t>(minDigits)) return std::nullopt;
  int value = 0;
  std::from_chars(text.data() + pos, text.data() + end, value);
  pos = end;
  return value;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::optional<platform::LocalDateTime> ParseLocalDate(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  std::size_t pos = 0;
  const auto year = Number(text, pos, 4, 4);
  if (!year || pos >= text.size() || (text[pos] != '-' && text[pos] != '/')) return std::nullopt;
  // The second separator must match the first, so "2025-1/5" is refused.
  const char separator = text[pos++];
  const auto month = Number(text, pos, 1, 2);
  if (!month || !Expect(text, pos, separator)) return std::nullopt;
  const auto day = Number(text, pos, 1, 2);
  if (!day) return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  // Text left after the day must be a time: "2025/3/7 9:05" becomes "2025-03-07 09:05:00", while
  // "9:5" fails because minutes need two digits.
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
    ++pos;
    const auto h = Number(text, pos, 1, 2);
    if (!h || !Expect(text, pos, ':')) return std::nullopt;
    const auto m = Number(text, pos, 2, 2);
    if (!m) return std::nullopt;
    hour = *h;
    minute = *m;
    if (pos < text.size()) {
      if (!Expect(text, pos, ':')) return std::nullopt;
      const auto s = Number(text, pos, 2, 2);
      if (!s) return std::nullopt;
      second = *s;
    }
    if (pos != text.size()) return std::nullopt;
  }
  // The strict reader checks the ranges and that the day exists.
  return platform::LocalDateTime::Parse(fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", *year,
                                                    *month, *day, hour, minute, second));
}

void DateCountdown::Start() {
  const auto parsed = ParseLocalDate(targetDateString);
  if (!parsed) {
    platform::Log::Error("Invalid date format. Please use YYYY-MM-DD HH:MM:SS", &GetObject());
    return;
  }
  targetDate = *parsed;
  // The zero delay fills the label at once instead of after the first second.
  InvokeRepeating([this] { UpdateCountdown(); }, 0, 1);
}

void DateCountdown::UpdateCountdown() {
  const double left = static_cast<double>(targetDate.ToSeconds()) -
                      platform::LocalClock::Of(GetEngine()).NowSeconds();
  platform::TextWidget* label = countdownText.Get();
  if (left > 0) {
    // Both ends lie within years 1 to 9999, so the whole seconds fit easily.
    const auto total = static_cast<std::int64_t>(left);
    if (label)
      label->text = fmt::format("Time Left: {:02}d {:02}h {:02}m {:02}s", total / 86400,
                                total / 3600 % 24, total / 60 % 60, total % 60);
    return;
  }
  if (label) label->text = "Time's up!";
  // Ends the repeating call, so the final text is written once by the timer.
  CancelInvoke();
}

DH_COMPONENT(DateCountdown, platform::Component, targetDateString, countdownText, UpdateCountdown)
