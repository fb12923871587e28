/*
 * Plays short step lists and checks which steps take effect inside PlayFeedbacks and which come in
 * later frames. Steps run in order up to the first wait; the rest follow as frames pass, unless
 * StopFeedbacks ends the sequence.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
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
  // Enough frames for the 0.5 wait to run out, after which the last two steps run.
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
  // The missing target is passed over without ending the list. The stop then falls inside the
  // wait, so the last step must not run even after the wait would have ended.
  player.steps = {{"show", nullptr, 0}, {"wait", nullptr, 0.1F}, {"show", hud, 0}};
  player.PlayFeedbacks();
  player.StopFeedbacks();
  h.Frames(20);
  EXPECT_FALSE(hud.ActiveSelf());
  EXPECT_FALSE(player.IsPlaying());
}

TEST(FeedbackPlayer, SoundStepsPlayTheSourceOfTheTargetOrOfThePlayerItself) {
  testing_support::EngineHarness h;
  platform::AudioSystem audio(h.engine, "/nonexistent");
  audio.Clips().Add({"shot", std::vector<float>(44100, 0.5f)});
  auto& speaker = h.Make("Speaker").AddComponent<platform::AudioSource>();
  speaker.clip = "shot";
  platform::Object& fb = h.Make("FB");
  auto& own = fb.AddComponent<platform::AudioSource>();
  own.clip = "shot";
  auto& player = fb.AddComponent<platform::FeedbackPlayer>();
  // The last step has no target, so it uses the audio source on the player's own object.
  player.steps = {
      {"sound", speaker.GetObject(), 0}, {"wait", nullptr, 0.1F}, {"sound", nullptr, 0}};
  player.PlayFeedbacks();
  EXPECT_TRUE(speaker.IsPlaying());
  EXPECT_FALSE(own.IsPlaying());
  h.Frames(10);
  EXPECT_TRUE(own.IsPlaying());

  // A target that is gone is skipped, not replaced by the player's own source.
  own.Stop();
  platform::Object& gone = h.Make("Gone");
  player.steps = {{"sound", gone, 0}};
  // Destroyed after the step was given its target, so the step differs from one that never had a
  // target.
  h.engine.Destroy(gone);
  player.PlayFeedbacks();
  EXPECT_FALSE(own.IsPlaying());
}
