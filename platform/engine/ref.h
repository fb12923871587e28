#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace platform {

// A slot in the process-wide liveness table. Scene objects and components are Trackable:
// a handle records (slot, generation) and is present only while the generation matches.
// Main thread only.
class Trackable {
 public:
  Trackable();
  virtual ~Trackable();
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;

  // False from the moment the target is destroyed (before its memory is released).
  [[nodiscard]] bool IsAlive() const;
  [[nodiscard]] std::uint32_t Slot() const { return slot_; }
  [[nodiscard]] std::uint32_t Generation() const { return generation_; }

  [[nodiscard]] static bool IsCurrent(std::uint32_t slot, std::uint32_t generation);

 protected:
  // Every handle to this target fails its presence test from now on.
  void MarkDestroyed();

 private:
  std::uint32_t slot_;
  std::uint32_t generation_;
  bool marked_ = false;
};

// A non-owning handle to a scene object or a component. Its presence test (operator bool,
// Get) is false when it is empty or its target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}           // NOLINT(google-explicit-constructor)
  Ref(T* target) : ptr_(target) {  // NOLINT(google-explicit-constructor)
    if (target) {
      slot_ = target->Slot();
      generation_ = target->Generation();
      if (!target->IsAlive()) ptr_ = nullptr;
    }
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT(google-explicit-constructor)
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(
      const Ref<U>& other)  // NOLINT(google-explicit-constructor)
      : ptr_(other.Raw()), slot_(other.RawSlot()), generation_(other.RawGeneration()) {}

  // The target, or null when there is none or it is destroyed.
  [[nodiscard]] T* Get() const {
    return ptr_ && Trackable::IsCurrent(slot_, generation_) ? ptr_ : nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const {
    T* p = Get();
    assert(p && "dereferencing a missing handle");
    return p;
  }
  T& operator*() const { return *operator->(); }

  void Reset() { *this = Ref(); }

  // Identity of the target as recorded, whether or not it is still alive.
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const void*>(ptr_) == static_cast<const void*>(other.Raw()) &&
           generation_ == other.RawGeneration();
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  [[nodiscard]] T* Raw() const { return ptr_; }
  [[nodiscard]] std::uint32_t RawSlot() const { return slot_; }
  [[nodiscard]] std::uint32_t RawGeneration() const { return generation_; }

 private:
  T* ptr_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

// A handle of a derived type, empty when the target is not a T or is missing.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
  return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace platform
