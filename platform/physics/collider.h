#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {

class Object;
class PhysicsWorld;
class Rigidbody;
struct ColliderRecord;

// An axis-aligned box in world space.
struct Bounds {
  Vec3 min{0};
  Vec3 max{0};
  [[nodiscard]] Vec3 Center() const { return (min + max) * 0.5f; }
  [[nodiscard]] Vec3 Size() const { return max - min; }
};

// A shape that takes part in physics: ray casts, overlap tests, trigger entries and
// contacts. The shape follows its object's world transform (position, rotation and scale)
// with `center` as an offset in the object's local space. A collider exists in the physics
// world while it is enabled and its object is active; disabling either takes it out at
// once (queries stop seeing it), enabling puts it back.
//
// A collider with `isTrigger` is a volume: nothing collides with it, it reports trigger
// entries instead of contacts. The nearest enabled Rigidbody on the collider's object or
// one of its parents is its attached rigid body; that body's object is the "hit object"
// of queries and contacts.
//
// An enabled collider is built from its fields at the next query or physics step, so
// fields set right after adding it count. Transform changes are seen by the next query or
// physics step; later field changes (center, sizes, isTrigger) by the next physics step or
// PhysicsWorld::SyncTransforms. Without a PhysicsWorld service on the engine a collider
// is inert.
class Collider : public Component {
 public:
  Collider() = default;
  ~Collider() override;

  bool isTrigger = false;
  Vec3 center{0};

  // The rigid body that moves this collider, or null when it is static.
  [[nodiscard]] Rigidbody* AttachedRigidbody() const;
  // World-space bounds of the shape as the physics world last placed it; empty (all zero)
  // while the collider is not in a world.
  [[nodiscard]] Bounds GetBounds() const;
  // Whether the collider is currently part of a physics world.
  [[nodiscard]] bool InWorld() const { return record_ != nullptr; }

  // Colliders that code moves every frame (a walker's capsule) report trigger entries and
  // contacts with static colliders, as colliders of a kinematic rigid body do. Static
  // colliders do not report among themselves.
  void SetMovedByCode(bool moved);
  [[nodiscard]] bool MovedByCode() const { return movedByCode_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Shape kinds, for the physics world.
  enum class Kind { Box, Sphere, Capsule, Mesh };
  [[nodiscard]] virtual Kind GetKind() const = 0;

 protected:
  [[nodiscard]] PhysicsWorld* World() const { return world_; }

 private:
  friend class PhysicsWorld;
  friend struct ColliderRecord;
  PhysicsWorld* world_ = nullptr;
  ColliderRecord* record_ = nullptr;
  bool movedByCode_ = false;
};

// A box of `size` (local units) around `center`.
class BoxCollider final : public Collider {
 public:
  Vec3 size{1, 1, 1};
  [[nodiscard]] Kind GetKind() const override { return Kind::Box; }
};

// A sphere of `radius` around `center`; the largest axis of the object's scale scales it.
class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  [[nodiscard]] Kind GetKind() const override { return Kind::Sphere; }
};

// A capsule of total `height` (caps included) and `radius` along a local axis
// (`direction`: 0 = X, 1 = Y, 2 = Z) around `center`. A height below twice the radius
// gives a sphere.
class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  [[nodiscard]] Kind GetKind() const override { return Kind::Capsule; }
};

// A static triangle mesh in the object's local space: `indices` holds three vertex
// indices per triangle. Triangles with an index out of range or a vertex that is not a
// finite number, and a trailing incomplete
// triangle, are left out with a warning. The mesh is read when the collider enters the
// world; after changing `vertices` or `indices` call MeshChanged. A mesh collider is
// never a solid part of a moving (non-kinematic) rigid body: there it is left out of the
// simulation with a warning, and it still answers queries at its object's place.
class MeshCollider final : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<std::int32_t> indices;

  void MeshChanged();
  [[nodiscard]] std::uint64_t MeshVersion() const { return meshVersion_; }
  [[nodiscard]] Kind GetKind() const override { return Kind::Mesh; }

 private:
  std::uint64_t meshVersion_ = 0;
};

// A contact that began between two solid colliders, as seen from one side: the fields
// describe the other side. Pointers are valid during the notification.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Object* object = nullptr;        // the other body's object: its rigid body's, else its own
  Rigidbody* rigidbody = nullptr;  // the other collider's rigid body, null when static
  Vec3 point{0};                   // a contact point in world space
  Vec3 normal{0, 1, 0};            // contact normal, pointing from the other side to this one
  Vec3 relativeVelocity{0};        // velocity of this side relative to the other
};

}  // namespace platform
