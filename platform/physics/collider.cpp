/*
 * Puts a collider into the engine's physics world when it is enabled and takes it out on disable,
 * destroy or destruction if it still has a world. What it reports about itself comes from the
 * record held for it. Changes made by code are passed to the world.
 */
#include "platform/physics/collider.h"

#include "platform/engine/engine.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

namespace platform {

Collider::~Collider() {
  if (world_) world_->Remove(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
  return record_ ? record_->rigidbody : nullptr;
}

Bounds Collider::GetBounds() const {
  if (world_) world_->impl_->SyncForQuery();
  if (!record_ || !record_->shape) return {};
  btTransform t = PhysicsWorld::Impl::ShapeTransform(*record_);
  // A compound child's transform is relative to its body, so the body's object pose goes in front.
  if (record_->body) {
    t = btTransform(ToBt(record_->body->object->Rotation()),
                    ToBt(record_->body->object->Position())) *
        t;
  }
  btVector3 lo, hi;
  record_->shape->getAabb(t, lo, hi);
  return Bounds{FromBt(lo), FromBt(hi)};
}

void Collider::SetMovedByCode(bool moved) {
  if (movedByCode_ == moved) return;
  movedByCode_ = moved;
  if (world_ && record_) {
    // Static and moving colliders live in different collision groups.
    world_->impl_->attachmentsDirty = true;
  }
}

void Collider::OnEnable() {
  if (PhysicsWorld* world = GetEngine().Service<PhysicsWorld>()) world->Add(*this);
}

void Collider::OnDisable() {
  if (world_) world_->Remove(*this);
}

void Collider::OnDestroy() {
  if (world_) world_->Remove(*this);
}

void MeshCollider::MeshChanged() {
  // Counted even outside a world.
  ++meshVersion_;
  if (PhysicsWorld* world = World()) world->MeshChanged(*this);
}

}  // namespace platform
