#include <gtest/gtest.h>

#include "platform/kits/feedback_player.h"
#include "tests/support/harness.h"

TEST(FeedbackPlayer, RunsStepsUpToTheFirstWaitAtOnceAndTheRestLater) {
  testing_support::EngineHarness h;
  platform::Object& panel = h.Make("Panel");
  platform::Object& hud = h.Make("Hud");
  hud.SetActive(false);
  auto& player = h.Make("FB").AddComponent<platform::FeedbackPlayer>();
  int events = 0;
  player.OnFeedbackEvent.AddListener(&events, [&] { ++events; });
  player.steps = {
      {"hide", panel, 0}, {"wait", nullptr, 0.5F}, {"show", hud, 0}, {"event", nullptr, 0}};
  player.PlayFeedbacks();
  EXPECT_FALSE(panel.ActiveSelf());
  EXPECT_FALSE(hud.ActiveSelf());
  EXPECT_TRUE(player.IsPlaying());
  h.Frames(40);
  EXPECT_TRUE(hud.ActiveSelf());
  EXPECT_EQ(events, 1);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.PlayCount(), 1);
}

TEST(FeedbackPlayer, StopEndsTheSequenceAndMissingTargetsAreSkipped) {
  testing_support::EngineHarness h;
  platform::Object& hud = h.Make("Hud");
  hud.SetActive(false);
  auto& player = h.Make("FB").AddComponent<platform::FeedbackPlayer>();
  player.steps = {{"show", nullptr, 0}, {"wait", nullptr, 0.1F}, {"show", hud, 0}};
  player.PlayFeedbacks();
  player.StopFeedbacks();
  h.Frames(20);
  EXPECT_FALSE(hud.ActiveSelf());
  EXPECT_FALSE(player.IsPlaying());
}
