/*
 * Checks the play timer: how time is formatted, counted, loaded and saved, when a save sets the
 * best time and when it requests the speedrun achievement. The fixture runs an S_Chronometer over
 * an in-memory store, with frames of 1/60 second, so frame counts stand for known times. Stored
 * times have to be written before the first frame, because the chronometer loads them when it
 * starts. The store and the game state are static and are put back after each test.
 */
#include "core/chronometer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/achievements.h"
#include "core/input_states.h"
#include "core/play_time.h"
#include "core/save_keys.h"
#include "core/save_store.h"
#include "platform/prefs/preference_store.h"
#include "platform/ui/text.h"
#include "tests/support/harness.h"

namespace {

using testing_support::EngineHarness;

TEST(PlayTime, FormatsMinutesAndSecondsWithinTheirClamps) {
  // Fractions are cut, so 59.9 gives 00:59. Minutes stop at 99 while the seconds stay the
  // remainder: 7000 s is 116 minutes and 40 seconds and gives 99:40. Negative times and NaN give
  // 00:00.
  const struct {
    float seconds;
    const char* text;
  } cases[] = {
      {0.0f, "00:00"},    {59.9f, "00:59"},       {60.0f, "01:00"},        {754.0f, "12:34"},
      {359.5f, "05:59"},  {3725.0f, "62:05"},     {5999.9f, "99:59"},      {6000.0f, "99:00"},
      {7000.0f, "99:40"}, {-0.5f, "00:00"},       {-3725.0f, "00:00"},     {1e30f, "99:00"},
      {-1e30f, "00:00"},  {1.0f / 0.0f, "99:00"}, {-1.0f / 0.0f, "00:00"}, {std::nanf(""), "00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatPlayTime(c.seconds), c.text) << c.seconds;
  }
}

TEST(PlayTime, FloatTextIsTheShortestFormThatReadsBack) {
  EXPECT_EQ(FloatText(37.0f), "37");
  EXPECT_EQ(FloatText(12.5f), "12.5");
  // Floats near 33 lie about 0.0000038 apart, so 33.33333 would read back as the neighbour below.
  // The eighth digit is needed.
  EXPECT_EQ(FloatText(100.0f / 3.0f), "33.333332");
  EXPECT_EQ(FloatText(0.0f), "0");
}

// A chronometer on an object of its own, over an in-memory store, in the Gameplay state.
struct ChronometerTest : testing::Test {
  EngineHarness h;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  AchievementRequests requests;
  platform::Object* object = nullptr;
  S_Chronometer* chrono = nullptr;

  void SetUp() override {
    SaveStore::SetStore(store.get());
    h.engine.SetService<AchievementRequests>(&requests);
    S_GameState::currentState = InputStates::Gameplay;
  }
  void TearDown() override {
    // The engine quits while the store is still set, so that a chronometer saving its time on the
    // way down still finds it.
    h.engine.Quit();
    S_GameState::currentState = InputStates::Tutorial;
    SaveStore::SetStore(nullptr);
  }

  S_Chronometer& Make(bool withUnlocker = true) {
    object = &h.Make("Chronometer");
    // The batch holds back waking until the unlocker is assigned; without it the chronometer would
    // wake with that field empty.
    h.engine.BeginBatch();
    chrono = &object->AddComponent<S_Chronometer>();
    if (withUnlocker) chrono->achievementUnlocker = &object->AddComponent<AchievementUnlocker>();
    h.engine.EndBatch();
    return *chrono;
  }
  // The fallback of -1 keeps a key that was never written from passing for a stored time of 0.
  float Stored(std::string_view key) const { return store->GetFloat(key, -1.0f); }
};

TEST_F(ChronometerTest, CountsOnlyWhileRunningAndInGameplay) {
  Make();
  EXPECT_FALSE(chrono->isRunning);
  h.Frames(1);  // starts: nothing stored, so it runs from 0
  EXPECT_TRUE(chrono->isRunning);
  h.Frames(59);
  // The frame that starts the chronometer counts too: 1 + 59 frames of 1/60 s make 1 s.
  EXPECT_NEAR(chrono->elapsedTime, 1.0f, 1e-4f);

  // Two conditions are tested apart: first the state leaves Gameplay while the chronometer runs,
  // then the chronometer is stopped while the state is Gameplay.
  S_GameState::currentState = InputStates::Pause;
  h.Frames(120);
  EXPECT_NEAR(chrono->elapsedTime, 1.0f, 1e-4f);
  S_GameState::currentState = InputStates::Gameplay;
  chrono->StopChronometer();
  h.Frames(60);
  EXPECT_NEAR(chrono->elapsedTime, 1.0f, 1e-4f);
  chrono->StartChronometer();
  h.Frames(30);
  EXPECT_NEAR(chrono->elapsedTime, 1.5f, 1e-4f);
  EXPECT_EQ(chrono->GetFormattedTime(), "00:01");
}

TEST_F(ChronometerTest, StartingContinuesFromTheStoredTimesAndDestroyingSavesTheCurrentOne) {
  store->SetFloat(save_keys::kLevel1HouseCurrentTime, 100.0f);
  store->SetFloat(save_keys::kLevel1HouseBestTime, 500.0f);
  Make();
  h.Frames(1);
  EXPECT_EQ(chrono->bestTime, 500.0f);
  h.Frames(60);
  h.engine.Destroy(*object);
  h.Frames(1);
  // Loading gives 100, and the starting frame plus 60 more add 61/60 s. The frame after Destroy
  // adds nothing.
  EXPECT_NEAR(Stored(save_keys::kLevel1HouseCurrentTime), 101.0f + 1.0f / 60.0f, 1e-3f);
  EXPECT_EQ(Stored(save_keys::kLevel1HouseBestTime), 500.0f) << "only a finished run sets it";
}

TEST_F(ChronometerTest, LosingTheFocusOrPausingSavesTheCurrentTimeAndCountingGoesOn) {
  Make();
  h.Frames(60);  // a second, counted from the frame it starts in
  h.engine.SetApplicationFocus(false);
  EXPECT_NEAR(Stored(save_keys::kLevel1HouseCurrentTime), 1.0f, 1e-3f);
  h.Frames(60);
  h.engine.SetApplicationFocus(true);  // coming back saves nothing
  // About 2 s have been counted by now, since counting goes on without the focus. A stored 1
  // therefore shows that only losing the focus saved.
  EXPECT_NEAR(Stored(save_keys::kLevel1HouseCurrentTime), 1.0f, 1e-3f);
  h.engine.SetApplicationPause(true);
  EXPECT_NEAR(Stored(save_keys::kLevel1HouseCurrentTime), 2.0f, 1e-3f);
  EXPECT_TRUE(chrono->isRunning);
}

TEST_F(ChronometerTest, StoredTimesThatAreNotFiniteFloatsFallBack) {
  // A hand-edited store: texts where floats belong. The fallbacks are 0 and 360.
  store->SetString(save_keys::kLevel1HouseCurrentTime, "fast");
  // A text is refused even when it reads as a number: the best time becomes 360, not 359.5.
  store->SetString(save_keys::kLevel1HouseBestTime, "359.5");
  Make();
  h.Frames(1);
  EXPECT_NEAR(chrono->elapsedTime, 1.0f / 60.0f, 1e-5f);
  EXPECT_EQ(chrono->bestTime, 360.0f);
  // Floats that are no time at all would stop the count and the best-time rule for good.
  store->SetFloat(save_keys::kLevel1HouseCurrentTime, -std::numeric_limits<float>::infinity());
  // Adding frame times to an infinity leaves it infinite, and every less-than comparison with NaN
  // is false, so neither value would recover by itself.
  store->SetFloat(save_keys::kLevel1HouseBestTime, std::nanf(""));
  chrono->LoadTime();
  EXPECT_EQ(chrono->elapsedTime, 0.0f);
  EXPECT_EQ(chrono->bestTime, 360.0f);
  EXPECT_TRUE(
      h.log.Contains("Stored Level_1_House_BestTime is not a finite number; the default applies."));
  // Absent keys leave the fields as they were.
  store->DeleteKey(save_keys::kLevel1HouseCurrentTime);
  store->DeleteKey(save_keys::kLevel1HouseBestTime);
  // These values differ from the fallbacks 0 and 360, so a load that wrote a default for an absent
  // key would be noticed.
  chrono->elapsedTime = 12.0f;
  chrono->bestTime = 34.0f;
  chrono->LoadTime();
  EXPECT_EQ(chrono->elapsedTime, 12.0f);
  EXPECT_EQ(chrono->bestTime, 34.0f);
}

TEST_F(ChronometerTest, AFinishedRunKeepsTheLowerBestTimeAndRequestsTheSpeedrunBelowSixMinutes) {
  Make();
  // The start finds no stored best time and leaves the field at its construction value, which the
  // first row below relies on.
  h.Frames(1);
  chrono->StopChronometer();
  const struct {
    float elapsed;
    float best;
    int speedrunRequests;  // in total so far
  } finishes[] = {
      {400.0f, 400.0f, 0},  // beats the construction value of 7200
      {400.0f, 400.0f, 0},  // equal is not better
      {360.0f, 360.0f, 0},  // not below six minutes
      {359.0f, 359.0f, 1},
      {500.0f, 359.0f, 2},  // slower: the best stays, and still counts at every save
  };
  // The rows build on each other through `bestTime` and the running request total, so their order
  // matters.
  for (const auto& f : finishes) {
    chrono->elapsedTime = f.elapsed;
    chrono->SaveTime();
    EXPECT_EQ(chrono->bestTime, f.best) << f.elapsed;
    EXPECT_EQ(Stored(save_keys::kLevel1HouseBestTime), f.best) << f.elapsed;
    EXPECT_EQ(Stored(save_keys::kLevel1HouseCurrentTime), f.elapsed);
    EXPECT_EQ(requests.Count("SPEEDRUN_1"), f.speedrunRequests) << f.elapsed;
  }
}

TEST_F(ChronometerTest, AResetIsNotAFinishedRun) {
  Make();
  h.Frames(1);
  chrono->elapsedTime = 400.0f;
  chrono->SaveTime();
  // 90 is below both the best time of 400 and the six-minute limit. A reset that counted as a
  // finish would store 90 as the best and request the speedrun.
  chrono->elapsedTime = 90.0f;
  chrono->ResetChronometer();
  EXPECT_EQ(chrono->elapsedTime, 0.0f);
  EXPECT_EQ(Stored(save_keys::kLevel1HouseCurrentTime), 0.0f);
  EXPECT_EQ(Stored(save_keys::kLevel1HouseBestTime), 400.0f);
  EXPECT_EQ(chrono->bestTime, 400.0f);
  EXPECT_EQ(requests.Count("SPEEDRUN_1"), 0);
}

TEST_F(ChronometerTest, WithoutAnUnlockerTheTimesAreStillSaved) {
  Make(/*withUnlocker=*/false);
  h.Frames(1);
  // 100 is below 360, so with an unlocker this save would also request the speedrun.
  chrono->elapsedTime = 100.0f;
  chrono->SaveTime();
  EXPECT_EQ(Stored(save_keys::kLevel1HouseBestTime), 100.0f);
  EXPECT_EQ(requests.Count("SPEEDRUN_1"), 0);
}

TEST_F(ChronometerTest, TheDisplayShowsThePlayTimeEachTimeItIsEnabled) {
  Make();
  h.Frames(1);
  chrono->elapsedTime = 754.0f;
  platform::Object& panel = h.Make("Playtime");
  auto& label = panel.AddComponent<platform::Text>();
  // On an active panel the display would be enabled as soon as it is added, before `chrono` and
  // `textlabel` are set.
  panel.SetActive(false);
  auto& display = panel.AddComponent<S_ChronometerDisplayer>();
  display.chrono = chrono;
  display.textlabel = &label;
  panel.SetActive(true);
  EXPECT_EQ(label.text, "Current Playtime: 12:34");
  chrono->elapsedTime = 800.0f;
  h.Frames(2);
  EXPECT_EQ(label.text, "Current Playtime: 12:34") << "not refreshed while it stays enabled";
  panel.SetActive(false);
  panel.SetActive(true);
  // The chronometer kept running for two frames, so the time is about 800.03 s: 13 × 60 + 20, with
  // the fraction cut.
  EXPECT_EQ(label.text, "Current Playtime: 13:20");
}

}  // namespace
