#pragma once

// Bullet-side records of the physics world. Private to platform/physics.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/physics/physics_world.h"

namespace platform {

inline btVector3 ToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

// The shape parameters a record was built from; a change rebuilds the shape.
struct ShapeKey {
  Collider::Kind kind = Collider::Kind::Box;
  Vec3 center{0};
  Vec3 dims{0};  // box size; sphere (radius, 0, 0); capsule (radius, height, direction)
  Vec3 scale{1};
  bool trigger = false;
  std::uint64_t meshVersion = 0;
  bool operator==(const ShapeKey&) const = default;
};

// What the collision objects' user index says their user pointer is.
enum RecordType : int { kColliderRecord = 1, kBodyRecord = 2 };

struct BodyRecord;

struct ColliderRecord {
  Collider* collider = nullptr;
  Object* object = nullptr;
  std::uint64_t id = 0;      // stays the same across rebuilds of one registration
  std::uint64_t serial = 0;  // the collider's creation serial: the engine's order
  ShapeKey key;
  std::unique_ptr<btCollisionShape> shape;
  // Mesh storage referenced by a triangle-mesh shape.
  std::vector<btVector3> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;

  Rigidbody* rigidbody = nullptr;  // attached body, null when static
  BodyRecord* body = nullptr;      // the moving body holding this as a compound child
  int childIndex = -1;
  std::unique_ptr<btCollisionObject> standalone;  // when not a compound child
  bool isStatic = false;                          // no rigid body, not moved by code

  // Object pose applied last: world position and rotation for a collision object of its
  // own; for a compound child, the pose relative to its body's object.
  Vec3 placedPosition{0};
  Quat placedRotation{1, 0, 0, 0};
  // Object::TransformEpoch() when the pose was last taken: while the object has not moved
  // since, placing it again is skipped.
  std::uint64_t placedEpoch = 0;
  std::size_t index = 0;          // position in Impl::records
  bool built = false;             // built at the first sync after it was added
  bool brokenPoseLogged = false;  // a non-finite pose was refused and said so
};

struct BodyRecord {
  Rigidbody* rigidbody = nullptr;
  Object* object = nullptr;
  bool kinematic = false;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;  // only for a moving body with at least one child
  std::vector<ColliderRecord*> children;
  bool childrenChanged = false;
  // What the body last wrote to its object, to tell code moves apart.
  Vec3 writtenPosition{0};
  Quat writtenRotation{1, 0, 0, 0};
  // The body's own transform when it last wrote, to skip writing when it did not move.
  btTransform lastTransform = btTransform::getIdentity();
  // Parameters last applied.
  float mass = 0, drag = 0, angularDrag = 0;
  bool useGravity = true, freezeRotation = false;
  Vec3 gravity{0};
  std::size_t index = 0;
  bool brokenPoseLogged = false;
};

// A touch of two colliders found after a step.
struct ColliderTouch {
  std::uint64_t low, high;  // record ids
  Ref<Collider> a, b;       // a has the lower creation serial
  std::uint64_t serialA, serialB;
  bool trigger;
  Vec3 point;
  Vec3 normalOnB;  // from b towards a
  Vec3 velocityA, velocityB;
};

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

  std::vector<std::unique_ptr<ColliderRecord>> records;
  std::vector<std::unique_ptr<BodyRecord>> bodies;
  std::uint64_t nextId = 1;
  std::uint64_t syncedEpoch = 0;
  bool attachmentsDirty = false;  // rigid bodies came or went: colliders may change hands
  bool needsSync = false;         // records changed since the last sync
  bool pendingBuilds = false;     // records added since the last sync
  int staticObjects = 0;          // static collision objects in `world`

  // Touching pairs at the end of the last step, as (lower id, higher id), sorted.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> touching;
  // Buffers of the notification pass, reused by every step. Handlers run while `listeners`
  // is walked; none of them can start another step.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> touchingNext;
  std::vector<ColliderTouch> touches;
  std::vector<const ColliderTouch*> began;
  std::vector<Ref<Component>> listeners;

  Impl();

  // Records.
  ColliderRecord* Find(const btCollisionObject* object, int childIndex) const;
  void Build(ColliderRecord& record);    // shape and placement from the collider
  void Unbuild(ColliderRecord& record);  // out of Bullet, shape freed
  void Place(ColliderRecord& record);    // standalone object follows its collider's object
  void RebuildBody(BodyRecord& body);
  void DropBody(BodyRecord& body);       // out of Bullet until rebuilt, keeping its velocity
  void Rebuild(ColliderRecord& record);  // Unbuild + Build, keeping the id
  void SyncTransforms(bool full);
  // Brings the world up to date for a query when anything changed since the last sync.
  void SyncForQuery() {
    if (Object::TransformEpoch() != syncedEpoch || needsSync || attachmentsDirty) {
      SyncTransforms(false);
    }
  }
  void Reattach();
  [[nodiscard]] Rigidbody* FindAttached(const Object& object) const;
  [[nodiscard]] static ShapeKey KeyOf(const Collider& collider);
  // Whether the collider's own fields (not its object's scale) still give `key`.
  [[nodiscard]] static bool FieldsMatch(const Collider& collider, const ShapeKey& key);
  // Whether anything in Bullet's world can move: a rigid body or a collider that is not
  // static. Without one no pair can touch and a step has nothing to simulate.
  [[nodiscard]] bool AnythingMoves() const {
    return world.getNumCollisionObjects() > staticObjects;
  }
  // The shape's transform: in world space for a collision object of its own, in its body's
  // space for a compound child.
  [[nodiscard]] static btTransform ShapeTransform(const ColliderRecord& record);
  // The pose of `object` relative to `body` (an ancestor or the object itself).
  static void RelativePose(const Object& object, const Object& body, Vec3& position,
                           Quat& rotation);
};

// Whether a record passes a query's layer and trigger filter.
inline bool PassesQuery(const ColliderRecord& record, LayerMask layers, bool hitTriggers) {
  if (record.key.trigger && !hitTriggers) return false;
  return layers.Contains(record.object->Layer());
}

}  // namespace platform
