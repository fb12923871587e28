#include <gtest/gtest.h>

#include "core/game_flow.h"
#include "core/input_states.h"
#include "platform/input/input_system.h"
#include "platform/kits/feedback_player.h"
#include "tests/core/input_flow_fixture.h"

namespace {

// The level's flow objects: the controls manager on the player, a game manager, a pause
// component and the state holder, each feedback a player of its own.
struct GameFlowTest : ::testing::Test, input_flow_test::InputFlow {
  Gamemanager* manager = nullptr;
  S_EscPause* pause = nullptr;
  platform::FeedbackPlayer* startFeedback = nullptr;
  platform::FeedbackPlayer* pauseFeedback = nullptr;
  platform::FeedbackPlayer* resumeFeedback = nullptr;
  platform::Object* overlay = nullptr;

  void SetUp() override {
    h.engine.BeginBatch();
    player->AddComponent<S_ControlsManager>();
    startFeedback = &h.Make("FB_Start").AddComponent<platform::FeedbackPlayer>();
    pauseFeedback = &h.Make("FB_Pause").AddComponent<platform::FeedbackPlayer>();
    resumeFeedback = &h.Make("FB_Resume").AddComponent<platform::FeedbackPlayer>();
    overlay = &h.Make("ControlsOverlay");
    overlay->SetActive(false);
    manager = &h.Make("GameManager").AddComponent<Gamemanager>();
    manager->playerInput = playerInput;
    manager->FB_StartGame = startFeedback;
    pause = &h.Make("Pause").AddComponent<S_EscPause>();
    pause->playerInput = playerInput;
    pause->FB_OnPause = pauseFeedback;
    pause->FB_OnResume = resumeFeedback;
    pause->ControlsOverlay = overlay;
    // Created after the game manager, so the manager's switch to Gameplay comes first and
    // the controls manager never takes the Tutorial map (as in the level's data).
    h.Make("GameState").AddComponent<S_GameState>();
    h.engine.EndBatch();
    h.Frames(1);  // Start: the manager switches to Gameplay
  }
};

}  // namespace

TEST_F(GameFlowTest, StartingTheLevelSwitchesToGameplayBeforeAnySkip) {
  EXPECT_EQ(S_GameState::currentState, InputStates::Gameplay);
  EXPECT_TRUE(MapEnabled("Gameplay"));
  EXPECT_TRUE(MapEnabled("Tutorial"));  // the player input's own map stays live
  EXPECT_EQ(startFeedback->PlayCount(), 0);
}

TEST_F(GameFlowTest, EscapeSkipIsIgnoredAndALaterSkipPlaysTheStartOnce) {
  // Escape is bound to Pause as well: resume at once so only the skip matters here.
  Tap("<Keyboard>/escape");
  EXPECT_EQ(h.log.Count("ESC key ignored for StartGame."), 1);
  EXPECT_EQ(startFeedback->PlayCount(), 0);
  Tap("<Keyboard>/space");
  EXPECT_EQ(startFeedback->PlayCount(), 1);
  Tap("<Keyboard>/space");
  Tap("<Keyboard>/escape");
  EXPECT_EQ(startFeedback->PlayCount(), 1);
  EXPECT_EQ(h.log.Count("ESC key ignored for StartGame."), 1);  // no longer listening
}

TEST_F(GameFlowTest, SwitchToGameplayStateRaisesTheStartEventAndUiStateSwitches) {
  int raised = 0;
  manager->OnStartGameEvent.AddListener(&raised, [&] { ++raised; });
  manager->SwitchToUIState();
  EXPECT_EQ(S_GameState::currentState, InputStates::UI);
  manager->SwitchToGameplayState();
  EXPECT_EQ(S_GameState::currentState, InputStates::Gameplay);
  EXPECT_EQ(raised, 1);
}

TEST_F(GameFlowTest, EscapePausesAndEscapeAgainResumes) {
  Tap("<Keyboard>/escape");
  EXPECT_TRUE(pause->isPaused);
  EXPECT_EQ(S_GameState::currentState, InputStates::Pause);
  EXPECT_TRUE(MapEnabled("Pause"));
  EXPECT_FALSE(MapEnabled("Gameplay"));
  EXPECT_EQ(pauseFeedback->PlayCount(), 1);
  Tap("<Keyboard>/escape");
  EXPECT_FALSE(pause->isPaused);
  EXPECT_EQ(S_GameState::currentState, InputStates::Gameplay);
  EXPECT_EQ(resumeFeedback->PlayCount(), 1);
  Tap("<Keyboard>/escape");  // and the cycle goes on
  EXPECT_TRUE(pause->isPaused);
  EXPECT_EQ(pauseFeedback->PlayCount(), 2);
}

TEST_F(GameFlowTest, PausingTwicePausesOnce) {
  int switches = 0;
  S_GameState::onStateChanged.Add(&switches, [&] { ++switches; });
  pause->Pause();
  pause->Pause();
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(pauseFeedback->PlayCount(), 1);
  pause->Resume();
  pause->Resume();
  EXPECT_EQ(switches, 2);
  EXPECT_EQ(resumeFeedback->PlayCount(), 1);
}

TEST_F(GameFlowTest, TheControlsOverlayBlocksResumeUntilHidden) {
  pause->Pause();
  overlay->SetActive(true);
  Tap("<Keyboard>/escape");
  EXPECT_TRUE(pause->isPaused);
  overlay->SetActive(false);
  Tap("<Keyboard>/escape");
  EXPECT_FALSE(pause->isPaused);
}

TEST_F(GameFlowTest, ADestroyedPauseComponentLeavesNoHandlerBehind) {
  pause->Pause();  // the resume action now holds two handlers of this component
  h.engine.Destroy(pause->GetObject());
  h.Frames(1);
  Tap("<Keyboard>/escape");  // would call into the destroyed component
  EXPECT_EQ(Asset().FindAction("ResumeGame")->performed.Count(), 0);
  EXPECT_EQ(Asset().FindAction("Pause")->performed.Count(), 0);
  EXPECT_EQ(input.deviceChange.Count(), 0);
}

TEST_F(GameFlowTest, DisablingThePauseComponentStopsItListening) {
  pause->SetEnabled(false);
  Tap("<Keyboard>/escape");
  EXPECT_FALSE(pause->isPaused);
  pause->SetEnabled(true);
  Tap("<Keyboard>/escape");
  EXPECT_TRUE(pause->isPaused);
}

TEST_F(GameFlowTest, DeviceChangesReachThePauseComponentHarmlessly) {
  EXPECT_EQ(input.deviceChange.Count(), 1);
  input.QueueConnect(platform::DeviceKind::Gamepad, true);
  h.Frames(1);
  EXPECT_FALSE(pause->isPaused);
}

TEST_F(GameFlowTest, TheGamepadStartButtonPausesToo) {
  input.QueueConnect(platform::DeviceKind::Gamepad, true);
  Tap("<Gamepad>/start");
  EXPECT_TRUE(pause->isPaused);
}
