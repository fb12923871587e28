/*
 * Times a run, keeps its current and best time in the save store and shows the current one in a
 * label. Start loads the stored times, Update adds the frame time, and SaveTime closes a run by
 * saving, comparing and then checking the achievement. ResetChronometer and OnDestroy write the
 * current time only and leave the best time alone.
 */
#include "core/chronometer.h"

#include "core/achievements.h"
#include "core/input_states.h"
#include "core/play_time.h"
#include "core/save_keys.h"
#include "core/save_store.h"
#include "platform/engine/engine.h"
#include "platform/reflect/registration.h"
#include "platform/ui/text.h"

std::string S_ChronometerDisplayer::TEXT = "Current Playtime: ";

void S_Chronometer::ResetChronometer() {
  elapsedTime = 0;
  SaveCurrentTime();
}

void S_Chronometer::SaveTime() {
  SaveCurrentTime();
  // The achievement check reads bestTime, so this update has to come before it. With a best of
  // 7200 and a run of 400 s, 400 becomes the best time but is not below 360, so nothing is
  // requested.
  if (elapsedTime < bestTime) {
    bestTime = elapsedTime;
    SaveStore::Save(save_keys::kLevel1HouseBestTime, bestTime);
  }
  CheckEndAchievement();
}

void S_Chronometer::SaveCurrentTime() {
  SaveStore::Save(save_keys::kLevel1HouseCurrentTime, elapsedTime);
}

void S_Chronometer::LoadTime() {
  if (SaveStore::KeyExists(save_keys::kLevel1HouseCurrentTime)) {
    elapsedTime = LoadStoredTime(save_keys::kLevel1HouseCurrentTime, 0.0f);
  }
  if (SaveStore::KeyExists(save_keys::kLevel1HouseBestTime)) {
    // The fallback of 360 is not below kSpeedrunTime, so a failed load alone cannot request the
    // achievement.
    bestTime = LoadStoredTime(save_keys::kLevel1HouseBestTime, save_keys::kDefaultBestTime);
  }
}

void S_Chronometer::CheckEndAchievement() {
  if (!(bestTime < kSpeedrunTime)) return;
  if (AchievementUnlocker* unlocker = achievementUnlocker.Get()) {
    unlocker->UnlockAchievement("SPEEDRUN_1");
  }
}

std::string S_Chronometer::GetFormattedTime() const {
  return FormatPlayTime(elapsedTime);
}

void S_Chronometer::Start() {
  LoadTime();
  isRunning = true;
}

void S_Chronometer::Update() {
  // Time spent in another input state is not counted, even though isRunning stays true.
  if (!isRunning || S_GameState::currentState != InputStates::Gameplay) return;
  elapsedTime += static_cast<float>(GetEngine().GetTime().deltaTime);
}

void S_Chronometer::OnDestroy() {
  SaveCurrentTime();
}

void S_ChronometerDisplayer::OnEnable() {
  const S_Chronometer* watch = chrono.Get();
  platform::TextWidget* label = textlabel.Get();
  if (!watch || !label) return;
  label->text = TEXT + watch->GetFormattedTime();
}

DH_COMPONENT(S_Chronometer, platform::Component, elapsedTime, bestTime, isRunning,
             achievementUnlocker, StartChronometer, StopChronometer, ResetChronometer, SaveTime,
             SaveCurrentTime, LoadTime, CheckEndAchievement, GetFormattedTime)
DH_COMPONENT(S_ChronometerDisplayer, platform::Component, TEXT, chrono, textlabel)
DH_ATTRIBUTE(S_ChronometerDisplayer, TEXT, TranslateAttribute)
