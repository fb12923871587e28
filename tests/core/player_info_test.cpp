/*
 * Checks a status panel that shows the share of ducks collected, as text and as a bar, and the
 * local time on a twelve-hour clock. The fixture wires eight ducks, their counter and the panel in
 * one engine and supplies the clock as an engine service. Collecting a duck through the counter
 * updates the panel within that call, while the clock labels are rewritten as frames pass.
 */
#include "core/player_info.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/duck_collection.h"
#include "core/save_store.h"
#include "platform/engine/local_clock.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "tests/support/harness.h"

namespace {

using platform::LocalDateTime;

// Hours 0 and 12 both read as 12, and the mark changes at noon: 0:05 is 12:05 am, 12:00 is 12:00
// pm and 13:07 is 01:07 pm.
TEST(PlayerInfoClock, ShowsTwelveHourTimeWithItsMark) {
  const struct {
    int hour, minute;
    const char* clock;
    const char* mark;
  } cases[] = {
      {0, 5, "12:05", "am"},  {11, 59, "11:59", "am"}, {12, 0, "12:00", "pm"},
      {13, 7, "01:07", "pm"}, {23, 59, "11:59", "pm"}, {1, 0, "01:00", "am"},
  };
  for (const auto& c : cases) {
    const LocalDateTime t{2026, 1, 1, c.hour, c.minute, 30};
    EXPECT_EQ(S_PlayerInfo::ClockText(t), c.clock) << c.hour << ":" << c.minute;
    EXPECT_EQ(S_PlayerInfo::AmPmText(t), c.mark) << c.hour << ":" << c.minute;
  }
}

// A level of ten ducks with a status panel whose labels and bar are set, over a fixed local
// clock.
struct PlayerInfoTest : testing::Test {
  testing_support::EngineHarness h;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  std::unique_ptr<platform::LocalClock> clock;
  S_DucksCounter* counter = nullptr;
  std::vector<S_Duck*> ducks;
  S_PlayerInfo* info = nullptr;
  platform::Text* percent = nullptr;
  platform::Text* time = nullptr;
  platform::Text* mark = nullptr;
  platform::Image* bar = nullptr;

  void SetUp() override {
    SaveStore::SetStore(store.get());
    clock = std::make_unique<platform::LocalClock>(h.engine, LocalDateTime{2026, 1, 1, 11, 59, 0});
    h.engine.SetService<platform::LocalClock>(clock.get());
    // One batch covers the whole level, so links such as duckID and DuckCounter are set before the
    // components start.
    h.engine.BeginBatch();
    // Eight ducks make each one worth 1/8, which is 12.5% and exactly 0.125 as a float.
    for (int i = 0; i < 8; ++i) {
      platform::Object& object = h.Make("Duck" + std::to_string(i));
      auto& id = object.AddComponent<S_ID>();
      id.uniqueID = fmt::format("D{}", i);  // "D" + a temporary trips GCC 12 -O3 -Wrestrict
      auto& duck = object.AddComponent<S_Duck>();
      duck.duckID = &id;
      ducks.push_back(&duck);
    }
    counter = &h.Make("DucksCounter").AddComponent<S_DucksCounter>();
    platform::Object& panel = h.Make("StatusPanel");
    percent = &panel.CreateChild("Percent").AddComponent<platform::Text>();
    time = &panel.CreateChild("Clock").AddComponent<platform::Text>();
    mark = &panel.CreateChild("AMPM").AddComponent<platform::Text>();
    bar = &panel.CreateChild("Bar").AddComponent<platform::Image>();
    info = &panel.AddComponent<S_PlayerInfo>();
    info->DuckCounter = counter;
    info->DC_textLabel = percent;
    info->Clock_textLabel = time;
    info->AMPM_textLabel = mark;
    info->ProgressLabel = bar;
    h.engine.EndBatch();
  }
  void TearDown() override {
    // The engine quits first, while its components can still reach the clock and the store that
    // the next two lines take away.
    h.engine.Quit();
    h.engine.SetService<platform::LocalClock>(nullptr);
    SaveStore::SetStore(nullptr);
  }
};

TEST_F(PlayerInfoTest, ACollectionChangesTextAndBarAtOnce) {
  h.Frames(1);
  EXPECT_EQ(percent->text, "0%");
  EXPECT_FLOAT_EQ(bar->FillAmount(), 0.0f);
  // No frame runs between collecting and checking, so the panel has to react to the counter rather
  // than poll it.
  counter->CollectDuck(*ducks[0]);
  EXPECT_EQ(percent->text, "12.5%");
  EXPECT_FLOAT_EQ(bar->FillAmount(), 0.125f);
  for (int i = 1; i < 8; ++i)
    counter->CollectDuck(*ducks[i]);
  EXPECT_EQ(percent->text, "100%");
  EXPECT_FLOAT_EQ(bar->FillAmount(), 1.0f);
}

TEST_F(PlayerInfoTest, TheClockFollowsTheLocalClockEveryHalfSecond) {
  h.Frames(1);
  EXPECT_EQ(time->text, "11:59");
  EXPECT_EQ(mark->text, "am");
  // 3640 frames at 60 a second are about 60.7 seconds, taking the clock from 11:59:00 past noon;
  // the 40 spare frames exceed the 30 between two rewrites.
  h.Frames(60 * 60 + 40);  // a minute of game time and more: past noon
  EXPECT_EQ(time->text, "12:00");
  EXPECT_EQ(mark->text, "pm");
  // Only the sequence rewrites the label: find one rewrite, then time the next.
  const auto framesUntilRewritten = [&] {
    time->text = "changed";
    int frames = 0;
    // The limit of 100 frames ends the loop if the label is never rewritten.
    while (time->text == "changed" && frames < 100) {
      h.Frames(1);
      ++frames;
    }
    return frames;
  };
  // The first wait starts at an unknown point of the interval, so it has only an upper bound. It
  // ends on a rewrite, so the second wait measures a whole interval: 0.5 seconds, or 30 frames,
  // give or take one.
  EXPECT_LE(framesUntilRewritten(), 31);
  EXPECT_NEAR(framesUntilRewritten(), 30, 1);
  EXPECT_EQ(time->text, "12:00");
}

TEST_F(PlayerInfoTest, UnsetLabelsAreSkippedAndDestroyingStopsListening) {
  // Cleared before the first frame, so the panel starts without them and must still update the bar
  // and the clock.
  info->DC_textLabel = nullptr;
  info->AMPM_textLabel = nullptr;
  h.Frames(1);
  counter->CollectDuck(*ducks[0]);
  EXPECT_FLOAT_EQ(bar->FillAmount(), 0.125f);
  EXPECT_EQ(time->text, "11:59");
  h.engine.Destroy(info->GetObject());
  h.Frames(1);
  counter->CollectDuck(*ducks[1]);  // would reach a destroyed panel if it still listened
  EXPECT_EQ(counter->CollectedCount(), 2);
}

}  // namespace
