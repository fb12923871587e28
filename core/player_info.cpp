/*
 * Feeds the status panel from two independent sources. Collection attempts reach
 * UpdateProgressionInfo through the static OnDuckyUpdate, while a sequence begun in Start polls
 * the local clock.
 */
#include "core/player_info.h"

#include <fmt/format.h>

#include "core/duck_collection.h"
#include "core/play_time.h"
#include "platform/engine/engine.h"
#include "platform/engine/local_clock.h"
#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

void S_PlayerInfo::UpdateProgressionInfo() {
  // Without a counter, progress keeps its last value and is still shown.
  if (const S_DucksCounter* counter = DuckCounter.Get()) {
    progress = counter->GetCollectionPercentage();
  }
  if (platform::TextWidget* label = DC_textLabel.Get()) label->text = FloatText(progress) + "%";
  // Scales percent to a fraction: 50 fills the bar to 0.5.
  if (platform::Image* bar = ProgressLabel.Get()) bar->SetFillAmount(progress * 0.01f);
}

std::string S_PlayerInfo::ClockText(const platform::LocalDateTime& time) {
  int hour = time.hour % 12;
  // Hours 0 and 12 both leave remainder 0 and must read 12, while 13 gives 1.
  if (hour == 0) hour = 12;
  return fmt::format("{:02}:{:02}", hour, time.minute);
}

std::string S_PlayerInfo::AmPmText(const platform::LocalDateTime& time) {
  return time.hour > 11 ? "pm" : "am";
}

void S_PlayerInfo::HandleClock() {
  const platform::LocalDateTime now = platform::LocalClock::Now(GetEngine());
  if (platform::TextWidget* label = Clock_textLabel.Get()) label->text = ClockText(now);
  if (platform::TextWidget* label = AMPM_textLabel.Get()) label->text = AmPmText(now);
}

platform::Sequence S_PlayerInfo::UpdatePerSec() {
  for (;;) {
    HandleClock();
    co_await platform::WaitSeconds{kClockPeriod};
  }
}

void S_PlayerInfo::Start() {
  StartSequence(UpdatePerSec());
  S_DucksCounter::OnDuckyUpdate.Add(this, &S_PlayerInfo::UpdateProgressionInfo);
  // Shows the starting value, which would otherwise wait for the first collection attempt.
  UpdateProgressionInfo();
}

void S_PlayerInfo::OnDestroy() {
  // The event is static and outlives this panel, so a handler left behind would refer to a
  // destroyed object.
  S_DucksCounter::OnDuckyUpdate.Remove(this, &S_PlayerInfo::UpdateProgressionInfo);
}

DH_COMPONENT(S_PlayerInfo, platform::Component, DuckCounter, DC_textLabel, Clock_textLabel,
             AMPM_textLabel, ProgressLabel, progress, UpdateProgressionInfo, HandleClock)
