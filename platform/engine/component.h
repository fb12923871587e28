#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/frame_phase.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"

namespace platform {

class Engine;
class Object;
class Collider;
struct Collision;

// A behaviour attached to a scene object. The engine calls, in this order: Awake when
// created (once its object is first active), OnEnable whenever it becomes enabled and
// active, Start once before its first Update, Update and LateUpdate each frame,
// FixedUpdate each physics step, OnDisable when it stops being enabled and active, and
// OnDestroy once before it is deleted. Components of different types run in order of
// their type's `executionOrder` (a `static constexpr int`, default 0), then in order of
// creation. Neither copied nor moved.
class Component : public Trackable {
 public:
  Component() = default;
  ~Component() override;

  [[nodiscard]] Object& GetObject() const { return *object_; }
  [[nodiscard]] Engine& GetEngine() const;
  template <class T>
  [[nodiscard]] T* GetComponent() const;

  [[nodiscard]] bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  [[nodiscard]] bool IsActiveAndEnabled() const;
  [[nodiscard]] int ExecutionOrder() const { return executionOrder_; }
  [[nodiscard]] std::uint64_t CreationSerial() const { return serial_; }

  // Timed sequences run on this component. Starting runs the sequence up to its first
  // wait. They stop when the object is deactivated or the component destroyed. Starting
  // on an inactive object logs a warning and does nothing.
  SequenceId StartSequence(Sequence sequence);
  void StopSequence(SequenceId id);
  void StopAllSequences();

  // Calls `call` after `delay` seconds of game time, then every `period` seconds, until
  // cancelled or this component is destroyed. A call never runs in the frame that
  // scheduled it: a delay of 0 runs with the next frame's timed calls.
  void InvokeRepeating(std::function<void()> call, double delay, double period);
  void CancelInvoke();

  // Lifecycle.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics notifications, delivered after the physics step to the components of both
  // objects involved.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}

  // Application notifications (Engine::SetApplicationFocus, SetApplicationPause), delivered
  // to the enabled components of active objects: the application gained (true) or lost
  // (false) the focus; it was paused (true: sent to the background) or resumed. A phone's
  // system may end a paused application without any OnDisable.
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}

 private:
  friend class Engine;
  friend class Object;

  Object* object_ = nullptr;
  std::uint64_t serial_ = 0;
  int executionOrder_ = 0;
  PhaseRunner runners_[kFramePhases] = {};  // per frame phase; null: takes no part
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool onEnabled_ = false;    // OnEnable delivered, OnDisable not yet
  bool listed_ = false;       // in the engine's per-frame lists
  bool batchQueued_ = false;  // waiting for the current batch to end
  bool destroyQueued_ = false;
  std::vector<SequenceId> sequences_;
  std::vector<std::uint64_t> timers_;  // (index << 32) | generation
};

}  // namespace platform

#include "platform/engine/object.h"

namespace platform {

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace platform
