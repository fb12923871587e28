#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/local_clock.h"
#include "platform/engine/ref.h"

namespace platform {
class TextWidget;
}

// Reads a local date and time in the forms a general date parser takes: the date as
// "YYYY-MM-DD" or "YYYY/MM/DD" (month and day of one or two digits), optionally followed by
// a space or 'T' and "HH:MM" or "HH:MM:SS" (hours of one or two digits); surrounding blanks
// are ignored. A date alone is midnight. Nothing for any other text or a day that does not
// exist.
[[nodiscard]] std::optional<platform::LocalDateTime> ParseLocalDate(std::string_view text);

// Shows the time left until `targetDateString` on the game's local clock, every second:
// "Time Left: DDd HHh MMm SSs", then "Time's up!" once it has passed. A text that is not a
// date logs "Invalid date format. Please use YYYY-MM-DD HH:MM:SS" and leaves the label.
class DateCountdown : public platform::Component {
 public:
  std::string targetDateString;
  platform::Ref<platform::TextWidget> countdownText;
  platform::LocalDateTime targetDate;

  void UpdateCountdown();
  void Start() override;
};
