/*
 * Spaces out calls to Wait by keeping the time at which the next frame is due and sleeping up to
 * it.
 */
#include "platform/display/frame_pacer.h"

#include <thread>

namespace platform {

FramePacer::FramePacer()
    : FramePacer([] { return Clock::now(); },
                 [](Clock::duration d) { std::this_thread::sleep_for(d); }) {}

FramePacer::FramePacer(Now now, Sleep sleep) : now_(std::move(now)), sleep_(std::move(sleep)) {}

void FramePacer::Wait(int framesPerSecond) {
  const Clock::time_point now = now_();
  if (framesPerSecond <= 0) {
    started_ = false;
    return;
  }
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / framesPerSecond));
  if (!started_) {
    started_ = true;
    next_ = now + period;
    return;
  }
  // At 50 frames per second, calls at 0, 5 and 47 ms set a due time of 20, sleep 15 and move it to
  // 40, then find it passed and set 67.
  if (now < next_) {
    sleep_(next_ - now);
    next_ += period;
  } else {
    next_ = now + period;  // late: no catching up
  }
}

}  // namespace platform
