/*
 * Implements the scene tree: each object owns its components and children, and stores its
 * transform relative to its parent. World values are worked out on each call by walking up the
 * parents, while changes advance a shared epoch counter. Switching an object or moving it in the
 * tree compares its effective active state before and after, and tells the engine about components
 * only when that state flips.
 */
#include "platform/engine/object.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace platform {
namespace {
// Shared by all objects, so each stamp is unique and a later change has a larger one.
std::uint64_t transformEpoch = 1;
}  // namespace

Object::Object(Scene& scene, std::string name) : name_(std::move(name)), scene_(&scene) {
  StampTransform();
}

Object::~Object() {
  // Components go before children, in reverse order of creation.
  while (!components_.empty())
    components_.pop_back();
  children_.clear();
}

std::uint64_t Object::TransformEpoch() {
  return transformEpoch;
}
void Object::TouchTransform() {
  ++transformEpoch;
}
void Object::StampTransform() {
  transformStamp_ = ++transformEpoch;
}

bool Object::ActiveInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_) {
    if (!o->activeSelf_) return false;
  }
  return true;
}

Engine& Object::GetEngine() const {
  return scene_->GetEngine();
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool before = ActiveInHierarchy();
  activeSelf_ = active;
  // Under an inactive parent only the flag changes: the effective state is the same before and
  // after, so no component is notified.
  if (ActiveInHierarchy() != before) ApplyHierarchyActive(!before);
}

void Object::ApplyHierarchyActive(bool nowActive) {
  Engine& engine = GetEngine();
  for (const auto& c : components_) {
    if (!c->IsAlive()) continue;
    if (nowActive) {
      engine.Activate(*c);
    } else {
      // Sequences stop before the engine deactivates the component.
      c->StopAllSequences();
      engine.Deactivate(*c);
    }
  }
  for (const auto& child : children_) {
    // A child switched off itself was inactive before and stays so; its whole subtree is skipped.
    if (child->activeSelf_) child->ApplyHierarchyActive(nowActive);
  }
}

void Object::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  StampTransform();
}
void Object::SetLocalRotation(const Quat& q) {
  localRotation_ = q;
  StampTransform();
}
void Object::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  StampTransform();
}

glm::mat4 Object::LocalMatrix() const {
  glm::mat4 m = glm::mat4_cast(localRotation_);
  // Scaling the rotation's columns applies scale first, then rotation, then translation.
  m[0] *= localScale_.x;
  m[1] *= localScale_.y;
  m[2] *= localScale_.z;
  m[3] = glm::vec4(localPosition_, 1);
  return m;
}

glm::mat4 Object::WorldMatrix() const {
  return parent_ ? parent_->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

Vec3 Object::Position() const {
  // The object's own rotation and scale do not move its origin, so only the parent's matrix is
  // needed.
  return parent_ ? Vec3(parent_->WorldMatrix() * glm::vec4(localPosition_, 1)) : localPosition_;
}

Quat Object::Rotation() const {
  return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

Vec3 Object::LossyScale() const {
  // Multiplies per axis and ignores rotation: a child turned 90 degrees about z under a parent
  // scaled (2,1,1) reports (2,1,1), though its own y axis is the one stretched.
  return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

void Object::SetPosition(const Vec3& world) {
  if (!parent_) {
    SetLocalPosition(world);
    return;
  }
  // With an unrotated parent at x 10 and scale 2, world x 14 becomes local x 2. The parent's
  // matrix must be invertible, so no scale above may be zero.
  SetLocalPosition(Vec3(glm::inverse(parent_->WorldMatrix()) * glm::vec4(world, 1)));
}

void Object::SetRotation(const Quat& world) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * world : world);
}

Object* Object::FindChild(std::string_view name) const {
  for (const auto& c : children_) {
    // Searches direct children only and returns the first match, passing over those already queued
    // for destruction.
    if (c->name_ == name && !c->destroyQueued_) return c.get();
  }
  return nullptr;
}

Object& Object::CreateChild(std::string name) {
  auto child = std::unique_ptr<Object>(new Object(*scene_, std::move(name)));
  child->parent_ = this;
  Object& ref = *child;
  children_.push_back(std::move(child));
  TouchTransform();
  return ref;
}

void Object::SetParent(Object* parent) {
  if (parent == parent_) return;
  for (const Object* p = parent; p; p = p->parent_) {
    if (p == this) return;  // would make a cycle
  }
  // Must be read before relinking, while the old parent still decides it.
  const bool before = ActiveInHierarchy();
  std::vector<std::unique_ptr<Object>>& from = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == this; });
  if (it == from.end()) return;
  // Ownership is taken out before the erase, which would otherwise destroy this object.
  std::unique_ptr<Object> self = std::move(*it);
  from.erase(it);
  parent_ = parent;
  if (parent) {
    if (parent->scene_ != scene_) {
      // Follow the new parent's scene, children included.
      std::vector<Object*> stack{this};
      while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->scene_ = parent->scene_;
        for (const auto& c : o->children_)
          stack.push_back(c.get());
      }
    }
    parent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  // The local transform is kept, so the world one follows the new parent: local x 3 moves from 13
  // to 18 when an unrotated, unscaled parent at 10 is swapped for one at 15.
  StampTransform();
  if (ActiveInHierarchy() != before) ApplyHierarchyActive(!before);
}

Component& Object::AddComponent(std::unique_ptr<Component> component, ComponentTraits traits) {
  Component& c = *component;
  c.object_ = this;
  c.executionOrder_ = traits.executionOrder;
  c.runners_[static_cast<int>(FramePhase::kFixedUpdate)] = traits.fixedUpdate;
  c.runners_[static_cast<int>(FramePhase::kUpdate)] = traits.update;
  c.runners_[static_cast<int>(FramePhase::kLateUpdate)] = traits.lateUpdate;
  components_.push_back(std::move(component));
  // Registered last, once the owner, execution order and phase runners are set for the engine to
  // use.
  GetEngine().Register(c);
  return c;
}

}  // namespace platform
