#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/frame_phase.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace platform {

class Component;
class Engine;
class Scene;

// What the frame loop needs to know of a component type: its execution order
// (T::executionOrder when declared, else 0) and, per frame phase, how to run the type's
// call, or null when the type does not override it, so that components are visited only
// in the phases they take part in.
struct ComponentTraits {
  int executionOrder = 0;
  PhaseRunner fixedUpdate = &RunPhaseVirtually<FramePhase::kFixedUpdate>;
  PhaseRunner update = &RunPhaseVirtually<FramePhase::kUpdate>;
  PhaseRunner lateUpdate = &RunPhaseVirtually<FramePhase::kLateUpdate>;
};

// A scene object: a name, a tag, a layer, an active flag, a transform, the components it
// owns and the child objects it owns. Created through Engine::CreateObject or
// Object::CreateChild; destroyed through Engine::Destroy. Neither copied nor moved.
class Object final : public Trackable {
 public:
  ~Object() override;

  [[nodiscard]] const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  [[nodiscard]] const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  [[nodiscard]] bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  [[nodiscard]] int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Active state. Deactivating disables every component below (OnDisable) and stops their
  // timed sequences; activating enables them again (Awake first for those never awoken).
  [[nodiscard]] bool ActiveSelf() const { return activeSelf_; }
  [[nodiscard]] bool ActiveInHierarchy() const;
  void SetActive(bool active);

  // Transform. Local values are relative to the parent; the others are in world space.
  [[nodiscard]] const Vec3& LocalPosition() const { return localPosition_; }
  [[nodiscard]] const Quat& LocalRotation() const { return localRotation_; }
  [[nodiscard]] const Vec3& LocalScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalEuler(const Vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
  void SetLocalScale(const Vec3& s);
  [[nodiscard]] Vec3 Position() const;
  [[nodiscard]] Quat Rotation() const;
  [[nodiscard]] Vec3 LossyScale() const;
  void SetPosition(const Vec3& world);
  void SetRotation(const Quat& world);
  [[nodiscard]] glm::mat4 LocalMatrix() const;
  [[nodiscard]] glm::mat4 WorldMatrix() const;
  [[nodiscard]] Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  [[nodiscard]] Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
  [[nodiscard]] Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
  // Increases whenever any object's transform or parent changes anywhere.
  [[nodiscard]] static std::uint64_t TransformEpoch();
  // Whether this object's world transform may have changed since TransformEpoch() was
  // `epoch`: its own or an ancestor's transform or parent changed after that, or the
  // object was created after it.
  [[nodiscard]] bool TransformChangedSince(std::uint64_t epoch) const {
    for (const Object* o = this; o; o = o->parent_) {
      if (o->transformStamp_ > epoch) return true;
    }
    return false;
  }

  // Hierarchy.
  [[nodiscard]] Object* Parent() const { return parent_; }
  [[nodiscard]] const std::vector<std::unique_ptr<Object>>& Children() const { return children_; }
  [[nodiscard]] Object* FindChild(std::string_view name) const;
  Object& CreateChild(std::string name);
  // Moves this object under `parent` (null: a root of its scene), keeping its local layout.
  void SetParent(Object* parent);
  [[nodiscard]] Scene& GetScene() const { return *scene_; }
  [[nodiscard]] Engine& GetEngine() const;

  // Components.
  template <class T, class... A>
  T& AddComponent(A&&... args);
  Component& AddComponent(std::unique_ptr<Component> component, ComponentTraits traits);
  // Room for `count` more components (a builder that knows how many it adds).
  void ReserveComponents(std::size_t count) { components_.reserve(components_.size() + count); }
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& Components() const {
    return components_;
  }
  // The first component of type T (or derived), null when there is none. Destroyed
  // components are not found.
  template <class T>
  [[nodiscard]] T* GetComponent() const;
  template <class T>
  bool TryGetComponent(T*& out) const {
    out = GetComponent<T>();
    return out != nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponents() const;
  // This object first, then its descendants depth first.
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;

 private:
  friend class Engine;
  friend class Scene;
  Object(Scene& scene, std::string name);
  static void TouchTransform();
  void StampTransform();  // this object's transform or parent changed
  void ApplyHierarchyActive(bool nowActive);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyQueued_ = false;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  std::uint64_t transformStamp_ = 0;  // TransformEpoch() at the last change
  Scene* scene_;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// The runner of T's call in phase P: null when T does not override the call, and a
// virtual one for an abstract type, whose call may be pure (no object of it exists).
template <class T, FramePhase P>
constexpr PhaseRunner RunnerOf(bool overridden) {
  if (!overridden) return nullptr;
  if constexpr (std::is_abstract_v<T>) {
    return &RunPhaseVirtually<P>;
  } else {
    return &RunPhaseOf<T, P>;
  }
}

// The traits of components whose type is exactly T.
template <class T>
constexpr ComponentTraits TraitsOf() {
  ComponentTraits t;
  if constexpr (requires { T::executionOrder; }) t.executionOrder = T::executionOrder;
  // A member pointer keeps the type of the class that declares the function last.
  using Base = void (Component::*)();
  t.fixedUpdate =
      RunnerOf<T, FramePhase::kFixedUpdate>(!std::is_same_v<decltype(&T::FixedUpdate), Base>);
  t.update = RunnerOf<T, FramePhase::kUpdate>(!std::is_same_v<decltype(&T::Update), Base>);
  t.lateUpdate =
      RunnerOf<T, FramePhase::kLateUpdate>(!std::is_same_v<decltype(&T::LateUpdate), Base>);
  return t;
}

}  // namespace platform

#include "platform/engine/component.h"

namespace platform {

template <class T, FramePhase P>
void RunPhaseOf(Component* const* first, Component* const* last) {
  for (; first != last; ++first) {
    if (*first == nullptr) continue;
    // Qualified: the type is known, so no virtual dispatch.
    T& t = static_cast<T&>(**first);
    if constexpr (P == FramePhase::kFixedUpdate) {
      t.T::FixedUpdate();
    } else if constexpr (P == FramePhase::kUpdate) {
      t.T::Update();
    } else {
      t.T::LateUpdate();
    }
  }
}

template <FramePhase P>
void RunPhaseVirtually(Component* const* first, Component* const* last) {
  for (; first != last; ++first) {
    Component* c = *first;
    if (c == nullptr) continue;
    if constexpr (P == FramePhase::kFixedUpdate) {
      c->FixedUpdate();
    } else if constexpr (P == FramePhase::kUpdate) {
      c->Update();
    } else {
      c->LateUpdate();
    }
  }
}

template <class T, class... A>
T& Object::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto owned = std::make_unique<T>(std::forward<A>(args)...);
  T& ref = *owned;
  AddComponent(std::move(owned), TraitsOf<T>());
  return ref;
}

template <class T>
T* Object::GetComponent() const {
  for (const auto& c : components_) {
    if (!c->IsAlive()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (!c->IsAlive()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const auto& child : children_) {
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

}  // namespace platform
