#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/math.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigidbody.h"

namespace platform {

// A ray-cast hit. Pointers are valid until the end of the frame (destroying is deferred);
// keep a Ref to hold on to them longer.
struct RaycastHit {
  Collider* collider = nullptr;    // the collider hit
  Object* object = nullptr;        // the hit object: the collider's rigid body's, else its own
  Rigidbody* rigidbody = nullptr;  // the collider's rigid body, null when static
  Vec3 point{0};                   // world-space hit point
  Vec3 normal{0};                  // surface normal at the hit point
  float distance = 0;              // from the ray's origin to `point`, in world units
};

// What a character move did (PhysicsWorld::MoveCharacter).
struct CharacterMove {
  Vec3 displacement{0};     // how far the capsule actually moved
  bool grounded = false;    // standing on a walkable surface after the move
  bool hitCeiling = false;  // the upward part of the move was stopped
  bool hitSides = false;    // the sideways part of the move touched something
};

// Options of a character move.
struct CharacterMoveOptions {
  float maxSlopeDegrees = 45;  // steepest surface that counts as ground
  float stepOffset = 0.3f;     // how far a grounded move follows the ground down
  bool snapToGround = false;   // follow the ground down (for a character already grounded)
};

inline constexpr float kUnlimitedDistance = std::numeric_limits<float>::infinity();

// The physics world of one engine, on Bullet. Construct it with the engine: it registers
// itself as the engine service `PhysicsWorld` and as a subsystem whose PhysicsStep advances
// the simulation, and takes in colliders and rigid bodies that are already enabled. It
// must be destroyed before the engine (or after every scene object is gone); destroying
// it detaches every collider.
//
// A physics step: colliders follow their objects (only when some transform changed since
// the last step or query), moving bodies are simulated and written back to their objects,
// then the step's new touches are delivered: OnTriggerEnter when either collider is a
// trigger, OnCollisionEnter when both are solid. Each notification reaches every enabled
// component of both colliders' objects (and of their rigid bodies' objects when those
// differ), after the step, in a fixed order (by collider creation). A touch is new when
// the two colliders did not touch at the end of the previous step. Two static colliders
// (no rigid body, not moved by code) never report to each other.
//
// Queries see the world as it is now: they bring colliders up to date with their objects
// first. Neither copied nor moved. Main thread only.
class PhysicsWorld final : public EngineSubsystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  [[nodiscard]] Engine& GetEngine() const { return *engine_; }

  // World settings.
  Vec3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;

  // The closest hit along `ray` within `maxDistance` (unlimited by default), on `layers`.
  // A ray with a zero direction, or a negative or NaN distance, hits nothing. A collider
  // whose shape contains the origin is not hit from inside.
  [[nodiscard]] std::optional<RaycastHit> Raycast(
      const Ray& ray, float maxDistance = kUnlimitedDistance,
      LayerMask layers = kDefaultRaycastLayers,
      QueryTriggers triggers = QueryTriggers::UseWorldSetting);

  // Every collider on `layers` touching or inside the sphere, each once, in creation order
  // of the colliders.
  [[nodiscard]] std::vector<Collider*> OverlapSphere(
      const Vec3& center, float radius, LayerMask layers = kDefaultRaycastLayers,
      QueryTriggers triggers = QueryTriggers::UseWorldSetting);

  // Moves a capsule collider's object by up to `motion`, stopping at and sliding along
  // solid colliders (triggers and the capsule's own object are passed through); first
  // pushes the capsule out of anything it overlaps. Without the capsule in this world the
  // object is moved by the whole motion.
  CharacterMove MoveCharacter(CapsuleCollider& capsule, const Vec3& motion,
                              const CharacterMoveOptions& options = {});

  // Brings every collider up to date with its object now (queries and steps do this on
  // their own).
  void SyncTransforms();

  // Counts, for tests and reports.
  [[nodiscard]] int ColliderCount() const;
  [[nodiscard]] int BodyCount() const;
  [[nodiscard]] std::uint64_t StepCount() const { return steps_; }

  // EngineSubsystem.
  void PhysicsStep(double dt) override;

  struct Impl;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class MeshCollider;
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void MeshChanged(MeshCollider& mesh);
  void DeliverNotifications();

  Engine* engine_;
  std::unique_ptr<Impl> impl_;
  std::uint64_t steps_ = 0;
};

}  // namespace platform
