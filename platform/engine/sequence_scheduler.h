#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/sequence.h"

namespace platform {

// Runs timed sequences for one engine. Waiting on time keeps a min-heap of wake-up times,
// so a frame in which nothing is due costs one comparison and allocates nothing.
class SequenceScheduler {
 public:
  SequenceScheduler() = default;
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  // Takes the sequence and runs it up to its first wait.
  SequenceId Start(Sequence sequence);
  // Ends the sequence; a sequence that stops itself ends at its next wait.
  void Stop(SequenceId id);
  [[nodiscard]] bool IsRunning(SequenceId id) const;
  [[nodiscard]] int RunningCount() const { return running_; }

  // The current game time and frame, set by the engine before each phase.
  void SetClock(double now, std::uint64_t frame) {
    now_ = now;
    frame_ = frame;
  }
  void ResumeDueOnTime();
  void ResumeNextFrame();
  void ResumeAfterPhysicsStep();

  // Called by the awaitables.
  void WaitUntil(SequenceId id, double seconds);
  void WaitFrame(SequenceId id);
  void WaitPhysicsStep(SequenceId id);

 private:
  struct Record {
    Sequence::Handle handle;
    std::uint32_t generation = 1;
    bool live = false;
    bool stopRequested = false;
  };
  struct TimeWait {
    double wake;
    std::uint64_t order;
    std::uint64_t frame;  // frame in which the wait began
    SequenceId id;
  };
  struct FrameWait {
    std::uint64_t frame;
    SequenceId id;
  };
  static bool Later(const TimeWait& a, const TimeWait& b) {
    return a.wake != b.wake ? a.wake > b.wake : a.order > b.order;
  }
  void Resume(SequenceId id);
  void Finish(std::uint32_t index);

  std::vector<Record> records_;
  std::vector<std::uint32_t> free_;
  std::vector<TimeWait> timeHeap_;
  std::vector<TimeWait> carry_;
  std::vector<FrameWait> frameWaits_;
  std::vector<FrameWait> frameScratch_;
  std::vector<SequenceId> physicsWaits_;
  std::vector<SequenceId> physicsScratch_;
  std::uint64_t order_ = 0;
  double now_ = 0;
  std::uint64_t frame_ = 0;
  int running_ = 0;
  SequenceId current_{};
};

}  // namespace platform
