#pragma once

#include <cstddef>
#include <functional>
#include <string>

// A fresh random identifier in the standard 36-character form
// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" (lower-case hexadecimal, version 4).
[[nodiscard]] std::string NewEventId();

// A reward event: a native message id and what runs when that message arrives. Two events
// are equal when their ids are (ordinal comparison); the hash is the id's.
class AutoEvent {
 public:
  using ActionType = std::function<void()>;

  [[deprecated("Use : AdEventManager.AcquireEvent")]] AutoEvent() : EventId(NewEventId()) {}
  explicit AutoEvent(ActionType action) : EventId(NewEventId()), Action(std::move(action)) {}

  std::string EventId;
  ActionType Action;

  // AdEventManager::ReleaseEvent(*this).
  void Release() const;
  // Asks the SDK for a rewarded video with the argument list (EventId). Needs a live
  // AdEventManager to reach the SDK; without one nothing is shown.
  void PostEvent() const;

  bool operator==(const AutoEvent& other) const { return EventId == other.EventId; }
};

template <>
struct std::hash<AutoEvent> {
  std::size_t operator()(const AutoEvent& e) const noexcept {
    return std::hash<std::string>{}(e.EventId);
  }
};
