/*
 * Caches ray casts in a list searched by exact position; `used_` counts the entries filled this
 * frame, and those beyond it are spare buffers. Find uses the shared cache or the caller's own
 * buffer.
 */
#include "touch/touch_hits.h"

#include "platform/engine/engine.h"

TouchHits::TouchHits(platform::Engine& engine) : engine_(engine) {
  engine_.SetService<TouchHits>(this);
}

TouchHits::~TouchHits() {
  // A different instance registered in the meantime keeps its place.
  if (engine_.Service<TouchHits>() == this) engine_.SetService<TouchHits>(nullptr);
}

const std::vector<platform::RaycastResult>& TouchHits::At(platform::Vec2 position) {
  const std::uint64_t frame = engine_.GetTime().frameCount;
  // Frame 0 equals the initial `frame_`, so there the cache restarts on every call.
  if (frame != frame_ || frame_ == 0) {
    frame_ = frame;
    used_ = 0;
    events_ = platform::EventSystem::Current(engine_);
  }
  for (std::size_t i = 0; i < used_; ++i) {
    if (entries_[i].position == position) return entries_[i].hits;
  }
  // Growing may relocate the entries, so an earlier returned reference holds only until a later
  // call.
  if (used_ == entries_.size()) entries_.emplace_back();
  Entry& entry = entries_[used_++];
  entry.position = position;
  entry.hits.clear();
  if (const platform::EventSystem* events = events_.Get()) events->RaycastAll(position, entry.hits);
  return entry.hits;
}

const std::vector<platform::RaycastResult>& TouchHits::Find(
    platform::Engine& engine, platform::Vec2 position,
    std::vector<platform::RaycastResult>& scratch) {
  if (TouchHits* shared = engine.Service<TouchHits>()) return shared->At(position);
  scratch.clear();
  if (const platform::EventSystem* events = platform::EventSystem::Current(engine))
    events->RaycastAll(position, scratch);
  return scratch;
}
