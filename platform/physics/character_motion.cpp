// Collide-and-slide movement of a capsule, for the walker controller.

#include <algorithm>
#include <cmath>

#include "platform/engine/object.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

namespace platform {

namespace {

// Gap kept between the capsule and what it touches, so that the next sweep starts clear.
constexpr float kSkin = 0.005f;
constexpr int kSlideIterations = 4;
constexpr int kDepenetrationIterations = 4;

bool IsSelfOrBelow(const Object* object, const Object* self) {
  for (const Object* o = object; o; o = o->Parent()) {
    if (o == self) return true;
  }
  return false;
}

// Whether a collision object can block the character.
bool Blocks(const btCollisionObject* obj, const Object* self) {
  if (obj->getUserIndex() == kColliderRecord) {
    const auto* rec = static_cast<const ColliderRecord*>(obj->getUserPointer());
    return !rec->key.trigger && !IsSelfOrBelow(rec->object, self);
  }
  if (obj->getUserIndex() == kBodyRecord) {
    return !IsSelfOrBelow(static_cast<const BodyRecord*>(obj->getUserPointer())->object, self);
  }
  return false;
}

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  const Object* self;
  btVector3 dir;
  bool hit = false;
  btVector3 normal{0, 0, 0};

  SweepCallback(const Object* s, const btVector3& d) : self(s), dir(d) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ConvexResultCallback::needsCollision(proxy)) return false;
    return Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    const btVector3 n =
        normalInWorld ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces the move leaves or slides along do not stop it.
    if (n.dot(dir) >= -1e-4f) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      normal = n;
      hit = true;
    }
    return r.m_hitFraction;
  }
};

struct PenetrationCallback final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* probe;
  const Object* self;
  btVector3 push{0, 0, 0};
  float deepest = 0;

  PenetrationCallback(const btCollisionObject* p, const Object* s) : probe(p), self(s) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const float depth = -cp.getDistance();
    if (depth <= 1e-4f || depth <= deepest) return 0;
    // The normal points from B towards A.
    const bool probeIsA = a->getCollisionObject() == probe;
    deepest = depth;
    push = (probeIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * depth;
    return 0;
  }
};

struct Sweeper {
  btCollisionWorld& world;
  const btConvexShape* shape;
  btMatrix3x3 basis;
  const Object* self;

  // Sweeps from `from` by `delta`; on a hit, gives the fraction of `delta` and the normal.
  bool Sweep(const btVector3& from, const btVector3& delta, float& fraction,
             btVector3& normal) const {
    const float length = delta.length();
    if (length < 1e-7f) return false;
    SweepCallback cb(self, delta / length);
    world.convexSweepTest(shape, btTransform(basis, from), btTransform(basis, from + delta), cb, 0);
    if (!cb.hit) return false;
    fraction = cb.m_closestHitFraction;
    normal = cb.normal.length2() > 0 ? cb.normal.normalized() : btVector3(0, 1, 0);
    return true;
  }

  // Moves along `delta` up to the first hit, less the skin. Returns the distance moved.
  float Advance(btVector3& position, const btVector3& delta, float fraction) const {
    const float length = delta.length();
    const float moved = std::max(0.0f, fraction * length - kSkin);
    if (length > 0) position += delta * (moved / length);
    return moved;
  }
};

}  // namespace

CharacterMove PhysicsWorld::MoveCharacter(CapsuleCollider& capsule, const Vec3& motion,
                                          const CharacterMoveOptions& options) {
  CharacterMove result;
  Object& object = capsule.GetObject();
  if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
    return result;
  }
  impl_->SyncForQuery();
  ColliderRecord* rec = capsule.world_ == this ? capsule.record_ : nullptr;
  if (!rec || !rec->standalone) {
    object.SetPosition(object.Position() + motion);
    result.displacement = motion;
    return result;
  }

  btCollisionObject& self = *rec->standalone;
  const btTransform start = self.getWorldTransform();
  Sweeper sweeper{impl_->world, static_cast<const btConvexShape*>(rec->shape.get()),
                  start.getBasis(), &object};
  const float minGroundY = std::cos(glm::radians(std::clamp(options.maxSlopeDegrees, 0.0f, 90.0f)));
  btVector3 position = start.getOrigin();

  // Out of anything the capsule overlaps (it was teleported, or something moved into it).
  for (int i = 0; i < kDepenetrationIterations; ++i) {
    self.setWorldTransform(btTransform(start.getBasis(), position));
    PenetrationCallback cb(&self, &object);
    impl_->world.contactTest(&self, cb);
    if (cb.deepest <= 0) break;
    position += cb.push + cb.push.normalized() * kSkin;
  }

  // Sideways, sliding along what is in the way. Steep surfaces are slid along as walls.
  btVector3 remaining(motion.x, 0, motion.z);
  for (int i = 0; i < kSlideIterations && remaining.length2() > 1e-12f; ++i) {
    float fraction = 1;
    btVector3 normal;
    if (!sweeper.Sweep(position, remaining, fraction, normal)) {
      position += remaining;
      break;
    }
    result.hitSides = true;
    const float moved = sweeper.Advance(position, remaining, fraction);
    const float length = remaining.length();
    btVector3 rest = remaining * (std::max(0.0f, length - moved) / length);
    if (normal.y() < minGroundY) {
      normal.setY(0);
      if (normal.length2() < 1e-8f) break;
      normal.normalize();
    }
    remaining = rest - normal * rest.dot(normal);
  }

  // Up or down.
  if (motion.y != 0) {
    const btVector3 vertical(0, motion.y, 0);
    float fraction = 1;
    btVector3 normal;
    if (!sweeper.Sweep(position, vertical, fraction, normal)) {
      position += vertical;
    } else {
      const float moved = sweeper.Advance(position, vertical, fraction);
      if (motion.y < 0 && normal.y() >= minGroundY) {
        result.grounded = true;
      } else if (motion.y > 0) {
        result.hitCeiling = true;
      } else {
        // A steep surface below: slide down along it.
        btVector3 rest(0, motion.y + moved, 0);
        btVector3 slide = rest - normal * rest.dot(normal);
        float f2 = 1;
        btVector3 n2;
        if (!sweeper.Sweep(position, slide, f2, n2)) {
          position += slide;
        } else {
          sweeper.Advance(position, slide, f2);
          if (n2.y() >= minGroundY) result.grounded = true;
        }
      }
    }
  }

  // Ground below the feet: found within the skin, or followed down a step when asked.
  if (!result.grounded && motion.y <= 0) {
    const float reach = options.snapToGround ? std::max(options.stepOffset, 2 * kSkin) : 2 * kSkin;
    const btVector3 down(0, -reach, 0);
    float fraction = 1;
    btVector3 normal;
    if (sweeper.Sweep(position, down, fraction, normal) && normal.y() >= minGroundY) {
      sweeper.Advance(position, down, fraction);
      result.grounded = true;
    }
  }

  self.setWorldTransform(start);  // the sync below places it from the object
  const btVector3 displacement = position - start.getOrigin();
  result.displacement = FromBt(displacement);
  object.SetPosition(object.Position() + result.displacement);
  impl_->Place(*rec);
  return result;
}

}  // namespace platform
