/*
 * Eases the weapon's local rotation each frame towards a tilt built from the movement input, or
 * back to no rotation without input.
 */
#include "world/weapon_tilt.h"

#include <algorithm>

#include "input/character_input.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/reflect/registration.h"

void S_WeaponTilt::TiltWeapon() {
  platform::Object* weapon = weaponTransform.Get();
  const CharacterKeyboardInput_InputSystem* input = InputSystem.Get();
  if (!weapon || !input) {
    if (!warned_) {
      platform::Log::Warning(weapon ? "S_WeaponTilt: InputSystem is not set"
                                    : "S_WeaponTilt: weaponTransform is not set",
                             &GetObject());
      warned_ = true;
    }
    return;
  }
  const platform::Vec3 movement = input->GetMovementInput();
  // The identity rotation, w first: the rest pose, kept as the target while the input is below the
  // threshold.
  platform::Quat target{1, 0, 0, 0};
  if (glm::dot(movement, movement) >= kNoMovement) {
    target = platform::QuatFromEuler(platform::Vec3(input->GetVerticalInput() * tiltAmount,
                                                    input->GetHorizontalInput() * tiltAmount, 0));
  }
  // At smoothSpeed 5 a frame of 0.02 s closes 0.1 of the angle; the clamp keeps frames longer than
  // 0.2 s from overshooting the target.
  const float share =
      std::clamp(smoothSpeed * static_cast<float>(GetEngine().GetTime().deltaTime), 0.0f, 1.0f);
  weapon->SetLocalRotation(glm::slerp(weapon->LocalRotation(), target, share));
}

DH_COMPONENT(S_WeaponTilt, platform::Component, weaponTransform, InputSystem, tiltAmount,
             smoothSpeed, TiltWeapon)
