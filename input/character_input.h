#pragma once

#include <memory>

#include "input/input_controls.h"
#include "platform/engine/math.h"
#include "platform/engine/multicast.h"
#include "platform/engine/ref.h"
#include "platform/kits/input_sources.h"

namespace platform {
class PlayerInput;
struct CallbackContext;
}  // namespace platform

// Turns the movement, jump, fire and info actions of its own InputControls into what the
// game reads: a movement vector and a jump flag (the walker's character-input role, and
// the weapon tilt), and the fireInput and tabsInput callbacks. Live only in the Gameplay
// input state: entering it attaches the handlers (at most once), any other state detaches
// them and zeroes the values.
class CharacterKeyboardInput_InputSystem final : public platform::CharacterInputSource {
 public:
  platform::Ref<platform::PlayerInput> playerInput;  // presence check only
  platform::Vec2 movementInput{0};
  bool jumpInput = false;
  platform::Multicast<> fireInput;  // once per fire press (value above 0.5)
  platform::Multicast<> tabsInput;  // once per info press, when it goes down
  std::unique_ptr<InputControls> m_Input;

  [[nodiscard]] float GetHorizontalInput() const override { return movementInput.x; }
  [[nodiscard]] float GetVerticalInput() const override { return movementInput.y; }
  [[nodiscard]] bool GetJumpInput() const override { return jumpInput; }
  [[nodiscard]] platform::Vec3 GetMovementInput() const {
    return platform::Vec3(movementInput.x, movementInput.y, 0);
  }

  void OnStateChange();
  void Subscribe();
  void UnSubscribe();
  void OnMovementInput(const platform::CallbackContext& context);
  void OnJumpInput(const platform::CallbackContext& context);
  void OnFireInput(const platform::CallbackContext& context);
  void OnTabsInput(const platform::CallbackContext& context);

  void Awake() override;
  void OnDestroy() override;

 private:
  void Detach();  // removes the handlers (when attached) and zeroes the values
  bool attached_ = false;
};
