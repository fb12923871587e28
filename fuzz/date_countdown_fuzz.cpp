// `DateCountdown` dates: the target date text as level data gives it, and the local clock's
// moment. The input is "<target>\n<now>". A target that reads is a date that exists and reads
// back the same from its strict form; the countdown label then shows either "Time's up!" or
// a whole time left whose parts are in range, for any pair of dates years 1 to 9999 allow.

#include <charconv>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/engine/engine.h"
#include "platform/engine/local_clock.h"
#include "platform/ui/text.h"
#include "publishing/date_countdown.h"

namespace {

// Reads "Time Left: DDd HHh MMm SSs" back into seconds; -1 when the label has another form.
std::int64_t SecondsShown(const std::string& label) {
  constexpr std::string_view kPrefix = "Time Left: ";
  if (label.rfind(kPrefix, 0) != 0) return -1;
  const char* at = label.data() + kPrefix.size();
  const char* end = label.data() + label.size();
  std::int64_t parts[4] = {};
  const char units[4] = {'d', 'h', 'm', 's'};
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && (at == end || *at++ != ' ')) return -1;
    const char* from = at;
    auto [ptr, ec] = std::from_chars(at, end, parts[i]);
    if (ec != std::errc() || ptr - from < 2 || ptr == end || *ptr != units[i]) return -1;
    at = ptr + 1;
  }
  if (at != end || parts[1] > 23 || parts[2] > 59 || parts[3] > 59) return -1;
  return ((parts[0] * 24 + parts[1]) * 60 + parts[2]) * 60 + parts[3];
}

struct Countdown {
  platform::Engine engine;
  platform::Text* label = nullptr;
  DateCountdown* countdown = nullptr;

  Countdown() {
    engine.CreateScene("Fuzz");
    engine.BeginBatch();
    platform::Object& object = engine.CreateObject("Countdown");
    label = &object.AddComponent<platform::Text>();
    countdown = &object.AddComponent<DateCountdown>();
    countdown->countdownText = label;
    engine.EndBatch();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Countdown fixture;
  const std::string_view text = fuzz::Text(data, size);
  const std::size_t newline = text.find('\n');
  const std::string_view target = text.substr(0, newline);
  const auto parsed = ParseLocalDate(target);
  if (!parsed) return 0;
  const std::string strict = parsed->ToString();
  if (platform::LocalDateTime::Parse(strict) != parsed) __builtin_trap();
  if (ParseLocalDate(strict) != parsed) __builtin_trap();

  if (newline == std::string_view::npos) return 0;
  const auto now = ParseLocalDate(text.substr(newline + 1));
  if (!now) return 0;
  platform::LocalClock clock(fixture.engine, *now);
  fixture.engine.SetService<platform::LocalClock>(&clock);
  fixture.label->text = "unset";
  fixture.countdown->targetDate = *parsed;
  fixture.countdown->UpdateCountdown();
  fixture.engine.SetService<platform::LocalClock>(nullptr);
  const std::int64_t left = parsed->ToSeconds() - now->ToSeconds();
  if (left <= 0) {
    if (fixture.label->text != "Time's up!") __builtin_trap();
  } else if (SecondsShown(fixture.label->text) != left) {
    __builtin_trap();  // the label shows the whole seconds left, exactly
  }
  return 0;
}
