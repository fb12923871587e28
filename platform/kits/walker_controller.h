#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/multicast.h"
#include "platform/engine/ref.h"
#include "platform/kits/input_sources.h"

namespace platform {

class CapsuleCollider;

// The movement kit's first-person walker. Each frame it turns the view from its
// camera-input source (yaw on its own object, pitch on `cameraTransform`), walks its
// object on the ground plane from its character-input source at `walkSpeed`, applies
// gravity, jumps when the jump input is held while grounded, and moves its capsule
// through the physics world (a CapsuleCollider on its object, added when missing, which
// is marked as moved by code so it enters trigger volumes).
//
// At Start, when the preference store holds "DISCORD_Activated" as an int other than 0,
// `walkSpeed` is multiplied by 1.5 (once per controller).
class WalkerController final : public Component {
 public:
  Ref<CharacterInputSource> characterInput;
  Ref<CameraInputSource> cameraInput;
  Ref<Object> cameraTransform;  // pitched by vertical look; default: the first child with a Camera
  float walkSpeed = 5.0f;       // world units per second
  float cameraSpeed = 0.2f;     // degrees per unit of look input
  float gravity = 20.0f;        // downward acceleration, world units per second squared
  float jumpSpeed = 6.0f;       // upward speed of a jump
  float pitchLimit = 85.0f;     // degrees up and down from level

  // Raised by a jump and by a trampoline start, with the controller's last velocity.
  Multicast<const Vec3&> onJump;

  // Launch upwards: the vertical speed becomes `speed`, the controller counts as not
  // grounded until it lands again, and onJump is raised with the last velocity.
  void TrampolineStart(float speed);

  // Moves the player to `position` at once (vertical speed cleared, not grounded until the
  // next move finds ground).
  void Teleport(const Vec3& position);
  // Turns the view (yaw and pitch) so that the camera looks at `point`.
  void LookAt(const Vec3& point);

  [[nodiscard]] bool IsGrounded() const { return grounded_; }
  [[nodiscard]] Vec3 LastVelocity() const { return lastVelocity_; }
  [[nodiscard]] float VerticalSpeed() const { return verticalSpeed_; }
  [[nodiscard]] float Yaw() const { return yaw_; }
  [[nodiscard]] float Pitch() const { return pitch_; }
  [[nodiscard]] CapsuleCollider* Capsule() const;

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void ApplyView();
  Object* ViewObject() const;

  Ref<CapsuleCollider> capsule_;
  float yaw_ = 0;
  float pitch_ = 0;
  float verticalSpeed_ = 0;
  bool grounded_ = false;
  bool launched_ = false;  // trampoline start since the last move: no ground snap
  Vec3 lastVelocity_{0};
};

}  // namespace platform
