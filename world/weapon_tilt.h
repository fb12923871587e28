#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace platform {
class Object;
}
class CharacterKeyboardInput_InputSystem;

// Leans the first-person weapon model towards where the player walks and lets it settle back
// when the player stops: each frame the model's local rotation closes the share
// smoothSpeed x frame time (at most all) of the way to the target tilt.
class S_WeaponTilt : public platform::Component {
 public:
  // Below this squared length the movement input counts as none.
  static constexpr float kNoMovement = 9.9999994e-11f;

  platform::Ref<platform::Object> weaponTransform;
  platform::Ref<CharacterKeyboardInput_InputSystem> InputSystem;
  float tiltAmount = 3;   // degrees per unit of movement input
  float smoothSpeed = 5;  // share of the remaining angle closed per second

  // One easing step. Without a weapon or an input source there is nothing to tilt: the
  // step is skipped (a warning says so once).
  void TiltWeapon();

  void Update() override { TiltWeapon(); }

 private:
  bool warned_ = false;
};
