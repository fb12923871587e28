/*
 * Changes a component's enabled state and keeps the ids of the timed sequences and repeating calls
 * it has started. The work itself is handed to the engine and its sequence scheduler, so only ids
 * are stored here. The engine calls StopAllSequences and CancelInvoke on a component when it
 * destroys it or quits.
 */
#include "platform/engine/component.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace platform {

Component::~Component() = default;

Engine& Component::GetEngine() const {
  return object_->GetEngine();
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && IsAlive() && object_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // On an inactive object only the flag changes; Engine::Activate reads it once the object becomes
  // active.
  if (!IsAlive() || !object_->ActiveInHierarchy()) return;
  if (enabled) {
    GetEngine().Activate(*this);
  } else {
    GetEngine().Deactivate(*this);
  }
}

SequenceId Component::StartSequence(Sequence sequence) {
  if (!IsAlive() || !object_->ActiveInHierarchy()) {
    Log::Warning("A timed sequence cannot start on an inactive object", object_);
    return {};
  }
  SequenceScheduler& scheduler = GetEngine().Sequences();
  std::erase_if(sequences_, [&](SequenceId id) { return !scheduler.IsRunning(id); });
  const SequenceId id = scheduler.Start(std::move(sequence));
  // A sequence that never waits has already ended when Start returns, so its id is not kept.
  if (scheduler.IsRunning(id)) sequences_.push_back(id);
  return id;
}

void Component::StopSequence(SequenceId id) {
  if (std::find(sequences_.begin(), sequences_.end(), id) == sequences_.end()) return;
  GetEngine().Sequences().Stop(id);
}

void Component::StopAllSequences() {
  if (sequences_.empty()) return;
  SequenceScheduler& scheduler = GetEngine().Sequences();
  const std::vector<SequenceId> ids = std::move(sequences_);
  sequences_.clear();
  for (SequenceId id : ids)
    scheduler.Stop(id);
}

void Component::InvokeRepeating(std::function<void()> call, double delay, double period) {
  timers_.push_back(GetEngine().AddTimer(*this, std::move(call), delay, period));
}

void Component::CancelInvoke() {
  const std::vector<std::uint64_t> timers = std::move(timers_);
  timers_.clear();
  for (std::uint64_t t : timers)
    GetEngine().CancelTimer(t);
}

}  // namespace platform
