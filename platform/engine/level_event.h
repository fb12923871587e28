#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/multicast.h"
#include "platform/engine/ref.h"

namespace platform {

// A level-bound event: a component field whose calls are attached by scene data (a target
// component or scene object, a method, an optional fixed argument), resolved when the scene
// loads. Code raises it with Invoke; UI widgets also take code listeners.
//
// Invoke runs the attached calls in their data order, then the code listeners (with the
// delegate rules of Multicast). A call whose target has been destroyed is skipped. An
// empty event does nothing. Calls never change while the event is raised: the list is
// fixed by the loader. A call must not delete the event's owner on the spot (load scenes
// with Engine::LoadScene, which waits for the end of the frame, not LoadSceneNow).
// Neither copied nor moved, like the component that holds it.
template <class... Args>
class LevelEvent {
 public:
  // One attached call. `invoke` receives the raised arguments; a call with a fixed argument
  // ignores them.
  struct Call {
    Ref<Trackable> target;
    std::function<void(Args...)> invoke;
    std::string description;  // "S_Chronometer.SaveTime on Chronometer", for logs and tests
  };

  LevelEvent() = default;
  LevelEvent(const LevelEvent&) = delete;
  LevelEvent& operator=(const LevelEvent&) = delete;

  void Invoke(Args... args) const {
    for (std::size_t i = 0; i < calls_.size(); ++i) {
      const Call& call = calls_[i];
      if (!call.target) continue;
      call.invoke(args...);
    }
    listeners_.Invoke(args...);
  }

  // Scene data (the loader).
  void AddCall(Call call) { calls_.push_back(std::move(call)); }
  void ClearCalls() { calls_.clear(); }
  [[nodiscard]] const std::vector<Call>& Calls() const { return calls_; }

  // Code listeners, identified like Multicast handlers.
  template <class T, class R, class... P>
  void AddListener(T* object, R (T::*method)(P...)) {
    listeners_.Add(object, method);
  }
  template <class T, class R, class... P>
  void RemoveListener(T* object, R (T::*method)(P...)) {
    listeners_.Remove(object, method);
  }
  void AddListener(const void* key, std::function<void(Args...)> handler) {
    listeners_.Add(key, std::move(handler));
  }
  void RemoveListener(const void* key) { listeners_.Remove(key); }
  void RemoveAllListeners() { listeners_.Clear(); }

  // No attached calls and no listeners.
  [[nodiscard]] bool Empty() const { return calls_.empty() && listeners_.Empty(); }
  [[nodiscard]] int ListenerCount() const { return listeners_.Count(); }

 private:
  std::vector<Call> calls_;
  Multicast<Args...> listeners_;
};

}  // namespace platform
