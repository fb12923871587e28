#pragma once

#include <vector>

namespace platform {

class Canvas;
class Engine;
class EventSystem;

// The canvases and event systems that are enabled on active objects, in creation order, so
// that UI ray casts and the per-frame pointer handling need not search every component.
// An engine service while it exists (the UI subsystem owns one); canvases and event systems
// add themselves when enabled and leave when disabled, which always happens before they are
// destroyed. Without the service, look-ups search the engine's components instead.
class UiRegistry {
 public:
  // Takes in what is enabled already and becomes `engine`'s service.
  explicit UiRegistry(Engine& engine);
  ~UiRegistry();
  UiRegistry(const UiRegistry&) = delete;
  UiRegistry& operator=(const UiRegistry&) = delete;

  void Add(Canvas& canvas);
  void Remove(Canvas& canvas);
  void Add(EventSystem& events);
  void Remove(EventSystem& events);

  [[nodiscard]] const std::vector<Canvas*>& Canvases() const { return canvases_; }
  [[nodiscard]] const std::vector<EventSystem*>& EventSystems() const { return eventSystems_; }

 private:
  Engine& engine_;
  std::vector<Canvas*> canvases_;
  std::vector<EventSystem*> eventSystems_;
};

}  // namespace platform
