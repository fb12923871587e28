#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/multicast.h"
#include "platform/engine/ref.h"

namespace platform {
class InputActionMap;
class PlayerInput;
}  // namespace platform

// The global input state: which action map of the player's input is live, whether the
// desktop adapters deliver input and whether play time runs.
enum class InputStates : std::int32_t {
  None = 0,
  UI = 1,
  Gameplay = 2,
  Cutscene = 3,
  Dialogue = 4,
  Tutorial = 5,
  SubMenu = 6,
  Loading = 7,
  Credits = 8,
  TitleScreen = 9,
  Pause = 10,
};

// "Gameplay", "Pause"...; the number as text for a value outside the enumeration.
std::string InputStateName(InputStates state);

// Holds the global input state. All of its data is process-wide: the component only
// announces the state when the level starts and resets it when destroyed.
class S_GameState final : public platform::Component {
 public:
  static InputStates currentState;  // Tutorial at program start
  // Raised after every switch, with the new state already current.
  static platform::Multicast<> onStateChanged;

  // The one way to change the state. Always notifies, also when the state does not change,
  // then logs the state's name.
  static void SwitchActionMap(InputStates newState);

  // Announces the current state once to everything that subscribed while the level was
  // being created.
  void Start() override;
  // Back to Tutorial; every listener is dropped.
  void OnDestroy() override;
};

// Enables the action map named after the input state in the player-input component's
// asset, disabling the one it enabled before. Maps enabled by anything else (the
// player-input component's default map) are left alone. Its data is process-wide.
class S_ControlsManager final : public platform::Component {
 public:
  static platform::Ref<platform::PlayerInput> playerInput;
  static platform::Ref<platform::InputActionMap> currentActionMap;

  static void SetStateGameplay();
  void OnInputStateChanged();

  // Logs "SS:" and its object's name, takes the player-input component on its own object
  // when none is set yet (the first manager wins) and subscribes.
  void Awake() override;
  void OnDestroy() override;
};
