/*
 * Triggers chest and interstitial adverts on repeating timers, and runs a chest bar that the
 * player must fill against a constant drain. In the bar, the Decay sequence lowers the slider
 * every frame, taps raise it, and Update checks whether it is full enough. IsFinish links these
 * parts: setting it ends the drain and blocks a second reward, and OnEnable clears it for the next
 * round.
 */
#include "publishing/treasure_box.h"

#include "platform/engine/engine.h"
#include "platform/reflect/registration.h"
#include "platform/ui/slider.h"
#include "publishing/ad_event_utils.h"

platform::Ref<TreasureBox> TreasureBox::Instance;

void TreasureBox::Awake() {
  if (Instance) return;
  Instance = platform::Ref<TreasureBox>(this);
  platform::Object* root = &GetObject();
  // Climbs to the topmost parent, so the whole tree this component sits in is kept across scene
  // loads.
  while (root->Parent())
    root = root->Parent();
  GetEngine().DontDestroyOnLoad(*root);
}

void TreasureBox::Start() {
  if (platform::Object* panel = boxPanel.Get()) panel->SetActive(false);
  // With the default times the chest offer comes 180 seconds after Start, then at 300, 420 and so
  // on.
  if (boxEnabled) InvokeRepeating([this] { RepeatBox(); }, boxFirstTime, boxRepeatTime);
  if (adEnabled) InvokeRepeating([this] { RepeatAd(); }, adFirstTime, adRepeatTime);
}

void TreasureBox::RepeatBox() {
  AdEventUtils::BaoXiang(GetEngine());
}

void TreasureBox::RepeatAd() {
  AdEventUtils::ShowInterstitialAd(GetEngine());
}

void TreasureBox::ShowBoxHanler() {
  if (platform::Object* panel = boxPanel.Get()) panel->SetActive(true);
}

void TreasureBoxManager::OnEnable() {
  // Must be cleared before Decay starts, because its loop ends as soon as it sees the flag set.
  IsFinish = false;
  if (platform::Slider* slider = BoxSlider.Get()) {
    slider->maxValue = MaxValue;
    slider->SetValue(0);
  }
  StartSequence(Decay());
}

platform::Sequence TreasureBoxManager::Decay() {
  while (!IsFinish) {
    // Scaling by the frame time keeps the drain independent of the frame rate: at a LostSpeed of
    // 2, a frame of 0.5 seconds takes 1 off the bar.
    if (platform::Slider* slider = BoxSlider.Get())
      slider->SetValue(slider->Value() -
                       static_cast<float>(GetEngine().GetTime().deltaTime) * LostSpeed);
    co_await platform::NextFrame{};
  }
}

void TreasureBoxManager::Update() {
  CheckIsFinish();
}

void TreasureBoxManager::OnClickOpenBox() {
  IncreaseSliderValue(BoxSlider.Get(), Increment);
}

void TreasureBoxManager::CheckIsFinish() {
  platform::Slider* slider = BoxSlider.Get();
  if (!slider) return;
  // With MaxValue and the slider's maximum both 10, a value of 4 leaves 6, more than 5, and
  // returns; a value of 5 leaves exactly 5 and opens the chest.
  if (MaxValue - slider->Value() > slider->maxValue / 2) return;
  if (IsFinish) return;
  // Set ahead of the reward call, so any further check returns above and the reward is requested
  // once per round.
  IsFinish = true;
  AdEventUtils::BaoXiangReward(GetEngine());
  GetObject().SetActive(false);
}

float TreasureBoxManager::GetCurrentSliderValue(platform::Slider* slider) const {
  return slider ? slider->Value() : 0;
}

void TreasureBoxManager::IncreaseSliderValue(platform::Slider* slider, float value) {
  if (slider) slider->SetValue(slider->Value() + value);
}

DH_COMPONENT(TreasureBox, platform::Component, Instance, boxEnabled, boxFirstTime, boxRepeatTime,
             boxPanel, adEnabled, adFirstTime, adRepeatTime, RepeatBox, RepeatAd, ShowBoxHanler)
DH_COMPONENT(TreasureBoxManager, platform::Component, BoxSlider, MaxValue, LostSpeed, Increment,
             IsFinish, OnClickOpenBox, CheckIsFinish, GetCurrentSliderValue, IncreaseSliderValue)
