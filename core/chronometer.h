#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace platform {
class TextWidget;
}
class AchievementUnlocker;

// Play time of the current run, counted while running and in the Gameplay input state,
// carried across launches under "Level_1_House_CurrentTime"; the best finished time (lower
// is better) under "Level_1_House_BestTime". Starting loads both and sets it running;
// being destroyed, and the application losing the focus or being paused, saves the current
// time (a phone's system may end a backgrounded application without destroying anything).
// Level data decides when a run is finished (SaveTime).
class S_Chronometer : public platform::Component {
 public:
  static constexpr float kSpeedrunTime = 360.0f;

  float elapsedTime = 0;
  float bestTime = 7200;
  bool isRunning = false;
  platform::Ref<AchievementUnlocker> achievementUnlocker;

  void StartChronometer() { isRunning = true; }
  void StopChronometer() { isRunning = false; }
  // Starts the current run's time again from 0 and saves it as the current time only:
  // a reset is not a finished run, so it never becomes the best time.
  void ResetChronometer();
  // The save of a finished run: the current time, and the best time when this run beat it
  // (strictly); then the end achievement check.
  void SaveTime();
  void SaveCurrentTime();
  // Reads the stored times that exist (fallbacks 0 and 360 for a failed load); absent keys
  // leave the fields as they are.
  void LoadTime();
  // Requests "SPEEDRUN_1" when the best time is below 360 s. Without an unlocker nothing
  // is requested.
  void CheckEndAchievement();
  [[nodiscard]] std::string GetFormattedTime() const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;
};

// Shows the chronometer's play time, "Current Playtime: MM:SS", each time it is enabled
// (not while it stays enabled). Without a chronometer or a label nothing is shown.
class S_ChronometerDisplayer : public platform::Component {
 public:
  static std::string TEXT;  // "Current Playtime: "

  platform::Ref<S_Chronometer> chrono;
  platform::Ref<platform::TextWidget> textlabel;

  void OnEnable() override;
};
