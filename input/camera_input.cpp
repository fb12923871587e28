/*
 * Feeds the walker's camera with look values by listening to the Rotate action of a private
 * InputControls. Awake registers for game-state changes and enables the actions. The Gameplay
 * state then attaches OnMouseInput, and any other state detaches it. The handler stores the latest
 * filtered value in mouseInput, which the look getters read.
 */
#include "input/camera_input.h"

#include "core/input_states.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/input_system.h"
#include "platform/input/player_input.h"
#include "platform/reflect/registration.h"

DH_COMPONENT(CameraMouseInput_InputSystem, platform::CameraInputSource, invertHorizontalInput,
             invertVerticalInput, mouseInputMultiplier, controllerInputMultiplier, playerInput,
             mouseInput)

void CameraMouseInput_InputSystem::Awake() {
  S_GameState::onStateChanged.Add(this, &CameraMouseInput_InputSystem::OnStateChange);
  m_Input = std::make_unique<InputControls>(GetEngine().Service<platform::InputSystem>());
  m_Input->Enable();
}

void CameraMouseInput_InputSystem::OnDestroy() {
  // The player-input component may go first when everything is torn down: detach without
  // the missing-reference error, which is meant for a level that lacks one.
  Detach();
  // m_Input is null if Awake never ran. The handlers are already off at this point, so nothing
  // raised while disabling reaches this component.
  if (m_Input) m_Input->Disable();
  // Not left on the state callback: the state holder may outlive this component.
  S_GameState::onStateChanged.Remove(this, &CameraMouseInput_InputSystem::OnStateChange);
}

void CameraMouseInput_InputSystem::OnStateChange() {
  // The callback carries no state, so currentState must already hold the new value when the
  // notification is raised.
  if (S_GameState::currentState == InputStates::Gameplay) {
    Subscribe();
  } else {
    UnSubscribe();
  }
}

void CameraMouseInput_InputSystem::Subscribe() {
  if (!playerInput) {
    platform::Log::Error("PlayerInputMissing in Reference", &GetObject());
    return;
  }
  // Without the flag, a second Gameplay notification would add the same handlers again.
  if (attached_ || !m_Input) return;
  attached_ = true;
  platform::InputAction& rotate = *m_Input->Player().Rotate;
  rotate.performed.Add(this, &CameraMouseInput_InputSystem::OnMouseInput);
  rotate.canceled.Add(this, &CameraMouseInput_InputSystem::OnMouseInput);
}

void CameraMouseInput_InputSystem::UnSubscribe() {
  if (!playerInput) {
    platform::Log::Error("PlayerInputMissing in Reference", &GetObject());
    return;
  }
  Detach();
}

void CameraMouseInput_InputSystem::Detach() {
  if (attached_ && m_Input) {
    attached_ = false;
    platform::InputAction& rotate = *m_Input->Player().Rotate;
    rotate.performed.Remove(this, &CameraMouseInput_InputSystem::OnMouseInput);
    rotate.canceled.Remove(this, &CameraMouseInput_InputSystem::OnMouseInput);
  }
  // Runs even when nothing was attached. The getters read this field directly, so a leftover value
  // would keep the camera turning outside Gameplay.
  mouseInput = platform::Vec2(0);
}

void CameraMouseInput_InputSystem::OnMouseInput(const platform::CallbackContext& context) {
  if (!context.control) {
    mouseInput = platform::Vec2(0);
    return;
  }
  const platform::Vec2 value = context.ReadVector2();
  // There is no default case: a device kind not listed here would leave mouseInput at its previous
  // value.
  switch (context.control->GetDevice().Kind()) {
    case platform::DeviceKind::Gamepad:
      // The vector's length is tested, not each axis: (0.015, 0.015) has length 0.0212 and passes
      // unchanged, while (0.01, 0.01) has length 0.0141 and becomes zero.
      mouseInput = glm::length(value) > kGamepadDeadZone ? value : platform::Vec2(0);
      return;
    case platform::DeviceKind::Mouse:
    case platform::DeviceKind::Keyboard:
      mouseInput = value;
      return;
    case platform::DeviceKind::Touchscreen:
    case platform::DeviceKind::Pen:
      mouseInput = platform::Vec2(0);
      return;
  }
}
