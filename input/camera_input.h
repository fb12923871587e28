#pragma once

#include <memory>

#include "input/input_controls.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/kits/input_sources.h"

namespace platform {
class PlayerInput;
struct CallbackContext;
}  // namespace platform

// The walker's camera-input role: the Rotate action of its own InputControls as a
// horizontal and a vertical look value, with per-axis inversion. Mouse and keyboard look
// passes unscaled; a gamepad only beyond a dead zone of 0.02; any other device gives zero.
// Live only in the Gameplay input state (attached at most once).
class CameraMouseInput_InputSystem final : public platform::CameraInputSource {
 public:
  static constexpr float kGamepadDeadZone = 0.02F;

  bool invertHorizontalInput = false;
  bool invertVerticalInput = false;
  // Kept for the level data; the look path does not scale by them.
  float mouseInputMultiplier = 0.01F;
  float controllerInputMultiplier = 0.01F;
  platform::Ref<platform::PlayerInput> playerInput;  // set by scene data; presence check only
  platform::Vec2 mouseInput{0};
  std::unique_ptr<InputControls> m_Input;

  [[nodiscard]] float GetHorizontalLook() const override {
    return invertHorizontalInput ? -mouseInput.x : mouseInput.x;
  }
  // Without inversion, moving the mouse up (positive delta) looks up (negative value).
  [[nodiscard]] float GetVerticalLook() const override {
    return invertVerticalInput ? mouseInput.y : -mouseInput.y;
  }

  void OnStateChange();
  void Subscribe();
  void UnSubscribe();
  void OnMouseInput(const platform::CallbackContext& context);

  void Awake() override;
  void OnDestroy() override;

 private:
  void Detach();  // removes the handlers (when attached) and zeroes the values
  bool attached_ = false;
};
