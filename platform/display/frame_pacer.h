#pragma once

#include <chrono>
#include <functional>

namespace platform {

// Holds a window's loop to the Display's target frame rate: Wait, called once a frame,
// sleeps until 1 / rate seconds have passed since the previous frame began. A rate of 0 or
// less means no cap. A frame that ran late starts the next one at once, without trying to
// catch up. The clock and the sleep are passed in so tests need no real time.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;
  using Sleep = std::function<void(Clock::duration)>;

  FramePacer();
  FramePacer(Now now, Sleep sleep);

  void Wait(int framesPerSecond);

 private:
  Now now_;
  Sleep sleep_;
  Clock::time_point next_{};
  bool started_ = false;
};

}  // namespace platform
