/*
 * Checks reading a local date from text and the countdown component that writes the time left into
 * a label. The component tests set the date text and the label between BeginBatch and EndBatch,
 * then either call UpdateCountdown directly for an exact figure or run frames to see the updates
 * come by themselves. Where the figure matters, a LocalClock set as an engine service supplies the
 * present time, so the results do not depend on the machine's clock.
 */
#include "publishing/date_countdown.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/local_clock.h"
#include "platform/ui/text.h"
#include "tests/support/harness.h"

namespace {

using platform::LocalDateTime;

TEST(ParseLocalDate, TakesTheUsualDateForms) {
  const LocalDateTime target{2027, 6, 1, 8, 5, 0};
  // Either separator, unpadded numbers, a T before the time, missing seconds and blanks around the
  // text all give the same moment.
  for (const char* text : {"2027-06-01 08:05:00", "2027/06/01 08:05:00", "2027-6-1 8:05",
                           "2027-06-01T08:05:00", "  2027-06-01 08:05  "}) {
    EXPECT_EQ(ParseLocalDate(text), target) << text;
  }
  EXPECT_EQ(ParseLocalDate("2027-06-01"), (LocalDateTime{2027, 6, 1, 0, 0, 0}));
  // Refused are a day that the month lacks, hour 24, mixed separators, an hour without minutes,
  // trailing text and a two-digit year.
  for (const char* text : {"", "soon", "2027-02-30 00:00:00", "2027-06-01 24:00:00", "2027-06/01",
                           "2027-06-01 08", "2027-06-01 08:05:00 pm", "27-06-01"}) {
    EXPECT_EQ(ParseLocalDate(text), std::nullopt) << text;
  }
}

struct CountdownCase {
  std::int64_t secondsBefore;
  const char* expected;
};

TEST(DateCountdown, ShowsTheTimeLeftOnTheLocalClock) {
  const LocalDateTime target{2027, 6, 1, 0, 0, 0};
  // 90061 is 86400 + 3600 + 60 + 1, one of each unit. Two digits are a minimum for the days, so
  // 100 days print in full. Zero and a target already passed give the same text.
  const CountdownCase cases[] = {
      {90061, "Time Left: 01d 01h 01m 01s"},
      {100 * 86400, "Time Left: 100d 00h 00m 00s"},
      {0, "Time's up!"},
      {-5, "Time's up!"},
  };
  for (const CountdownCase& c : cases) {
    testing_support::EngineHarness h;
    platform::LocalClock clock(h.engine,
                               LocalDateTime::FromSeconds(target.ToSeconds() - c.secondsBefore));
    h.engine.SetService<platform::LocalClock>(&clock);
    h.engine.BeginBatch();
    platform::Object& object = h.Make("Countdown");
    auto& label = object.AddComponent<platform::Text>();
    auto& countdown = object.AddComponent<DateCountdown>();
    countdown.targetDateString = "2027-06-01 00:00:00";
    countdown.countdownText = &label;
    h.engine.EndBatch();
    // Read at once, without the frames' time: the exact figure.
    countdown.targetDate = target;
    countdown.UpdateCountdown();
    EXPECT_EQ(label.text, c.expected) << c.secondsBefore;
  }
}

TEST(DateCountdown, UpdatesEverySecondAndStopsWhenTimeIsUp) {
  testing_support::EngineHarness h;
  platform::LocalClock clock(h.engine, LocalDateTime{2027, 5, 31, 23, 59, 58});
  h.engine.SetService<platform::LocalClock>(&clock);
  h.engine.BeginBatch();
  platform::Object& object = h.Make("Countdown");
  auto& label = object.AddComponent<platform::Text>();
  auto& countdown = object.AddComponent<DateCountdown>();
  countdown.targetDateString = "2027-06-01 00:00:00";
  countdown.countdownText = &label;
  h.engine.EndBatch();
  h.Frames(2);
  // The clock started two seconds before the target. After two frames slightly less than that is
  // left, and only whole seconds are shown, hence 01.
  EXPECT_EQ(label.text, "Time Left: 00d 00h 00m 01s");
  h.Frames(120);
  EXPECT_EQ(label.text, "Time's up!");
  // Any later update would overwrite this text, so finding it after 120 more frames shows that the
  // countdown has stopped.
  label.text = "left alone";
  h.Frames(120);
  EXPECT_EQ(label.text, "left alone");
}

TEST(DateCountdown, AnInvalidDateIsLoggedAndTheTextStays) {
  testing_support::EngineHarness h;
  h.engine.BeginBatch();
  platform::Object& object = h.Make("Countdown");
  auto& label = object.AddComponent<platform::Text>();
  label.text = "as set";
  auto& countdown = object.AddComponent<DateCountdown>();
  countdown.targetDateString = "next summer";
  countdown.countdownText = &label;
  h.engine.EndBatch();
  h.Frames(120);
  EXPECT_EQ(label.text, "as set");
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Error,
                             "Invalid date format. Please use YYYY-MM-DD HH:MM:SS"));
}

}  // namespace
