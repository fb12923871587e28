/*
 * Drives coroutines from their start to their end. Start takes over the coroutine frame and
 * resumes it; each co_await then files the sequence's id in a time heap, a frame list or a physics
 * list and suspends. The Resume... methods drain those lists, and Finish destroys the frame and
 * recycles its record. SetClock must come before the resuming calls, since they compare against
 * now_ and frame_.
 */
#include "platform/engine/sequence.h"

#include <algorithm>
#include <exception>

#include "platform/engine/log.h"
#include "platform/engine/sequence_scheduler.h"

namespace platform {
namespace {
// Tolerance for comparing accumulated frame times against wake-up times.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

// Once this returns, the coroutine goes to its final suspend point, so Resume sees it as done and
// finishes it; the exception does not reach the frame loop.
void Sequence::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error(std::string("Timed sequence failed: ") + e.what());
  } catch (...) {
    Log::Error("Timed sequence failed");
  }
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->WaitUntil(h.promise().id, seconds);
}
void NextFrame::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->WaitFrame(h.promise().id);
}
void NextPhysicsStep::await_suspend(Sequence::Handle h) const {
  h.promise().scheduler->WaitPhysicsStep(h.promise().id);
}

SequenceScheduler::~SequenceScheduler() {
  for (auto& r : records_) {
    if (r.live && r.handle) r.handle.destroy();
  }
}

SequenceId SequenceScheduler::Start(Sequence sequence) {
  Sequence::Handle h = sequence.Release();
  if (!h) return {};
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(records_.size());
    records_.push_back({});
  }
  Record& r = records_[index];
  r.handle = h;
  r.live = true;
  r.stopRequested = false;
  ++running_;
  const SequenceId id{index, r.generation};
  // The awaitables read both fields, so they must be set before the first Resume.
  h.promise().scheduler = this;
  h.promise().id = id;
  Resume(id);
  // This id is already out of date when the sequence ended without waiting.
  return id;
}

bool SequenceScheduler::IsRunning(SequenceId id) const {
  return id.index < records_.size() && records_[id.index].live &&
         records_[id.index].generation == id.generation && !records_[id.index].stopRequested;
}

void SequenceScheduler::Stop(SequenceId id) {
  if (!IsRunning(id)) return;
  if (id == current_) {
    // It is running right now; its frame is destroyed once it suspends.
    records_[id.index].stopRequested = true;
    return;
  }
  Finish(id.index);
}

void SequenceScheduler::Finish(std::uint32_t index) {
  Record& r = records_[index];
  if (r.handle) r.handle.destroy();
  r.handle = {};
  r.live = false;
  r.stopRequested = false;
  // Makes old ids, including those still queued in the wait lists, fail IsRunning when the slot is
  // reused.
  ++r.generation;
  free_.push_back(index);
  --running_;
}

void SequenceScheduler::Resume(SequenceId id) {
  if (!IsRunning(id)) return;
  // Saved because a running sequence may start another one, which nests Resume.
  const SequenceId outer = current_;
  current_ = id;
  records_[id.index].handle.resume();
  current_ = outer;
  // Looked up only now: the resumed code may start sequences and so reallocate records_.
  Record& r = records_[id.index];
  if (r.stopRequested || r.handle.done()) Finish(id.index);
}

void SequenceScheduler::WaitUntil(SequenceId id, double seconds) {
  timeHeap_.push_back({now_ + seconds, order_++, frame_, id});
  std::push_heap(timeHeap_.begin(), timeHeap_.end(), Later);
}

void SequenceScheduler::WaitFrame(SequenceId id) {
  frameWaits_.push_back({frame_, id});
}

void SequenceScheduler::WaitPhysicsStep(SequenceId id) {
  physicsWaits_.push_back(id);
}

void SequenceScheduler::ResumeDueOnTime() {
  // The tolerance absorbs rounding: ten frames of 0.1 add up to just under 1.0, yet a wait for 1.0
  // still ends.
  while (!timeHeap_.empty() && timeHeap_.front().wake <= now_ + kTimeEpsilon) {
    std::pop_heap(timeHeap_.begin(), timeHeap_.end(), Later);
    const TimeWait w = timeHeap_.back();
    timeHeap_.pop_back();
    if (!IsRunning(w.id)) continue;  // stopped while waiting
    if (w.frame == frame_) {
      // Set aside until the loop ends; pushed back at once, a wait of 0 seconds would be popped
      // again forever.
      carry_.push_back(w);  // never resume in the frame the wait began
      continue;
    }
    Resume(w.id);
  }
  for (const TimeWait& w : carry_) {
    timeHeap_.push_back(w);
    std::push_heap(timeHeap_.begin(), timeHeap_.end(), Later);
  }
  carry_.clear();
}

void SequenceScheduler::ResumeNextFrame() {
  if (frameWaits_.empty()) return;
  // Swapped out first, because resumed sequences may append new waits to frameWaits_ during the
  // loop.
  frameScratch_.swap(frameWaits_);
  for (const FrameWait& w : frameScratch_) {
    if (w.frame == frame_) {
      frameWaits_.push_back(w);
    } else {
      Resume(w.id);
    }
  }
  frameScratch_.clear();
}

void SequenceScheduler::ResumeAfterPhysicsStep() {
  if (physicsWaits_.empty()) return;
  // A sequence that waits again here lands in the emptied physicsWaits_ and so runs after the
  // following step.
  physicsScratch_.swap(physicsWaits_);
  for (const SequenceId id : physicsScratch_)
    Resume(id);
  physicsScratch_.clear();
}

}  // namespace platform
