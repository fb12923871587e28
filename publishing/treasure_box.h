#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace platform {
class Slider;
}

// Timed offers: a chest offer (BaoXiang) after `boxFirstTime` seconds and every
// `boxRepeatTime` seconds when `boxEnabled`, and an interstitial on its own timer when
// `adEnabled`. The first instance survives scene loads; every instance runs its own timers.
class TreasureBox : public platform::Component {
 public:
  static platform::Ref<TreasureBox> Instance;

  bool boxEnabled = false;
  std::int32_t boxFirstTime = 180;
  std::int32_t boxRepeatTime = 120;
  platform::Ref<platform::Object> boxPanel;
  bool adEnabled = false;
  std::int32_t adFirstTime = 45;
  std::int32_t adRepeatTime = 45;

  void RepeatBox();
  void RepeatAd();
  void ShowBoxHanler();

  void Awake() override;
  void Start() override;
};

// The chest bar: taps fill it by `Increment`, it drains by `LostSpeed` per second, and once
// it reaches half of the slider's maximum the chest opens (a rewarded video) and the bar's
// object hides itself. Armed anew each time it is enabled.
class TreasureBoxManager : public platform::Component {
 public:
  platform::Ref<platform::Slider> BoxSlider;
  float MaxValue = 0;
  float LostSpeed = 2.0f;
  float Increment = 1.0f;
  bool IsFinish = false;

  void OnClickOpenBox();
  void CheckIsFinish();
  [[nodiscard]] float GetCurrentSliderValue(platform::Slider* slider) const;
  void IncreaseSliderValue(platform::Slider* slider, float value);

  void OnEnable() override;
  void Update() override;

 private:
  platform::Sequence Decay();
};
