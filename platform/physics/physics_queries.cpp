// Ray casts and overlap queries of the physics world.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/object.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

namespace platform {

namespace {

// The point where a ray leaves `box`, as a distance from the origin; negative when the ray
// misses the box.
float ExitDistance(const btVector3& origin, const btVector3& dir, const btVector3& lo,
                   const btVector3& hi) {
  // Clips the ray against one pair of box faces per axis. Starting at 0 rather than minus infinity
  // rejects a box wholly behind the origin. From x = -5 along +x, a box from -1 to 1 gives 4 and
  // 6, and 6 is returned.
  float tNear = 0;
  float tFar = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    const float o = origin[axis], d = dir[axis];
    // Parallel to these faces the division below is unusable; the ray stays between them for its
    // whole length or misses.
    if (std::fabs(d) < 1e-12f) {
      if (o < lo[axis] || o > hi[axis]) return -1;
      continue;
    }
    float t0 = (lo[axis] - o) / d, t1 = (hi[axis] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    tNear = std::max(tNear, t0);
    tFar = std::min(tFar, t1);
    if (tNear > tFar) return -1;
  }
  return tFar;
}

// Whether a world point lies inside a collider's convex shape (rays from inside do not hit).
bool ContainsPoint(const ColliderRecord& record, const btTransform& shapeWorld,
                   const btVector3& point) {
  // The tests run in the shape's own space and are strict, so a point exactly on the surface
  // counts as outside.
  const btVector3 local = shapeWorld.invXform(point);
  const btCollisionShape* shape = record.shape.get();
  switch (record.key.kind) {
    case Collider::Kind::Box: {
      const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      return std::fabs(local.x()) < half.x() && std::fabs(local.y()) < half.y() &&
             std::fabs(local.z()) < half.z();
    }
    case Collider::Kind::Sphere: {
      const float r = static_cast<const btSphereShape*>(shape)->getRadius();
      return local.length2() < r * r;
    }
    case Collider::Kind::Capsule: {
      const auto* capsule = static_cast<const btCapsuleShape*>(shape);
      const int axis = capsule->getUpAxis();
      const float half = capsule->getHalfHeight();
      const float r = capsule->getRadius();
      btVector3 q = local;
      // Clamping the axis coordinate gives the nearest point on the capsule's inner segment. With
      // half 0.5 and radius 0.5, a point at 0.9 on the axis is 0.4 from the segment's end, so it
      // is inside.
      q[axis] = std::max(-half, std::min(half, local[axis]));
      return (local - q).length2() < r * r;
    }
    case Collider::Kind::Mesh:
      // A mesh is treated as a surface without an inside, so a ray can hit it from any starting
      // point.
      return false;
  }
  return false;
}

// Keeps the nearest accepted hit of a ray. Returning the unchanged m_closestHitFraction rejects a
// candidate without shortening the ray, so colliders behind it can still be found.
struct RayCallback final : btCollisionWorld::RayResultCallback {
  const PhysicsWorld::Impl* impl;
  LayerMask layers;
  bool hitTriggers;
  btVector3 origin;
  ColliderRecord* record = nullptr;
  btVector3 normal;

  RayCallback(const PhysicsWorld::Impl* i, LayerMask l, bool t, const btVector3& o)
      : impl(i), layers(l), hitTriggers(t), origin(o) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj->getUserIndex() != kColliderRecord) return true;  // a body: its children decide
    return PassesQuery(*static_cast<const ColliderRecord*>(obj->getUserPointer()), layers,
                       hitTriggers);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    const btCollisionObject* obj = r.m_collisionObject;
    btTransform shapeWorld = obj->getWorldTransform();
    ColliderRecord* rec;
    if (obj->getUserIndex() == kColliderRecord) {
      rec = static_cast<ColliderRecord*>(obj->getUserPointer());
    } else {
      // For a compound shape Bullet passes the child's index in m_triangleIndex.
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      rec = impl->Find(obj, child);
      if (!rec || !PassesQuery(*rec, layers, hitTriggers)) return m_closestHitFraction;
      // The containment test needs the child's own world transform, not that of the whole body.
      shapeWorld = shapeWorld * rec->body->compound->getChildTransform(rec->childIndex);
    }
    // Tested before any state changes, so a collider around the origin neither becomes the result
    // nor hides what lies beyond it.
    if (ContainsPoint(*rec, shapeWorld, origin)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = obj;
    record = rec;
    normal = normalInWorld ? r.m_hitNormalLocal
                           : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

// Collects the colliders touching a probe. A collider is added once per accepted contact point, so
// `found` can hold duplicates, which the caller removes.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld::Impl* impl;
  const btCollisionObject* self;
  LayerMask layers;
  bool hitTriggers;
  std::vector<ColliderRecord*> found;

  OverlapCallback(const PhysicsWorld::Impl* i, const btCollisionObject* s, LayerMask l, bool t)
      : impl(i), self(s), layers(l), hitTriggers(t) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // A body is let through whole because its children can differ in layer and trigger flag; each
    // is filtered when its contact arrives.
    if (obj->getUserIndex() != kColliderRecord) return obj->getUserIndex() == kBodyRecord;
    return PassesQuery(*static_cast<const ColliderRecord*>(obj->getUserPointer()), layers,
                       hitTriggers);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                           const btCollisionObjectWrapper* b, int, int indexB) override {
    // Bullet also reports points that are near but still apart; beyond this small tolerance they
    // are not an overlap.
    if (cp.getDistance() > 1e-4f) return 0;
    // The probe can be on either side of the pair, and the child index must come from the same
    // side as the other object.
    const bool selfIsA = a->getCollisionObject() == self;
    const btCollisionObject* other = selfIsA ? b->getCollisionObject() : a->getCollisionObject();
    ColliderRecord* rec = impl->Find(other, selfIsA ? indexB : indexA);
    if (rec && PassesQuery(*rec, layers, hitTriggers)) found.push_back(rec);
    return 0;
  }
};

bool HitsTriggers(QueryTriggers triggers, bool worldSetting) {
  switch (triggers) {
    case QueryTriggers::Ignore:
      return false;
    case QueryTriggers::Collide:
      return true;
    case QueryTriggers::UseWorldSetting:
      break;
  }
  return worldSetting;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, LayerMask layers,
                                                QueryTriggers triggers) {
  if (!(maxDistance > 0)) return std::nullopt;  // also NaN
  const float length = glm::length(ray.direction);
  // Written as a negation so that NaN fails too. A zero or infinite length could not be
  // normalized.
  if (!(length > 1e-12f) || !std::isfinite(length)) return std::nullopt;
  // Must come before the broadphase bounds are read, or an unlimited ray could be measured against
  // outdated poses.
  impl_->SyncForQuery();
  const btVector3 origin = ToBt(ray.origin);
  const btVector3 dir = ToBt(ray.direction / length);
  float reach = maxDistance;
  if (!std::isfinite(reach)) {
    // Unlimited: up to where the ray leaves everything there is.
    btVector3 lo, hi;
    impl_->broadphase.getBroadphaseAabb(lo, hi);
    const float exit = ExitDistance(origin, dir, lo, hi);
    if (exit < 0) return std::nullopt;
    // The extra unit keeps a surface lying on the far face of the bounds from falling at the very
    // end of the ray. An exit at 6 gives a reach of 7.
    reach = exit + 1.0f;
  }
  RayCallback callback(impl_.get(), layers, HitsTriggers(triggers, queriesHitTriggers), origin);
  impl_->world.rayTest(origin, origin + dir * reach, callback);
  if (!callback.record) return std::nullopt;
  ColliderRecord& rec = *callback.record;
  RaycastHit hit;
  hit.collider = rec.collider;
  hit.rigidbody = rec.rigidbody;
  // For a collider with a rigid body the body's object is reported, which may be a parent of the
  // collider's own object.
  hit.object = rec.rigidbody ? &rec.rigidbody->GetObject() : rec.object;
  // The fraction is relative to the cast length, and `dir` has unit length: 0.25 of a reach of 40
  // is a distance of 10.
  hit.distance = callback.m_closestHitFraction * reach;
  hit.point = ray.origin + FromBt(dir) * hit.distance;
  hit.normal = FromBt(callback.normal.normalized());
  return hit;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius,
                                                   LayerMask layers, QueryTriggers triggers) {
  std::vector<Collider*> out;
  // Negative and NaN radii give an empty result. Zero is accepted and raised to a tiny sphere
  // below, making it a point test.
  if (!(radius >= 0) || !std::isfinite(radius)) return out;
  if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) return out;
  impl_->SyncForQuery();
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The probe is a local object that is never added to the world, so it needs no removal
  // afterwards.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback callback(impl_.get(), &probe, layers, HitsTriggers(triggers, queriesHitTriggers));
  impl_->world.contactTest(&probe, callback);
  auto& found = callback.found;
  // Sorting by creation serial gives a repeatable order and also puts duplicates side by side,
  // which std::unique needs because it only drops equal neighbours.
  std::sort(found.begin(), found.end(),
            [](const ColliderRecord* a, const ColliderRecord* b) { return a->serial < b->serial; });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  out.reserve(found.size());
  for (ColliderRecord* rec : found)
    out.push_back(rec->collider);
  return out;
}

}  // namespace platform
