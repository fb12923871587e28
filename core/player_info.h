#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"

namespace platform {
class Image;
class TextWidget;
struct LocalDateTime;
}  // namespace platform
class S_DucksCounter;

// The player's status panel: the collection percentage as text and as a fill bar, refreshed
// on every collection attempt, and a 12-hour wall clock with its am/pm mark, refreshed every
// half second from the game's local clock. A label or bar that is not set is skipped.
class S_PlayerInfo : public platform::Component {
 public:
  static constexpr double kClockPeriod = 0.5;

  platform::Ref<S_DucksCounter> DuckCounter;
  platform::Ref<platform::TextWidget> DC_textLabel;
  platform::Ref<platform::TextWidget> Clock_textLabel;
  platform::Ref<platform::TextWidget> AMPM_textLabel;
  platform::Ref<platform::Image> ProgressLabel;
  float progress = 0;  // percent, as last shown

  // The percentage in its default text form followed by "%", and the bar filled to it.
  void UpdateProgressionInfo();
  // "hh:mm" on a 12-hour dial (12 for the hour 0) and "am" or "pm".
  void HandleClock();
  // The clock's timed sequence: HandleClock, then a half-second wait, for ever.
  platform::Sequence UpdatePerSec();

  // The clock texts of `time`: {"01:07", "pm"} for 13:07.
  [[nodiscard]] static std::string ClockText(const platform::LocalDateTime& time);
  [[nodiscard]] static std::string AmPmText(const platform::LocalDateTime& time);

  // Starts the clock, listens to the registry's OnDuckyUpdate and shows the progress once.
  void Start() override;
  void OnDestroy() override;
};
