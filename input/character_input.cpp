/*
 * Translates input actions into polled state (movementInput, jumpInput) and one-shot callbacks
 * (fireInput, tabsInput). Awake finds the player-input component, registers for game-state changes
 * and enables a private InputControls. Handlers are attached only once a state notification
 * reports Gameplay, and are removed through Detach on any other state or on destruction. The
 * actions themselves stay enabled in between, so attachment alone decides whether input has an
 * effect.
 */
#include "input/character_input.h"

#include "core/input_states.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/input_system.h"
#include "platform/input/player_input.h"
#include "platform/reflect/registration.h"

DH_COMPONENT(CharacterKeyboardInput_InputSystem, platform::CharacterInputSource, playerInput,
             movementInput, jumpInput, GetMovementInput)

void CharacterKeyboardInput_InputSystem::Awake() {
  // Replaces whatever was assigned before. If no such component is found, Subscribe and
  // UnSubscribe log an error and do nothing else.
  playerInput = platform::Ref<platform::PlayerInput>(GetComponent<platform::PlayerInput>());
  S_GameState::onStateChanged.Add(this, &CharacterKeyboardInput_InputSystem::OnStateChange);
  m_Input = std::make_unique<InputControls>(GetEngine().Service<platform::InputSystem>());
  m_Input->Enable();
}

void CharacterKeyboardInput_InputSystem::OnDestroy() {
  // The player-input component may go first when everything is torn down: detach without
  // the missing-reference error, which is meant for a level that lacks one.
  Detach();
  // Comes after Detach, so nothing raised while disabling can change the input values or fire a
  // callback.
  if (m_Input) m_Input->Disable();
  // The state holder may outlive this component: a handler left behind would call into
  // freed memory on the next switch.
  S_GameState::onStateChanged.Remove(this, &CharacterKeyboardInput_InputSystem::OnStateChange);
}

void CharacterKeyboardInput_InputSystem::OnStateChange() {
  if (S_GameState::currentState == InputStates::Gameplay) {
    Subscribe();
  } else {
    UnSubscribe();
  }
}

void CharacterKeyboardInput_InputSystem::Subscribe() {
  if (!playerInput) {
    platform::Log::Error("PlayerInputMissing in Reference", &GetObject());
    return;
  }
  if (attached_ || !m_Input) return;  // a repeated Gameplay notification attaches nothing more
  attached_ = true;
  InputControls::PlayerActions& p = m_Input->Player();
  // Shoot listens to performed alone because a shot is an event with no release to track. Move and
  // Jump also need canceled, otherwise their values would stay set after the key is let go. Each
  // line here needs its counterpart in Detach.
  p.Shoot->performed.Add(this, &CharacterKeyboardInput_InputSystem::OnFireInput);
  p.Move->performed.Add(this, &CharacterKeyboardInput_InputSystem::OnMovementInput);
  p.Move->canceled.Add(this, &CharacterKeyboardInput_InputSystem::OnMovementInput);
  p.Jump->performed.Add(this, &CharacterKeyboardInput_InputSystem::OnJumpInput);
  p.Jump->canceled.Add(this, &CharacterKeyboardInput_InputSystem::OnJumpInput);
  p.Info->started.Add(this, &CharacterKeyboardInput_InputSystem::OnTabsInput);
}

void CharacterKeyboardInput_InputSystem::UnSubscribe() {
  if (!playerInput) {
    platform::Log::Error("PlayerInputMissing in Reference", &GetObject());
    return;
  }
  Detach();
}

void CharacterKeyboardInput_InputSystem::Detach() {
  if (attached_ && m_Input) {
    attached_ = false;
    InputControls::PlayerActions& p = m_Input->Player();
    p.Shoot->performed.Remove(this, &CharacterKeyboardInput_InputSystem::OnFireInput);
    p.Move->performed.Remove(this, &CharacterKeyboardInput_InputSystem::OnMovementInput);
    p.Move->canceled.Remove(this, &CharacterKeyboardInput_InputSystem::OnMovementInput);
    p.Jump->performed.Remove(this, &CharacterKeyboardInput_InputSystem::OnJumpInput);
    p.Jump->canceled.Remove(this, &CharacterKeyboardInput_InputSystem::OnJumpInput);
    p.Info->started.Remove(this, &CharacterKeyboardInput_InputSystem::OnTabsInput);
  }
  // With the handlers gone, the release of a key held during the state change is never seen.
  // Clearing here stops the walker from moving or jumping on stale input.
  jumpInput = false;
  movementInput = platform::Vec2(0);
}

void CharacterKeyboardInput_InputSystem::OnMovementInput(const platform::CallbackContext& context) {
  movementInput = context.ReadVector2();
}

void CharacterKeyboardInput_InputSystem::OnJumpInput(const platform::CallbackContext& context) {
  // Runs for both performed and canceled, so the flag follows the button instead of counting
  // presses.
  jumpInput = context.ReadValueAsButton();
}

void CharacterKeyboardInput_InputSystem::OnFireInput(const platform::CallbackContext& context) {
  // The comparison is strict: a value of 1 fires, exactly 0.5 does not.
  if (context.ReadFloat() > 0.5F) fireInput.Invoke();
}

void CharacterKeyboardInput_InputSystem::OnTabsInput(const platform::CallbackContext& /*context*/) {
  tabsInput.Invoke();
}
