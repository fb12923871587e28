// The physics step and the touch notifications it delivers.
#include <algorithm>
#include <tuple>

#include "platform/engine/object.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

namespace platform {

namespace {

// Touches closer than this count as contact: resting bodies hover around zero and a
// walker keeps a skin of half of this from what it stands on.
constexpr float kTouchDistance = 0.01f;

Vec3 VelocityOf(const ColliderRecord& rec) {
  if (rec.body && rec.body->body) return FromBt(rec.body->body->getLinearVelocity());
  if (rec.rigidbody) return rec.rigidbody->Velocity();
  return Vec3(0);
}

// Every component of the objects a collider reports to, its own and its rigid body's, into
// `out`.
void GatherListeners(const Collider& collider, std::vector<Ref<Component>>& out) {
  out.clear();
  const Object& own = collider.GetObject();
  auto addFrom = [&out](const Object& object) {
    for (const auto& c : object.Components())
      out.emplace_back(c.get());
  };
  addFrom(own);
  if (Rigidbody* rb = collider.AttachedRigidbody(); rb && &rb->GetObject() != &own) {
    addFrom(rb->GetObject());
  }
}

// The step's touches, one per pair of colliders, in delivery order, into `current`.
void GatherTouches(PhysicsWorld::Impl& impl, std::vector<ColliderTouch>& current) {
  current.clear();
  const int count = impl.dispatcher.getNumManifolds();
  for (int m = 0; m < count; ++m) {
    btPersistentManifold* manifold = impl.dispatcher.getManifoldByIndexInternal(m);
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& pt = manifold->getContactPoint(p);
      if (pt.getDistance() > kTouchDistance) continue;
      ColliderRecord* ra = impl.Find(manifold->getBody0(), pt.m_index0);
      ColliderRecord* rb = impl.Find(manifold->getBody1(), pt.m_index1);
      if (!ra || !rb || ra == rb) continue;
      if (ra->isStatic && rb->isStatic) continue;
      Vec3 normalOnB = FromBt(pt.m_normalWorldOnB);
      Vec3 point = FromBt(pt.m_positionWorldOnB);
      if (ra->serial > rb->serial) {
        std::swap(ra, rb);
        normalOnB = -normalOnB;
        point = FromBt(pt.m_positionWorldOnA);
      }
      ColliderTouch t;
      t.low = std::min(ra->id, rb->id);
      t.high = std::max(ra->id, rb->id);
      t.a = Ref<Collider>(ra->collider);
      t.b = Ref<Collider>(rb->collider);
      t.serialA = ra->serial;
      t.serialB = rb->serial;
      t.trigger = ra->key.trigger || rb->key.trigger;
      t.point = point;
      t.normalOnB = normalOnB;
      t.velocityA = VelocityOf(*ra);
      t.velocityB = VelocityOf(*rb);
      current.push_back(std::move(t));
    }
  }
  std::sort(current.begin(), current.end(), [](const ColliderTouch& x, const ColliderTouch& y) {
    return std::tie(x.serialA, x.serialB, x.low, x.high) <
           std::tie(y.serialA, y.serialB, y.low, y.high);
  });
  current.erase(std::unique(current.begin(), current.end(),
                            [](const ColliderTouch& x, const ColliderTouch& y) {
                              return x.low == y.low && x.high == y.high;
                            }),
                current.end());
}

}  // namespace

void PhysicsWorld::PhysicsStep(double dt) {
  ++steps_;
  impl_->world.setGravity(ToBt(gravity));
  impl_->SyncTransforms(true);
  // Static colliders alone never touch each other: such a world has nothing to step.
  if (dt > 0 && impl_->AnythingMoves()) impl_->world.stepSimulation(static_cast<btScalar>(dt), 0);
  // Moving bodies write their place back to their objects.
  for (auto& rec : impl_->bodies) {
    if (!rec->body) continue;
    const btTransform& t = rec->body->getWorldTransform();
    rec->rigidbody->velocity_ = FromBt(rec->body->getLinearVelocity());
    rec->rigidbody->angularVelocity_ = FromBt(rec->body->getAngularVelocity());
    if (t == rec->lastTransform) continue;
    rec->lastTransform = t;
    Object& object = *rec->object;
    object.SetPosition(FromBt(t.getOrigin()));
    object.SetRotation(FromBt(t.getRotation()));
    rec->writtenPosition = object.Position();
    rec->writtenRotation = object.Rotation();
  }
  DeliverNotifications();
}

void PhysicsWorld::DeliverNotifications() {
  // The buffers are the world's own and kept from step to step: a step allocates nothing.
  std::vector<ColliderTouch>& current = impl_->touches;
  GatherTouches(*impl_, current);
  std::vector<std::pair<std::uint64_t, std::uint64_t>>& now = impl_->touchingNext;
  now.clear();
  for (const ColliderTouch& t : current)
    now.emplace_back(t.low, t.high);
  std::sort(now.begin(), now.end());
  std::vector<const ColliderTouch*>& began = impl_->began;
  began.clear();
  for (const ColliderTouch& t : current) {
    if (!std::binary_search(impl_->touching.begin(), impl_->touching.end(),
                            std::make_pair(t.low, t.high))) {
      began.push_back(&t);
    }
  }
  impl_->touching.swap(now);

  // Delivered after the step, outside Bullet: handlers may change anything.
  for (const ColliderTouch* t : began) {
    for (int side = 0; side < 2; ++side) {
      const Ref<Collider>& self = side == 0 ? t->a : t->b;
      const Ref<Collider>& other = side == 0 ? t->b : t->a;
      if (!self || !other) break;
      std::vector<Ref<Component>>& listeners = impl_->listeners;
      GatherListeners(*self, listeners);
      Collision collision;
      if (!t->trigger) {
        Collider* o = other.Get();
        collision.collider = o;
        collision.rigidbody = o->AttachedRigidbody();
        collision.object =
            collision.rigidbody ? &collision.rigidbody->GetObject() : &o->GetObject();
        collision.point = t->point;
        collision.normal = side == 0 ? t->normalOnB : -t->normalOnB;
        collision.relativeVelocity =
            side == 0 ? t->velocityA - t->velocityB : t->velocityB - t->velocityA;
      }
      for (const Ref<Component>& listener : listeners) {
        Component* c = listener.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (!other || !self) break;
        if (t->trigger) {
          c->OnTriggerEnter(*other.Get());
        } else {
          c->OnCollisionEnter(collision);
        }
      }
    }
  }
}

}  // namespace platform
