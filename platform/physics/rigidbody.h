#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {

class PhysicsWorld;
struct BodyRecord;

// Makes its object a body of the physics world: the solid colliders on the object and its
// children (up to the next Rigidbody below) move together as one body. A kinematic body
// follows its object's transform, set by code; a moving (non-kinematic) body is simulated
// and writes its place back to its object after each physics step. The body's object is
// the "hit object" of queries and contacts on its colliders.
//
// Fields take effect at the next physics step. Without a PhysicsWorld service it is inert.
class Rigidbody final : public Component {
 public:
  ~Rigidbody() override;

  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;

  // Linear velocity in world units per second. Setting it on a kinematic body, or one not
  // in a world, only stores it.
  [[nodiscard]] Vec3 Velocity() const;
  void SetVelocity(const Vec3& velocity);
  [[nodiscard]] Vec3 AngularVelocity() const;
  void SetAngularVelocity(const Vec3& velocity);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  BodyRecord* record_ = nullptr;
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};
};

}  // namespace platform
