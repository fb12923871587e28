/*
 * Exercises strict parsing of date-time text, its conversion to and from seconds counted from
 * 1970, and the clock built on top. The value checks need no engine. The clock checks step an
 * engine through the harness: a clock given a start moves on with game time, and with no clock
 * registered the device's time is read.
 */
#include "platform/engine/local_clock.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/harness.h"

namespace {

using platform::LocalClock;
using platform::LocalDateTime;

TEST(LocalDateTime, ReadsOnlyRealDatesInTheOneFormat) {
  const auto t = LocalDateTime::Parse("2024-02-29 23:59:58");
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, (LocalDateTime{2024, 2, 29, 23, 59, 58}));
  EXPECT_EQ(t->ToString(), "2024-02-29 23:59:58");

  // Nearly every string breaks one rule while looking close to valid. "+1:00:00" has the right
  // length and would get past a lenient number reader, so each position has to hold a digit.
  for (const char* bad :
       {"", "2026-01-01", "2026-01-01 13:07", "2026-01-01T13:07:00", "2026-1-01 13:07:00",
        "2026-01-01 13:07:00 ", "2023-02-29 00:00:00", "2026-13-01 00:00:00", "2026-04-31 00:00:00",
        "2026-00-10 00:00:00", "0000-01-01 00:00:00", "2026-01-01 24:00:00", "2026-01-01 12:60:00",
        "2026-01-01 12:00:60", "2026-01-01 +1:00:00", "tomorrow noon please"}) {
    EXPECT_FALSE(LocalDateTime::Parse(bad)) << bad;
  }
}

TEST(LocalDateTime, SecondsCountAcrossDaysMonthsAndLeapYears) {
  EXPECT_EQ((LocalDateTime{1970, 1, 1, 0, 0, 0}).ToSeconds(), 0);
  const LocalDateTime leap{2024, 2, 28, 23, 59, 59};
  EXPECT_EQ(LocalDateTime::FromSeconds(leap.ToSeconds() + 1),
            (LocalDateTime{2024, 2, 29, 0, 0, 0}));
  const LocalDateTime newYear{2025, 12, 31, 23, 0, 0};
  // 3600 s reaches midnight on 1 January 2026; 90061 = 86400 + 3600 + 60 + 1 then adds a day, an
  // hour, a minute and a second.
  EXPECT_EQ(LocalDateTime::FromSeconds(newYear.ToSeconds() + 3600 + 90061),
            (LocalDateTime{2026, 1, 2, 1, 1, 1}));
  const LocalDateTime early{1969, 12, 31, 23, 59, 59};
  // Times before 1970 are negative, so going back must round down: dividing -1 by 86400 towards
  // zero would land on the wrong day.
  EXPECT_EQ(early.ToSeconds(), -1);
  EXPECT_EQ(LocalDateTime::FromSeconds(-1), early);
}

TEST(LocalClock, AFixedStartAdvancesWithGameTime) {
  testing_support::EngineHarness h;
  h.Frames(30);  // the clock starts whenever it is made, not at boot
  LocalClock clock(h.engine, LocalDateTime{2026, 1, 1, 13, 7, 0});
  h.engine.SetService<LocalClock>(&clock);
  EXPECT_EQ(LocalClock::Now(h.engine), (LocalDateTime{2026, 1, 1, 13, 7, 0}));
  h.Frames(61);  // 61 frames of 1/60 s: the second frame's start is past one second
  EXPECT_EQ(LocalClock::Now(h.engine), (LocalDateTime{2026, 1, 1, 13, 7, 1}));
  // 3540 more frames are 59 s, which carries 13:07:01 over the minute.
  h.Frames(60 * 59);
  EXPECT_EQ(LocalClock::Now(h.engine), (LocalDateTime{2026, 1, 1, 13, 8, 0}));
  // The clock is destroyed before the harness, so the engine must let go of its pointer first.
  h.engine.SetService<LocalClock>(nullptr);
}

TEST(LocalClock, WithoutAServiceTheDeviceClockIsRead) {
  testing_support::EngineHarness h;
  const LocalClock& clock = LocalClock::Of(h.engine);
  EXPECT_FALSE(clock.IsFixed());
  // The device's clock is somewhere after this file was written and moves forwards.
  const double first = clock.NowSeconds();
  EXPECT_GT(first, static_cast<double>((LocalDateTime{2024, 1, 1, 0, 0, 0}).ToSeconds()));
  EXPECT_GE(clock.NowSeconds(), first);
  const LocalDateTime now = clock.Now();
  EXPECT_TRUE(LocalDateTime::Parse(now.ToString())) << now.ToString();
}

}  // namespace
