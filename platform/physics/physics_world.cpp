/*
 * Mirrors the scene's colliders and rigid bodies in a Bullet world. Adding a component only makes
 * a record and raises a flag; SyncTransforms does the work later: it builds pending records,
 * settles which body each collider belongs to, rebuilds or re-places what changed, and last renews
 * the bodies whose children changed. A collider becomes either a child shape in a moving body's
 * compound or a collision object of its own. Records own their Bullet objects while Bullet holds
 * bare pointers to them, so an object leaves the world before it or its shape is freed.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/physics/physics_internal.h"

namespace platform {

namespace {

// Floor for half extents and radii, so that a flat or zero size still gives a valid shape.
constexpr float kMinExtent = 1e-4f;

// Collision groups: static colliders never pair with each other.
constexpr int kMovingGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kAllGroups = btBroadphaseProxy::AllFilter;

bool SameVec(const Vec3& a, const Vec3& b) {
  return a == b;
}
// Exact on purpose: q and -q are the same rotation but compare as different, which costs one
// needless placement and nothing more.
bool SameQuat(const Quat& a, const Quat& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

Vec3 AbsScale(const Vec3& s) {
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A pose that is not finite never reaches Bullet (it would spread to everything the shape
// touches); the first refusal for a record is logged, later ones are not.
void LogBrokenPose(bool& logged, const Object& object) {
  if (logged) return;
  logged = true;
  Log::Warning(fmt::format("Physics: \"{}\" has a position or rotation that is not a finite "
                           "number; physics keeps its last sound pose",
                           object.Name()),
               &object);
}

// The world transform of a shape with `center` offset, for an object pose.
btTransform PoseTransform(const Vec3& position, const Quat& rotation, const Vec3& scale,
                          const Vec3& center) {
  // The offset is scaled first, then rotated: center (1, 0, 0) at scale 2, turned 90 degrees about
  // Y, lands at (0, 0, -2) from the position.
  return btTransform(ToBt(rotation), ToBt(position + rotation * (center * scale)));
}

}  // namespace

PhysicsWorld::Impl::Impl() {
  // Bullet then refreshes the bounds of active objects only in a step, which is why Place updates
  // the bounds of a moved collider itself.
  world.setForceUpdateAllAabbs(false);
}

// Takes a snapshot of what the shape is made from. `dims` is packed by kind: a capsule of radius
// 0.5, height 2 and direction 1 gives (0.5, 2, 1). A mesh is represented by its version number, so
// its vertices need not be compared.
ShapeKey PhysicsWorld::Impl::KeyOf(const Collider& collider) {
  ShapeKey key;
  key.kind = collider.GetKind();
  key.center = collider.center;
  key.trigger = collider.isTrigger;
  key.scale = AbsScale(collider.GetObject().LossyScale());
  switch (key.kind) {
    case Collider::Kind::Box:
      key.dims = static_cast<const BoxCollider&>(collider).size;
      break;
    case Collider::Kind::Sphere:
      key.dims = Vec3(static_cast<const SphereCollider&>(collider).radius, 0, 0);
      break;
    case Collider::Kind::Capsule: {
      const auto& c = static_cast<const CapsuleCollider&>(collider);
      key.dims = Vec3(c.radius, c.height, static_cast<float>(c.direction));
      break;
    }
    case Collider::Kind::Mesh:
      key.meshVersion = static_cast<const MeshCollider&>(collider).MeshVersion();
      break;
  }
  return key;
}

// Scale changes come with a transform change and are Place's; this compares only what the
// collider's own fields say, the cheap check each step makes of every collider.
// A collider's kind is its class: it never changes.
bool PhysicsWorld::Impl::FieldsMatch(const Collider& collider, const ShapeKey& key) {
  // Must unpack `dims` just as KeyOf packs it. A field added to one and not the other would leave
  // edits unnoticed or cause a rebuild on every full sync.
  if (collider.isTrigger != key.trigger || collider.center != key.center) return false;
  switch (key.kind) {
    case Collider::Kind::Box:
      return static_cast<const BoxCollider&>(collider).size == key.dims;
    case Collider::Kind::Sphere:
      return static_cast<const SphereCollider&>(collider).radius == key.dims.x;
    case Collider::Kind::Capsule: {
      const auto& c = static_cast<const CapsuleCollider&>(collider);
      return Vec3(c.radius, c.height, static_cast<float>(c.direction)) == key.dims;
    }
    case Collider::Kind::Mesh:
      return static_cast<const MeshCollider&>(collider).MeshVersion() == key.meshVersion;
  }
  return false;
}

// Searches the object itself, then its parents, so the nearest body wins. A Rigidbody without a
// record is passed over and the search goes on upward; Remove relies on this to hand colliders to
// a body further up.
Rigidbody* PhysicsWorld::Impl::FindAttached(const Object& object) const {
  for (const Object* o = &object; o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      auto* rb = dynamic_cast<Rigidbody*>(c.get());
      if (rb && rb->IsAlive() && rb->record_) return rb;
    }
  }
  return nullptr;
}

namespace {

// The scale is folded into the sizes here, so the Bullet shape itself stays unscaled. Meshes get
// null from this function because Build makes their shape.
std::unique_ptr<btCollisionShape> MakeConvexShape(const ShapeKey& key) {
  // Broken sizes give no shape at all: the collider stays inert.
  if (!Finite(key.dims) || !Finite(key.scale) || !Finite(key.center)) return nullptr;
  const Vec3 s = key.scale;
  switch (key.kind) {
    case Collider::Kind::Box: {
      // Size (2, 1, 0) at scale (1, 2, 1) gives half extents (1, 1, 0.0001), and the margin below
      // becomes 0.00005 instead of 0.04.
      Vec3 half = glm::max(AbsScale(key.dims) * s * 0.5f, Vec3(kMinExtent));
      auto shape = std::make_unique<btBoxShape>(ToBt(half));
      // Keep the margin inside small boxes so their extents stay exact.
      shape->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
      return shape;
    }
    case Collider::Kind::Sphere: {
      // A sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at scale (1, 3,
      // 2) gives 1.5.
      float r = std::max(std::fabs(key.dims.x) * std::max({s.x, s.y, s.z}), kMinExtent);
      return std::make_unique<btSphereShape>(r);
    }
    case Collider::Kind::Capsule: {
      int axis = static_cast<int>(key.dims.z);
      // A direction outside 0 to 2 falls back to the Y axis, which also keeps the indexing of `s`
      // in range.
      if (axis < 0 || axis > 2) axis = 1;
      float axisScale = s[axis];
      // The two axes across the capsule, wrapping round: for axis 2 they are 0 and 1. The larger
      // scale sets the radius, since the cross-section must stay round.
      float sideScale = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      float r = std::max(std::fabs(key.dims.x) * sideScale, kMinExtent);
      float h = std::fabs(key.dims.y) * axisScale;
      // Bullet measures a capsule between the centres of its caps. Radius 0.5 and height 2 leave 1
      // between them; height 0.5 leaves 0, a plain sphere of radius 0.5.
      float between = std::max(h - 2 * r, 0.0f);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, between);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, between);
      return std::make_unique<btCapsuleShape>(r, between);
    }
    case Collider::Kind::Mesh:
      break;
  }
  return nullptr;
}

}  // namespace

// The result is in world space for a standalone collider and in the body's space for a child,
// because the placed pose is stored in the one or the other.
btTransform PhysicsWorld::Impl::ShapeTransform(const ColliderRecord& record) {
  return PoseTransform(record.placedPosition, record.placedRotation, record.key.scale,
                       record.key.center);
}

// Composes local transforms from `object` up to, but not including, `body`; for the body's own
// object that is zero and identity. World poses are not used, so the result stays exactly the same
// while the body travels, and Place can tell a carried collider from one moved within its body.
void PhysicsWorld::Impl::RelativePose(const Object& object, const Object& body, Vec3& position,
                                      Quat& rotation) {
  position = Vec3(0);
  rotation = Quat(1, 0, 0, 0);
  for (const Object* o = &object; o && o != &body; o = o->Parent()) {
    position = o->LocalPosition() + o->LocalRotation() * (o->LocalScale() * position);
    rotation = o->LocalRotation() * rotation;
  }
  // The compound carries no scale, so the body's scale goes into the offset: a child at (1, 0, 0)
  // under a body of scale 2 sits at (2, 0, 0).
  position *= body.LossyScale();
}

// Expects a record that holds no Bullet objects, either new or just through Unbuild. `built` is
// set even when no shape results, so the pending pass does not try the same record again.
void PhysicsWorld::Impl::Build(ColliderRecord& record) {
  needsSync = true;
  record.built = true;
  Collider& collider = *record.collider;
  Object& object = *record.object;
  record.key = KeyOf(collider);

  if (record.key.kind == Collider::Kind::Mesh) {
    const auto& mesh = static_cast<const MeshCollider&>(collider);
    // Bullet's vertex array refers to these two buffers without copying them, so they live in the
    // record and must not change while the shape exists.
    record.meshVertices.clear();
    record.meshIndices.clear();
    for (const Vec3& v : mesh.vertices)
      record.meshVertices.push_back(ToBt(v * record.key.scale));
    const std::size_t count = mesh.vertices.size();
    std::size_t dropped = 0;
    std::size_t i = 0;
    // Writing `i + 2 <` rather than subtracting from the unsigned size keeps an empty index list
    // from wrapping round.
    for (; i + 2 < mesh.indices.size(); i += 3) {
      const std::int32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
      // A vertex may have become non-finite through the scale, so the scaled copy is tested. The
      // range checks come first and guard that lookup.
      auto bad = [&](std::int32_t x) {
        return x < 0 || static_cast<std::size_t>(x) >= count ||
               !Finite(FromBt(record.meshVertices[static_cast<std::size_t>(x)]));
      };
      if (bad(a) || bad(b) || bad(c)) {
        ++dropped;
        continue;
      }
      record.meshIndices.insert(record.meshIndices.end(), {a, b, c});
    }
    // Leftover indices count as one dropped triangle: with 8 indices the loop ends at 6 and the
    // last two form no triangle.
    if (i < mesh.indices.size()) ++dropped;
    if (dropped > 0) {
      Log::Warning(fmt::format("MeshCollider on {}: {} triangle(s) with bad indices left out",
                               object.Name(), dropped),
                   &object);
    }
    // The shape points into the mesh array, so it goes first.
    record.shape.reset();
    record.meshArray.reset();
    if (!record.meshIndices.empty()) {
      // The vertex stride is the whole btVector3, which steps over its unused fourth component.
      record.meshArray = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(record.meshIndices.size() / 3), record.meshIndices.data(),
          static_cast<int>(3 * sizeof(int)), static_cast<int>(record.meshVertices.size()),
          &record.meshVertices[0][0], static_cast<int>(sizeof(btVector3)));
      auto shape = std::make_unique<btBvhTriangleMeshShape>(record.meshArray.get(), true);
      shape->setMargin(0);
      record.shape = std::move(shape);
    }
  } else {
    record.shape = MakeConvexShape(record.key);
  }

  // Where it goes: a solid child of a moving body, else a collision object of its own.
  record.rigidbody = FindAttached(object);
  BodyRecord* body = record.rigidbody ? record.rigidbody->record_ : nullptr;
  // Triggers, and colliders of kinematic bodies, do not join the compound. Reattach repeats this
  // choice and has to be kept in step with it.
  const bool solidOnMovingBody = body && !body->kinematic && !record.key.trigger;
  if (solidOnMovingBody && record.key.kind == Collider::Kind::Mesh) {
    Log::Warning(fmt::format("MeshCollider on {} cannot move with a non-kinematic Rigidbody; "
                             "it stays out of the simulation",
                             object.Name()),
                 &object);
  }
  record.isStatic = !record.rigidbody && !collider.MovedByCode();
  // Place ignores the record until its transform changes after this epoch.
  record.placedEpoch = Object::TransformEpoch();
  if (solidOnMovingBody && record.shape && record.key.kind != Collider::Kind::Mesh) {
    RelativePose(object, *body->object, record.placedPosition, record.placedRotation);
    record.body = body;
    // The shape enters the compound when RebuildBody next runs. The list holds bare pointers, so
    // Unbuild must take the record out before it is freed.
    body->children.push_back(&record);
    body->childrenChanged = true;
    return;
  }
  record.placedPosition = object.Position();
  record.placedRotation = object.Rotation();
  // A broken transform must not reach Bullet's tree: such a collider waits at the origin.
  if (!Finite(record.placedPosition) || !Finite(record.placedRotation)) {
    LogBrokenPose(record.brokenPoseLogged, object);
    record.placedPosition = Vec3(0);
    record.placedRotation = Quat(1, 0, 0, 0);
  }
  if (!record.shape) return;  // an empty mesh: nothing to collide with

  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(record.shape.get());
  obj->setWorldTransform(ShapeTransform(record));
  // The pointer and the index go together: Find reads the index to know which record type the
  // pointer leads to.
  obj->setUserPointer(&record);
  obj->setUserIndex(kColliderRecord);
  int flags = obj->getCollisionFlags();
  // Contacts are still found and reported for a trigger, but nothing is pushed by them.
  if (record.key.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (record.isStatic) {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    // Static objects are never stepped: their bounds are updated when they move.
    obj->setActivationState(ISLAND_SLEEPING);
  } else {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Keeps the object active, so its bounds follow it in each step and it does not go to sleep
    // under a body resting on it.
    obj->setActivationState(DISABLE_DEACTIVATION);
  }
  obj->setCollisionFlags(flags);
  if (record.isStatic) ++staticObjects;
  // All bits are set in kAllGroups, so the exclusive or clears just the static bit. Bullet pairs
  // two objects only when each one's mask accepts the other's group.
  world.addCollisionObject(obj.get(), record.isStatic ? kStaticGroup : kMovingGroup,
                           record.isStatic ? (kAllGroups ^ kStaticGroup) : kAllGroups);
  record.standalone = std::move(obj);
}

// Saves the velocities in the component first, from where RebuildBody restores them, so a body
// keeps its motion through a change of shape. The body goes before the compound it points at. The
// list of children is left as it is.
void PhysicsWorld::Impl::DropBody(BodyRecord& rec) {
  if (rec.body) {
    rec.rigidbody->velocity_ = FromBt(rec.body->getLinearVelocity());
    rec.rigidbody->angularVelocity_ = FromBt(rec.body->getAngularVelocity());
    if (rec.body->isInWorld()) world.removeRigidBody(rec.body.get());
    rec.body.reset();
  }
  rec.compound.reset();
}

void PhysicsWorld::Impl::Unbuild(ColliderRecord& record) {
  needsSync = true;
  if (record.standalone) {
    // Has to read `isStatic` before Build decides it anew, or the count would drift.
    if (record.isStatic) --staticObjects;
    world.removeCollisionObject(record.standalone.get());
    record.standalone.reset();
  }
  if (record.body) {
    auto& kids = record.body->children;
    kids.erase(std::remove(kids.begin(), kids.end(), &record), kids.end());
    // The remaining children still need a body, and this flag makes the next sync build one from
    // them.
    record.body->childrenChanged = true;
    // The compound points at this shape: the body leaves until it is rebuilt.
    DropBody(*record.body);
    record.body = nullptr;
    record.childIndex = -1;
  }
  record.shape.reset();
  record.meshArray.reset();
  record.rigidbody = nullptr;
}

// Touch pairs are keyed by `id`. As it stays the same, a collider rebuilt while in contact does
// not count as a new touch in the next step.
void PhysicsWorld::Impl::Rebuild(ColliderRecord& record) {
  const std::uint64_t id = record.id;
  Unbuild(record);
  Build(record);
  record.id = id;
}

// Tests run from cheap to dear: the epoch, then the scale, then the pose.
void PhysicsWorld::Impl::Place(ColliderRecord& record) {
  if (!record.built) return;
  const Object& object = *record.object;
  if (!object.TransformChangedSince(record.placedEpoch)) return;  // where it was placed
  record.placedEpoch = Object::TransformEpoch();
  if (AbsScale(object.LossyScale()) != record.key.scale) {
    Rebuild(record);  // a new scale needs a new shape
    return;
  }
  Vec3 position;
  Quat rotation;
  if (record.body) {
    RelativePose(object, *record.body->object, position, rotation);
  } else {
    position = object.Position();
    rotation = object.Rotation();
  }
  // The usual way out for a child carried along by its body: the world pose changed, the relative
  // one did not.
  if (SameVec(position, record.placedPosition) && SameQuat(rotation, record.placedRotation)) {
    return;
  }
  if (!Finite(position) || !Finite(rotation)) {  // stays where it was
    LogBrokenPose(record.brokenPoseLogged, object);
    return;
  }
  record.placedPosition = position;
  record.placedRotation = rotation;
  if (record.standalone) {
    record.standalone->setWorldTransform(ShapeTransform(record));
    // A step does not refresh the bounds of sleeping static objects, so without this the collider
    // would still be found at its old place.
    world.updateSingleAabb(record.standalone.get());
  } else if (record.body) {
    record.body->childrenChanged = true;  // moved within its body
    needsSync = true;
  }
}

// A kinematic body, or one without children, ends up with no Bullet body, so each use of
// `rec.body` elsewhere tests for null first.
void PhysicsWorld::Impl::RebuildBody(BodyRecord& rec) {
  rec.childrenChanged = false;
  DropBody(rec);
  if (rec.kinematic || rec.children.empty()) return;

  const Vec3 bodyPosition = rec.object->Position();
  const Quat bodyRotation = rec.object->Rotation();
  const btTransform bodyTransform(ToBt(bodyRotation), ToBt(bodyPosition));
  rec.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(rec.children.size()));
  for (std::size_t i = 0; i < rec.children.size(); ++i) {
    ColliderRecord& child = *rec.children[i];
    // Children are added in list order, so the child index Bullet reports in a contact is also the
    // index into `children` that Find uses.
    child.childIndex = static_cast<int>(i);
    rec.compound->addChildShape(ShapeTransform(child), child.shape.get());
  }
  // Bullet treats zero mass as static, so a mass of 0 is raised to 0.0001 to keep the body moving.
  const float mass = std::max(rec.rigidbody->mass, 1e-4f);
  btVector3 inertia(0, 0, 0);
  rec.compound->calculateLocalInertia(mass, inertia);
  // No motion state is given: PhysicsStep reads the pose from the body itself.
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, rec.compound.get(), inertia);
  info.m_startWorldTransform = bodyTransform;
  rec.body = std::make_unique<btRigidBody>(info);
  rec.body->setUserPointer(&rec);
  rec.body->setUserIndex(kBodyRecord);
  rec.body->setActivationState(DISABLE_DEACTIVATION);
  // Without this flag the world would put its own gravity on the body when it is added, overriding
  // `useGravity`.
  rec.body->setFlags(rec.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  world.addRigidBody(rec.body.get(), kMovingGroup, kAllGroups);
  rec.mass = -1;  // parameters are applied by the sync
  rec.body->setLinearVelocity(ToBt(rec.rigidbody->velocity_));
  rec.body->setAngularVelocity(ToBt(rec.rigidbody->angularVelocity_));
  // Recording the pose as already written keeps the next sync from taking it for a move made by
  // code.
  rec.writtenPosition = bodyPosition;
  rec.writtenRotation = bodyRotation;
  rec.lastTransform = bodyTransform;
}

// Works out afresh what Build would choose for each built record and rebuilds those that differ.
// When a body turns kinematic, for example, its solid children still have `body` set though
// `wantChild` is now false, so they become standalone.
void PhysicsWorld::Impl::Reattach() {
  attachmentsDirty = false;
  for (std::size_t i = 0; i < records.size(); ++i) {
    ColliderRecord& record = *records[i];
    if (!record.built) continue;
    Rigidbody* attached = FindAttached(*record.object);
    BodyRecord* body = attached ? attached->record_ : nullptr;
    const bool wantChild = body && !body->kinematic && !record.key.trigger &&
                           record.key.kind != Collider::Kind::Mesh && record.shape;
    const bool wantStatic = !attached && !record.collider->MovedByCode();
    if (attached != record.rigidbody || wantChild != (record.body != nullptr) ||
        wantStatic != record.isStatic || (wantChild && record.body != body)) {
      Rebuild(record);
    }
  }
}

// The order matters: builds come first because later passes skip unbuilt records, and bodies come
// last because the earlier passes mark which of them need rebuilding. With `full` false, edits to
// collider fields and kinematic flags are not looked for.
void PhysicsWorld::Impl::SyncTransforms(bool full) {
  if (pendingBuilds) {
    // Built here rather than when enabled, so that fields set right after adding a
    // collider are what it is built from.
    pendingBuilds = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (!records[i]->built) Build(*records[i]);
    }
  }
  if (full) {
    for (auto& body : bodies) {
      if (body->rigidbody->isKinematic != body->kinematic) {
        body->kinematic = body->rigidbody->isKinematic;
        attachmentsDirty = true;
      }
    }
  }
  if (attachmentsDirty) Reattach();
  const std::uint64_t epoch = Object::TransformEpoch();
  const bool moved = epoch != syncedEpoch;
  if (moved || full) {
    syncedEpoch = epoch;
    // One pass: a collider whose fields changed is built afresh where its object is; one
    // whose object (or an ancestor) moved is placed again; the others cost a comparison.
    for (std::size_t i = 0; i < records.size(); ++i) {
      ColliderRecord& record = *records[i];
      if (!record.built) continue;
      // Rebuild already reads the current pose, so a rebuilt record needs no Place.
      if (full && !FieldsMatch(*record.collider, record.key)) {
        Rebuild(record);
      } else if (moved) {
        Place(record);
      }
    }
    for (auto& rec : bodies) {
      if (!rec->body) continue;
      const Vec3 p = rec->object->Position();
      const Quat q = rec->object->Rotation();
      // Compared with what the object returned after the last write, not with Bullet's pose, so
      // rounding in the conversion does not look like a move by code.
      const bool moved = !SameVec(p, rec->writtenPosition) || !SameQuat(q, rec->writtenRotation);
      if (moved && !(Finite(p) && Finite(q))) LogBrokenPose(rec->brokenPoseLogged, *rec->object);
      if (moved && Finite(p) && Finite(q)) {
        // Code moved the body's object: the body jumps there, keeping its velocity.
        rec->lastTransform = btTransform(ToBt(q), ToBt(p));
        rec->body->setWorldTransform(rec->lastTransform);
        rec->writtenPosition = p;
        rec->writtenRotation = q;
        world.updateSingleAabb(rec->body.get());
      }
    }
  }
  // Runs even when nothing moved, since a child list, a body parameter or the world's gravity may
  // have changed alone.
  for (auto& rec : bodies) {
    if (rec->childrenChanged) RebuildBody(*rec);
    if (!rec->body) continue;
    const Rigidbody& rb = *rec->rigidbody;
    const Vec3 g = FromBt(world.getGravity());
    if (rec->mass != rb.mass || rec->drag != rb.drag || rec->angularDrag != rb.angularDrag ||
        rec->useGravity != rb.useGravity || rec->freezeRotation != rb.freezeRotation ||
        rec->gravity != g) {
      rec->mass = rb.mass;
      rec->drag = rb.drag;
      rec->angularDrag = rb.angularDrag;
      rec->useGravity = rb.useGravity;
      rec->freezeRotation = rb.freezeRotation;
      rec->gravity = g;
      const float mass = std::max(rb.mass, 1e-4f);
      btVector3 inertia(0, 0, 0);
      rec->compound->calculateLocalInertia(mass, inertia);
      rec->body->setMassProps(mass, inertia);
      rec->body->updateInertiaTensor();
      // Bullet takes damping as a fraction from 0 to 1, so a drag of 3 acts as 1.
      rec->body->setDamping(std::clamp(rb.drag, 0.0f, 1.0f),
                            std::clamp(rb.angularDrag, 0.0f, 1.0f));
      rec->body->setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
      // Set per body because world gravity is switched off for it in RebuildBody.
      rec->body->setGravity(rb.useGravity ? world.getGravity() : btVector3(0, 0, 0));
    }
  }
  // Cleared last, because Build, Unbuild and Place raise it on the way.
  needsSync = false;
}

// `childIndex` matters for compounds only; a standalone object has one record whatever the index.
// An unknown object or an index out of range gives null, which callers must expect.
ColliderRecord* PhysicsWorld::Impl::Find(const btCollisionObject* object, int childIndex) const {
  if (!object) return nullptr;
  if (object->getUserIndex() == kColliderRecord) {
    return static_cast<ColliderRecord*>(object->getUserPointer());
  }
  if (object->getUserIndex() == kBodyRecord) {
    auto* body = static_cast<BodyRecord*>(object->getUserPointer());
    if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < body->children.size()) {
      return body->children[static_cast<std::size_t>(childIndex)];
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(&engine), impl_(std::make_unique<Impl>()) {
  impl_->world.setGravity(ToBt(gravity));
  engine.SetService<PhysicsWorld>(this);
  engine.AddSubsystem(this);
  // Take in what is already enabled.
  for (Rigidbody* rb : engine.FindComponents<Rigidbody>()) {
    if (rb->IsActiveAndEnabled()) Add(*rb);
  }
  for (Collider* c : engine.FindComponents<Collider>()) {
    if (c->IsActiveAndEnabled()) Add(*c);
  }
}

PhysicsWorld::~PhysicsWorld() {
  // Colliders go before bodies: Unbuild follows `record.body`, so the body records must still
  // exist.
  for (auto& record : impl_->records) {
    impl_->Unbuild(*record);
    record->collider->world_ = nullptr;
    record->collider->record_ = nullptr;
  }
  for (auto& body : impl_->bodies) {
    impl_->DropBody(*body);
    body->rigidbody->world_ = nullptr;
    body->rigidbody->record_ = nullptr;
  }
  impl_->records.clear();
  impl_->bodies.clear();
  engine_->RemoveSubsystem(this);
  // Another world may have taken over the service since; its registration is left alone.
  if (engine_->Service<PhysicsWorld>() == this) engine_->SetService<PhysicsWorld>(nullptr);
}

// Adding twice does nothing. Records are held by unique_ptr, so their addresses stay valid for the
// component and for Bullet when the vector grows.
void PhysicsWorld::Add(Collider& collider) {
  if (collider.record_) return;
  auto record = std::make_unique<ColliderRecord>();
  record->collider = &collider;
  record->object = &collider.GetObject();
  record->id = impl_->nextId++;
  record->serial = collider.CreationSerial();
  record->index = impl_->records.size();
  collider.world_ = this;
  collider.record_ = record.get();
  impl_->records.push_back(std::move(record));
  impl_->pendingBuilds = true;
  impl_->needsSync = true;
}

void PhysicsWorld::Remove(Collider& collider) {
  ColliderRecord* record = collider.record_;
  collider.world_ = nullptr;
  collider.record_ = nullptr;
  if (!record) return;
  impl_->Unbuild(*record);
  auto& records = impl_->records;
  const std::size_t index = record->index;
  // The last record fills the gap: removing index 1 of 5 moves record 4 to slot 1. The order of
  // `records` therefore means nothing, and touches are sorted by `serial` instead.
  if (index + 1 != records.size()) {
    records[index] = std::move(records.back());
    records[index]->index = index;
  }
  records.pop_back();
}

void PhysicsWorld::Add(Rigidbody& rb) {
  if (rb.record_) return;
  auto record = std::make_unique<BodyRecord>();
  record->rigidbody = &rb;
  record->object = &rb.GetObject();
  record->kinematic = rb.isKinematic;
  record->index = impl_->bodies.size();
  rb.world_ = this;
  rb.record_ = record.get();
  impl_->bodies.push_back(std::move(record));
  // Colliders already under this object are found by the next Reattach, and their joining is what
  // brings about the Bullet body.
  impl_->attachmentsDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& rb) {
  BodyRecord* record = rb.record_;
  rb.world_ = nullptr;
  if (!record) return;
  impl_->DropBody(*record);
  // Its colliders become static (or join a body further up) right away.
  rb.record_ = nullptr;
  // `record_` is already null here, so FindAttached no longer finds this body. The body record
  // itself must outlive the loop, because Unbuild edits its list of children.
  for (std::size_t i = 0; i < impl_->records.size(); ++i) {
    if (impl_->records[i]->rigidbody == &rb) impl_->Rebuild(*impl_->records[i]);
  }
  auto& bodies = impl_->bodies;
  const std::size_t index = record->index;
  if (index + 1 != bodies.size()) {
    bodies[index] = std::move(bodies.back());
    bodies[index]->index = index;
  }
  bodies.pop_back();
}

// Rebuilds at once instead of waiting for a sync; a mesh that is not in the world has no record
// and is left alone.
void PhysicsWorld::MeshChanged(MeshCollider& mesh) {
  if (ColliderRecord* record = mesh.record_) impl_->Rebuild(*record);
}

int PhysicsWorld::ColliderCount() const {
  return static_cast<int>(impl_->records.size());
}
int PhysicsWorld::BodyCount() const {
  return static_cast<int>(impl_->bodies.size());
}

void PhysicsWorld::SyncTransforms() {
  // Gravity goes in first, since the sync compares each body's stored gravity with the world's.
  impl_->world.setGravity(ToBt(gravity));
  impl_->SyncTransforms(true);
}

}  // namespace platform
