#pragma once

#include <coroutine>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>

namespace translation {

// A lazy, single-pass sequence produced by a coroutine that `co_yield`s its elements:
//
//   Generator<int> Count(int n) { for (int i = 0; i < n; ++i) co_yield i; }
//   for (int i : Count(3)) ...
//
// Nothing runs until the first element is asked for; each step resumes the coroutine up to
// its next `co_yield`. An exception thrown by the body reaches the caller of begin() or ++.
// Moved, not copied; walking it a second time yields nothing more.
template <class T>
class Generator {
 public:
  struct promise_type {
    std::optional<T> current;
    std::exception_ptr error;

    Generator get_return_object() {
      return Generator(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    template <class U>
    std::suspend_always yield_value(U&& value) {
      current.emplace(std::forward<U>(value));
      return {};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;

    iterator() = default;
    explicit iterator(Handle h) : handle_(h) {}
    T& operator*() const { return *handle_.promise().current; }
    T* operator->() const { return &*handle_.promise().current; }
    iterator& operator++() {
      Advance(handle_);
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return !handle_ || handle_.done(); }

   private:
    Handle handle_;
  };

  Generator(Generator&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Generator& operator=(Generator&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;
  ~Generator() {
    if (handle_) handle_.destroy();
  }

  iterator begin() {
    if (handle_ && !started_) {
      started_ = true;
      Advance(handle_);
    }
    return iterator(handle_);
  }
  std::default_sentinel_t end() const { return {}; }

 private:
  explicit Generator(Handle h) : handle_(h) {}

  static void Advance(Handle h) {
    h.promise().current.reset();
    h.resume();
    if (h.promise().error) std::rethrow_exception(std::exchange(h.promise().error, {}));
  }

  Handle handle_;
  bool started_ = false;
};

}  // namespace translation
