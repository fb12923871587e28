/*
 * Checks how a state change reaches the action maps. SwitchActionMap stores the state and notifies
 * the listeners; the controls manager, one of them, disables the map it enabled before and enables
 * the one for the new state. State, listeners, player input and current map are all static, so
 * several tests check what remains when a holder or a manager is destroyed.
 */
#include <gtest/gtest.h>

#include "core/input_states.h"
#include "tests/core/input_flow_fixture.h"

using Lines = std::vector<std::string>;

namespace {

struct InputStatesTest : ::testing::Test, input_flow_test::InputFlow {
  S_ControlsManager* manager = nullptr;
  S_GameState* holder = nullptr;

  // Wakes both objects but runs no frame, so the holder has not started yet. A test that needs its
  // announcement runs a frame itself; the others switch states directly.
  void MakeManagerAndHolder() {
    h.engine.BeginBatch();
    manager = &player->AddComponent<S_ControlsManager>();
    holder = &h.Make("GameState").AddComponent<S_GameState>();
    h.engine.EndBatch();
  }
};

}  // namespace

TEST_F(InputStatesTest, StartsInTutorialAndTheHolderAnnouncesItOnStart) {
  EXPECT_EQ(S_GameState::currentState, InputStates::Tutorial);
  MakeManagerAndHolder();
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Info, "SS:Player"));
  EXPECT_EQ(S_ControlsManager::playerInput.Get(), playerInput);
  h.Frames(1);  // the holder starts: the manager applies Tutorial
  EXPECT_TRUE(h.log.Contains("Switched to action map: Tutorial"));
  EXPECT_EQ(S_ControlsManager::currentActionMap.Get(), Asset().FindActionMap("Tutorial"));
}

TEST_F(InputStatesTest, SwitchingDisablesTheManagersMapAndEnablesTheNewStatesMap) {
  MakeManagerAndHolder();
  // Makes Gameplay the manager's current map, so the next switch has something to disable.
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  h.log.Clear();
  S_GameState::SwitchActionMap(InputStates::Pause);
  EXPECT_FALSE(MapEnabled("Gameplay"));
  EXPECT_TRUE(MapEnabled("Pause"));
  // The listener runs before the state is logged.
  EXPECT_EQ(h.log.Lines(), (Lines{"Switched to action map: Pause", "Pause"}));
}

TEST_F(InputStatesTest, MapsTheManagerDidNotEnableAreLeftAlone) {
  MakeManagerAndHolder();
  ASSERT_TRUE(MapEnabled("Tutorial"));  // the player-input component's default map
  // Tutorial was enabled by the player input, not by the manager, so the manager does not turn it
  // off. Gameplay was the manager's own and goes when UI comes.
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  S_GameState::SwitchActionMap(InputStates::UI);
  EXPECT_TRUE(MapEnabled("Tutorial"));
  EXPECT_TRUE(MapEnabled("UI"));
  EXPECT_FALSE(MapEnabled("Gameplay"));
}

TEST_F(InputStatesTest, LoadingKeepsTheLiveMapAndRepeatedSwitchesNotifyAgain) {
  MakeManagerAndHolder();
  int calls = 0;
  S_GameState::onStateChanged.Add(&calls, [&] { ++calls; });
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  // Switching to the state that is already current still notifies, so listeners must cope with
  // repeats.
  EXPECT_EQ(calls, 2);
  h.log.Clear();
  S_GameState::SwitchActionMap(InputStates::Loading);
  EXPECT_TRUE(MapEnabled("Gameplay"));
  // Loading applies the current map again, so the first line names Gameplay while the state is
  // logged as Loading.
  EXPECT_EQ(h.log.Lines(), (Lines{"Switched to action map: Gameplay", "Loading"}));
  S_GameState::SwitchActionMap(static_cast<InputStates>(42));  // outside the table: the same
  EXPECT_TRUE(MapEnabled("Gameplay"));
}

TEST_F(InputStatesTest, AStateWithoutAMapWarnsAndLeavesNoStateMapLive) {
  MakeManagerAndHolder();
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  h.log.Clear();
  // The old map is disabled even though no new one is found, and the current map becomes null.
  S_GameState::SwitchActionMap(InputStates::Credits);
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Warning, "Action map not found"));
  EXPECT_FALSE(MapEnabled("Gameplay"));
  EXPECT_EQ(S_ControlsManager::currentActionMap.Get(), nullptr);
  S_GameState::SwitchActionMap(InputStates::Loading);  // nothing to keep live
  // One warning for Credits and one for Loading, which falls back on the current map and finds
  // none.
  EXPECT_EQ(h.log.Count("Action map not found"), 2);
}

TEST_F(InputStatesTest, ASecondManagerAppliesTooButKeepsTheFirstPlayerInput) {
  MakeManagerAndHolder();
  platform::Object& other = h.Make("Other");
  h.engine.BeginBatch();
  other.AddComponent<platform::PlayerInput>().SetActions(
      platform::InputActionAsset::FromJson(kAsset, &input).asset);
  other.AddComponent<S_ControlsManager>();
  h.engine.EndBatch();
  EXPECT_EQ(S_ControlsManager::playerInput.Get(), playerInput);
  h.log.Clear();
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  // Both managers listen and each logs its own switch, while the shared player input stays that of
  // the first.
  EXPECT_EQ(h.log.Count("Switched to action map: Gameplay"), 2);
  EXPECT_TRUE(MapEnabled("Gameplay"));
}

TEST_F(InputStatesTest, DestroyingTheHolderResetsTheStateAndDropsListeners) {
  MakeManagerAndHolder();
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  h.engine.Destroy(holder->GetObject());
  h.Frames(1);
  EXPECT_EQ(S_GameState::currentState, InputStates::Tutorial);
  int later = 0;
  // Added after the holder is gone, which shows that the event still works and only the earlier
  // listeners were dropped.
  S_GameState::onStateChanged.Add(&later, [&] { ++later; });
  h.log.Clear();
  S_GameState::SwitchActionMap(InputStates::UI);
  EXPECT_EQ(later, 1);
  EXPECT_FALSE(h.log.Contains("Switched to action map: UI"));  // the manager was dropped
}

TEST_F(InputStatesTest, DestroyingTheManagerClearsItsSharedData) {
  MakeManagerAndHolder();
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  // Destroys the component alone; the player object and its input component stay, so the cleared
  // pointers are the manager's doing.
  h.engine.Destroy(*manager);
  h.Frames(1);
  EXPECT_EQ(S_ControlsManager::playerInput.Get(), nullptr);
  EXPECT_EQ(S_ControlsManager::currentActionMap.Get(), nullptr);
  EXPECT_EQ(S_GameState::onStateChanged.Count(), 0);
}

TEST_F(InputStatesTest, WithoutAPlayerInputTheManagerWarnsAndDoesNothing) {
  platform::Object& lone = h.Make("Lone");
  h.engine.BeginBatch();
  lone.AddComponent<S_ControlsManager>();
  h.engine.EndBatch();
  h.log.Clear();
  S_GameState::SwitchActionMap(InputStates::Gameplay);
  // The manager's warning comes first and the state line second, since listeners run before the
  // state is logged.
  ASSERT_EQ(h.log.Entries().size(), 2U);
  EXPECT_EQ(h.log.Entries()[0].level, platform::LogLevel::Warning);
  EXPECT_FALSE(MapEnabled("Gameplay"));
}

TEST_F(InputStatesTest, SetStateGameplaySwitchesToGameplay) {
  // Static and called without any manager in the scene, so it changes the state alone.
  S_ControlsManager::SetStateGameplay();
  EXPECT_EQ(S_GameState::currentState, InputStates::Gameplay);
  EXPECT_EQ(InputStateName(InputStates::TitleScreen), "TitleScreen");
  // A value without a name is written as its number.
  EXPECT_EQ(InputStateName(static_cast<InputStates>(11)), "11");
}
