#pragma once

#include <coroutine>
#include <cstdint>
#include <utility>

namespace platform {

class SequenceScheduler;

struct SequenceId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool operator==(const SequenceId&) const = default;
};

// A timed sequence: a coroutine started on a component with Component::StartSequence.
//
//   Sequence Blink() {
//     for (;;) { Toggle(); co_await WaitSeconds{0.5}; }
//   }
//
// It may wait for seconds of game time (WaitSeconds), the next frame (NextFrame) or the
// next physics step (NextPhysicsStep). A Sequence not yet started owns its coroutine;
// once started the scheduler owns it.
class Sequence {
 public:
  struct promise_type {
    SequenceScheduler* scheduler = nullptr;
    SequenceId id{};

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

// Resumes on the first frame whose game time has advanced by at least `seconds`.
struct WaitSeconds {
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

// Resumes in the next frame, after Update.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

// Resumes after the next physics step.
struct NextPhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

}  // namespace platform
