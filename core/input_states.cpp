/*
 * Carries a state switch through to the player's action maps. SwitchActionMap stores the state and
 * raises onStateChanged; S_ControlsManager, subscribed since Awake, then reads currentState and
 * enables the map of the same name. Because the subscription is made in Awake, the announcement
 * from S_GameState::Start reaches it too.
 */
#include "core/input_states.h"

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/input/actions.h"
#include "platform/input/player_input.h"
#include "platform/reflect/enum_names.h"
#include "platform/reflect/registration.h"

// These names also serve as action map names through InputStateName, so renaming a state changes
// which map is looked up.
DH_ENUM(InputStates, None, UI, Gameplay, Cutscene, Dialogue, Tutorial, SubMenu, Loading, Credits,
        TitleScreen, Pause)
DH_COMPONENT(S_GameState, platform::Component, currentState, SwitchActionMap)
DH_COMPONENT(S_ControlsManager, platform::Component, SetStateGameplay, OnInputStateChanged)

InputStates S_GameState::currentState = InputStates::Tutorial;
platform::Multicast<> S_GameState::onStateChanged;

platform::Ref<platform::PlayerInput> S_ControlsManager::playerInput;
platform::Ref<platform::InputActionMap> S_ControlsManager::currentActionMap;

std::string InputStateName(InputStates state) {
  return platform::EnumName(state);
}

void S_GameState::SwitchActionMap(InputStates newState) {
  // Stored before the notification, because listeners get no argument and read currentState
  // themselves.
  currentState = newState;
  onStateChanged.Invoke();
  platform::Log::Info(InputStateName(newState));
}

void S_GameState::Start() {
  onStateChanged.Invoke();
}

void S_GameState::OnDestroy() {
  // Static data outlives the component; without this reset the next level would begin with the old
  // state and old listeners.
  currentState = InputStates::Tutorial;
  onStateChanged.Clear();
}

void S_ControlsManager::SetStateGameplay() {
  S_GameState::SwitchActionMap(InputStates::Gameplay);
}

void S_ControlsManager::Awake() {
  platform::Log::Info("SS:" + GetObject().Name(), &GetObject());
  if (!playerInput)
    playerInput = platform::Ref<platform::PlayerInput>(GetComponent<platform::PlayerInput>());
  S_GameState::onStateChanged.Add(this, &S_ControlsManager::OnInputStateChanged);
}

void S_ControlsManager::OnDestroy() {
  S_GameState::onStateChanged.Remove(this, &S_ControlsManager::OnInputStateChanged);
  // Emptied so that the next manager's Awake takes a player-input component again.
  playerInput.Reset();
  currentActionMap.Reset();
}

void S_ControlsManager::OnInputStateChanged() {
  platform::PlayerInput* input = playerInput.Get();
  platform::InputActionAsset* asset = input ? input->Actions() : nullptr;
  if (!asset) {
    platform::Log::Warning(
        "S_ControlsManager: no player-input component with an action asset; "
        "input state not applied",
        &GetObject());
    return;
  }
  if (platform::InputActionMap* live = currentActionMap.Get()) live->Disable();
  const InputStates state = S_GameState::currentState;
  const auto value = static_cast<std::int32_t>(state);
  // Loading, or a value outside the enumeration, keeps currentActionMap, so the map just disabled
  // is enabled again below: going from Gameplay to Loading leaves the Gameplay map live.
  if (state != InputStates::Loading && value >= 0 && value <= 10) {
    currentActionMap =
        platform::Ref<platform::InputActionMap>(asset->FindActionMap(InputStateName(state)));
  }
  platform::InputActionMap* map = currentActionMap.Get();
  // Reached with null when the asset has no map of that name; the previous map stays disabled.
  if (!map) {
    platform::Log::Warning("Action map not found");
    return;
  }
  map->Enable();
  platform::Log::Info("Switched to action map: " + map->Name());
}
