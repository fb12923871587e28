/*
 * Joins the component to the PhysicsWorld service when enabled and has it removed on disable, on
 * destroy and in the destructor, each time only if world_ is set. Velocity reads come from the
 * live Bullet body while one exists, otherwise from the stored copy.
 */
#include "platform/physics/rigidbody.h"

#include "platform/engine/engine.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

namespace platform {

Rigidbody::~Rigidbody() {
  if (world_) world_->Remove(*this);
}

Vec3 Rigidbody::Velocity() const {
  if (record_ && record_->body) return FromBt(record_->body->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const Vec3& velocity) {
  // Stored even while a body exists, because Velocity falls back to this copy whenever there is
  // none.
  velocity_ = velocity;
  if (record_ && record_->body) record_->body->setLinearVelocity(ToBt(velocity));
}

Vec3 Rigidbody::AngularVelocity() const {
  if (record_ && record_->body) return FromBt(record_->body->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& velocity) {
  angularVelocity_ = velocity;
  if (record_ && record_->body) record_->body->setAngularVelocity(ToBt(velocity));
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* world = GetEngine().Service<PhysicsWorld>()) world->Add(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->Remove(*this);
}

void Rigidbody::OnDestroy() {
  if (world_) world_->Remove(*this);
}

}  // namespace platform
