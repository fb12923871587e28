/*
 * Gives input tests a working path from a key to the action maps: Tap queues values, the next
 * frame delivers them, and actions in enabled maps respond. The state it shares with the game code
 * is static, so it is reset both before and after each test.
 */
#pragma once

#include <memory>
#include <string>
#include <tuple>

#include "core/input_states.h"
#include "platform/input/input_system.h"
#include "platform/input/player_input.h"
#include "tests/support/harness.h"

namespace input_flow_test {

// An engine with an input system, a player object holding a player-input component over a
// small asset with the maps the game switches, and the process-wide input state reset.
struct InputFlow {
  testing_support::EngineHarness h;
  // Takes the engine's address, so it has to be declared after `h`; it is also destroyed before
  // it.
  platform::InputSystem input{&h.engine};
  platform::Object* player = nullptr;
  platform::PlayerInput* playerInput = nullptr;

  // Escape is bound in Gameplay, Tutorial and Pause, so its effect depends on which of them are
  // enabled. There is no map for Credits, which a test relies on.
  static constexpr const char* kAsset = R"({"name": "Test", "maps": [
      {"name": "UI", "id": "m-ui", "actions": [
        {"name": "Submit", "id": "a-submit", "type": "Button", "bindings": [{"id": "b-submit", "path": "<Keyboard>/enter"}]}]},
      {"name": "Gameplay", "id": "m-game", "actions": [
        {"name": "Pause", "id": "a-pause", "type": "Button", "bindings": [
          {"id": "b-pause", "path": "<Keyboard>/escape"}, {"id": "b-pause-pad", "path": "<Gamepad>/start"}]},
        {"name": "Move", "id": "a-move", "type": "Value", "expectedControlType": "Vector2",
         "bindings": [{"id": "b-move", "path": "<Gamepad>/leftStick"}]}]},
      {"name": "Tutorial", "id": "m-tut", "actions": [
        {"name": "Skip", "id": "a-skip", "type": "Button", "bindings": [
          {"id": "b-skip-space", "path": "<Keyboard>/space"}, {"id": "b-skip-esc", "path": "<Keyboard>/escape"}]}]},
      {"name": "Pause", "id": "m-pause", "actions": [
        {"name": "ResumeGame", "id": "a-resume", "type": "Button", "bindings": [{"id": "b-resume", "path": "<Keyboard>/escape"}]}]}]})";

  InputFlow() {
    Reset();
    player = &h.Make("Player");
    // The batch delays waking until the default map and the actions are set.
    h.engine.BeginBatch();
    playerInput = &player->AddComponent<platform::PlayerInput>();
    playerInput->defaultActionMap = "Tutorial";
    playerInput->SetActions(platform::InputActionAsset::FromJson(kAsset, &input).asset);
    h.engine.EndBatch();
  }

  // Adds components to the player object as the scene loader does: woken together.
  template <class... T>
  std::tuple<T&...> Add(platform::Object& object) {
    h.engine.BeginBatch();
    std::tuple<T&...> added{object.AddComponent<T>()...};
    h.engine.EndBatch();
    return added;
  }
  ~InputFlow() { Reset(); }

  static void Reset() {
    S_GameState::currentState = InputStates::Tutorial;
    S_GameState::onStateChanged.Clear();
    S_ControlsManager::playerInput.Reset();
    S_ControlsManager::currentActionMap.Reset();
  }

  platform::InputActionAsset& Asset() { return *playerInput->Actions(); }
  // The lookup is dereferenced unchecked, so `name` must be UI, Gameplay, Tutorial or Pause.
  bool MapEnabled(const char* name) { return Asset().FindActionMap(name)->Enabled(); }

  // Presses and releases a key within one frame.
  void Tap(const std::string& path) {
    // An x of 1 presses and 0 releases; both are queued before the frame runs, so no key stays
    // held.
    input.QueueValue(path, platform::Vec2(1, 0));
    input.QueueValue(path, platform::Vec2(0, 0));
    h.Frames(1);
  }
};

}  // namespace input_flow_test
