/*
 * Checks the small components that tie game screens to adverts, and the toast and chest bar beside
 * them. Most tests build an object, add the component, let frames pass and count the calls
 * recorded by the fake SDK. Frames advance time by 1/60 s, so 60 of them make a second. Where a
 * component reads its fields on waking, the objects are built between BeginBatch and EndBatch so
 * that the fields are set first.
 */
#include "publishing/ad_hooks.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "publishing/ad_event_utils.h"
#include "publishing/notification.h"
#include "publishing/treasure_box.h"
#include "tests/publishing/publishing_fixture.h"

namespace {

// Called with no list or with an empty one, the helper still hands the SDK a list of one element;
// a given text is passed on unchanged.
TEST(AdEventUtils, ChestRewardAlwaysPassesAtLeastOneText) {
  PublishingHarness h;
  AdEventUtils::BaoXiangReward(h.engine);
  EXPECT_EQ(h.sdk.Calls().at("ShowRewardVideo").lastArgs, std::vector<std::string>{""});
  AdEventUtils::BaoXiangReward(h.engine, {});
  EXPECT_EQ(h.sdk.Calls().at("ShowRewardVideo").lastArgs, std::vector<std::string>{""});
  AdEventUtils::BaoXiangReward(h.engine, {"x"});
  EXPECT_EQ(h.sdk.Calls().at("ShowRewardVideo").lastArgs, std::vector<std::string>{"x"});
  // Its reward message reaches nobody.
  h.Frames(130);
  // The video has reported by now, and no handler was registered for it at any id.
  EXPECT_TRUE(h.sdk.Receiver().Ids().empty());
}

// The plain engine harness registers no SDK, so the call has to end in a warning naming the
// helper.
TEST(AdEventUtils, AdvertCallsWithoutAnSdkOnlyWarn) {
  testing_support::EngineHarness h;
  AdEventUtils::ShowInterstitialAd(h.engine);
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Warning,
                             "AdEventUtils.ShowInterstitialAd: no SDK in this run"));
}

TEST(PanelEnable, EveryOpeningShowsAnInterstitial) {
  PublishingHarness h;
  platform::Object& panel = h.Make("Panel");
  panel.AddComponent<PanelEnable>();
  for (int i = 0; i < 3; ++i) {
    panel.SetActive(false);
    panel.SetActive(true);
  }
  // The panel is active when the component is added, which is the first opening; the three
  // switches off and on bring the count to 4.
  EXPECT_EQ(h.sdk.CallCount("ShowInterstitialAd"), 4);
}

TEST(GameStart, TheStartButtonShowsTheOpeningReward) {
  PublishingHarness h;
  platform::Object& start = h.Make("StartBtn");
  auto& button = start.AddComponent<platform::Button>();
  start.AddComponent<GameStart>();
  // No frame runs between the press and the checks: the button's listener calls the SDK directly.
  button.Press();
  EXPECT_TRUE(h.log.Contains("特殊要求：开始游戏激励"));
  EXPECT_EQ(h.sdk.Calls().at("ShowOpeningReward").lastArgs, std::vector<std::string>{""});
}

TEST(BackMenu, AppearingShowsAnInterstitial) {
  PublishingHarness h;
  platform::Object& back = h.Make("BackBtn");
  back.AddComponent<platform::Button>();
  back.AddComponent<BackMenu>();
  // Adding the component to an active object is enough; no frame and no press are needed.
  EXPECT_EQ(h.sdk.CallCount("ShowInterstitialAd"), 1);
}

TEST(EyeManager, ShowsItsPanelAtItsIntervalsAndHides) {
  PublishingHarness h;
  h.engine.BeginBatch();
  platform::Object& root = h.Make("Eye");
  platform::Object& panel = root.CreateChild("Panel");
  auto& eye = root.AddComponent<EyeManager>();
  // The panel and both times are set inside the batch, before the component starts its timer.
  eye.eyePanel = &panel;
  eye.firstTime = 1;
  eye.repeatTime = 2;
  h.engine.EndBatch();
  h.Frames(1);
  EXPECT_FALSE(panel.ActiveSelf());
  // With the frame already run this makes 61, just past the first time of 1 s. The panel opens and
  // one interstitial is shown.
  h.Frames(60);
  EXPECT_TRUE(panel.ActiveSelf());
  EXPECT_TRUE(h.log.Contains("RepeatEye"));
  EXPECT_TRUE(h.log.Contains("ShowEye"));
  EXPECT_EQ(h.sdk.CallCount("ShowInterstitialAd"), 1);
  eye.HideEye();
  EXPECT_FALSE(panel.ActiveSelf());
  // Another 2 s, the repeat time, bring the second interstitial. Hiding the panel does not stop
  // the timer.
  h.Frames(120);
  EXPECT_EQ(h.sdk.CallCount("ShowInterstitialAd"), 2);
  EXPECT_EQ(&root.GetScene(), &h.engine.PersistentScene());
}

TEST(GameScene, HidesTheSdkStartUpPanels) {
  PublishingHarness h;
  h.Make("Scene").AddComponent<GameScene>();
  h.Frames(1);
  EXPECT_FALSE(h.sdk.LoadingPanelShown());
  EXPECT_FALSE(h.sdk.LogCanvasShown());
}

TEST(TreasureBox, TheFirstIsKeptAndEveryOneRunsItsTimers) {
  PublishingHarness h;
  // Both boxes are fully set up before either wakes, so the first one added becomes the shared
  // instance and is moved to the persistent scene.
  h.engine.BeginBatch();
  auto& first = h.Make("Box A").AddComponent<TreasureBox>();
  auto& second = h.Make("Box B").AddComponent<TreasureBox>();
  platform::Object& panel = h.Make("Panel");
  for (TreasureBox* box : {&first, &second}) {
    box->boxEnabled = true;
    box->boxFirstTime = 1;
    box->boxRepeatTime = 1;
    box->adEnabled = true;
    box->adFirstTime = 2;
    box->adRepeatTime = 10;
  }
  first.boxPanel = &panel;
  h.engine.EndBatch();
  EXPECT_EQ(TreasureBox::Instance.Get(), &first);
  EXPECT_EQ(&first.GetObject().GetScene(), &h.engine.PersistentScene());
  EXPECT_NE(&second.GetObject().GetScene(), &h.engine.PersistentScene());
  h.Frames(1);
  EXPECT_FALSE(panel.ActiveSelf());
  h.Frames(180);  // 3 s
  // Within 3 s a box timer fires at 1, 2 and 3 s, three times for each of two boxes. The advert
  // timer fires at 2 s and next at 12 s, so it adds one call per box. The second box runs its
  // timers although it is not the instance.
  EXPECT_EQ(h.sdk.CallCount("ShowBaoXiang"), 6);
  EXPECT_EQ(h.sdk.CallCount("ShowInterstitialAd"), 2);
  first.ShowBoxHanler();
  EXPECT_TRUE(panel.ActiveSelf());
}

// A chest bar with its slider on a child object. The pointers do not own anything: the engine in
// the harness does, so the harness has to outlive this struct.
struct ChestBar {
  platform::Object* object = nullptr;
  platform::Slider* slider = nullptr;
  TreasureBoxManager* manager = nullptr;

  explicit ChestBar(PublishingHarness& h) {
    h.engine.BeginBatch();
    object = &h.Make("ChestBar");
    slider = &object->CreateChild("Slider").AddComponent<platform::Slider>();
    manager = &object->AddComponent<TreasureBoxManager>();
    manager->BoxSlider = slider;
    // Set before the batch ends, so the manager can pass it on to the slider's maximum when it
    // wakes.
    manager->MaxValue = 10;
    h.engine.EndBatch();
  }
};

TEST(TreasureBoxManager, TheChestOpensAtHalfTheBarAndHidesTheBar) {
  PublishingHarness h;
  ChestBar bar(h);
  EXPECT_EQ(bar.slider->maxValue, 10);
  // Half a second of draining must not push an empty bar below 0.
  h.Frames(30);
  EXPECT_EQ(bar.slider->Value(), 0);  // no taps: the bar stays empty
  for (int i = 0; i < 4; ++i)
    bar.manager->OnClickOpenBox();
  h.Frames(1);
  EXPECT_FALSE(bar.manager->IsFinish);
  // Four taps add 1 each, and one frame at the default speed of 2 per second takes 2/60 off. The
  // result, about 3.97, is still below half of 10.
  EXPECT_NEAR(bar.slider->Value(), 4 - 2.0f / 60, 1e-4);
  // Tops the bar up to exactly 5, the opening point. The chest has to open on the next frame even
  // though the bar drains in every frame.
  bar.manager->IncreaseSliderValue(bar.slider, 5 - bar.slider->Value());
  h.Frames(1);
  EXPECT_TRUE(bar.manager->IsFinish);
  EXPECT_FALSE(bar.object->ActiveSelf());
  EXPECT_EQ(h.sdk.CallCount("ShowRewardVideo"), 1);
  // Opened again: armed anew.
  bar.object->SetActive(true);
  // Reactivating the object resets the state straight away, before any frame runs.
  EXPECT_FALSE(bar.manager->IsFinish);
  EXPECT_EQ(bar.slider->Value(), 0);
}

TEST(TreasureBoxManager, TheBarDrainsByItsSpeed) {
  PublishingHarness h;
  ChestBar bar(h);
  bar.manager->LostSpeed = 1;
  bar.manager->OnClickOpenBox();
  bar.manager->OnClickOpenBox();
  EXPECT_EQ(bar.manager->GetCurrentSliderValue(bar.slider), 2);
  h.Frames(60);
  // Two taps give 2, and a speed of 1 per second over 60 frames leaves about 1. The bar stays
  // below half, so the chest does not open and stop the draining.
  EXPECT_NEAR(bar.slider->Value(), 1, 0.05);
}

TEST(Notification, ShowsAToastForItsSeconds) {
  PublishingHarness h;
  h.engine.BeginBatch();
  platform::Object& root = h.Make("Notification");
  platform::Object& panel = root.CreateChild("Panel");
  // The panel starts hidden, so the component has to find the image and label under an inactive
  // object.
  panel.SetActive(false);
  auto& image = panel.CreateChild("Background").AddComponent<platform::Image>();
  image.color = {0, 0, 0, 0.5f};
  auto& label = panel.CreateChild("Text").AddComponent<platform::Text>();
  auto& note = root.AddComponent<Notification>();
  h.engine.EndBatch();
  // The colour the image was built with is remembered as the default on waking, before a toast can
  // change it.
  EXPECT_EQ(note.primaryColor, (platform::Color{0, 0, 0, 0.5f}));
  note.Notify("hello", {1, 0, 0, 1}, 1);
  EXPECT_TRUE(panel.ActiveSelf());
  EXPECT_EQ(label.text, "hello");
  EXPECT_EQ(image.color, (platform::Color{1, 0, 0, 1}));
  // One frame more than the 60 that make up the toast's second.
  h.Frames(61);
  EXPECT_FALSE(panel.ActiveSelf());
  // Without a colour the toast goes back to the remembered default and not to the red of the toast
  // before it.
  note.Notify("again", 0.5f);
  EXPECT_EQ(image.color, (platform::Color{0, 0, 0, 0.5f}));
}

}  // namespace
