#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/ui/event_system.h"

namespace platform {
class Engine;
}

// The UI ray-cast hits under the fingers, shared by the touch controls of a frame: each
// control asks for the hits at a touch's position, and the ray cast over the current event
// system runs once per position and frame however many controls ask. An engine service
// while it exists; controls without it ray-cast for themselves.
class TouchHits {
 public:
  // Registers itself as `engine`'s service, and unregisters when destroyed.
  explicit TouchHits(platform::Engine& engine);
  ~TouchHits();
  TouchHits(const TouchHits&) = delete;
  TouchHits& operator=(const TouchHits&) = delete;

  // Every hit at `position` this frame, topmost first (empty without an event system).
  const std::vector<platform::RaycastResult>& At(platform::Vec2 position);

  // The hits at `position` through `engine`'s service when there is one, else by a ray cast
  // of the current event system into `scratch`.
  static const std::vector<platform::RaycastResult>& Find(
      platform::Engine& engine, platform::Vec2 position,
      std::vector<platform::RaycastResult>& scratch);

 private:
  struct Entry {
    platform::Vec2 position{0};
    std::vector<platform::RaycastResult> hits;
  };
  platform::Engine& engine_;
  std::uint64_t frame_ = 0;
  platform::Ref<platform::EventSystem> events_;
  std::vector<Entry> entries_;  // kept with their buffers from frame to frame
  std::size_t used_ = 0;
};
