/*
 * Keeps two lists of raw pointers, sorted by creation serial, that the UI reads instead of
 * searching all components. The constructor fills them from what is already enabled; after that
 * they change only through Add and Remove.
 */
#include "platform/ui/ui_registry.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"

namespace platform {

namespace {

// Inserted by creation order, once.
template <class T>
void Insert(std::vector<T*>& list, T& item) {
  // The constructor may already have taken in an item that later adds itself, so repeats are
  // ignored.
  if (std::find(list.begin(), list.end(), &item) != list.end()) return;
  // With serials 3 and 8 listed, an item with serial 5 goes between them, even if it was enabled
  // last.
  auto at = std::upper_bound(list.begin(), list.end(), &item, [](const T* a, const T* b) {
    return a->CreationSerial() < b->CreationSerial();
  });
  list.insert(at, &item);
}

template <class T>
void Erase(std::vector<T*>& list, T& item) {
  list.erase(std::remove(list.begin(), list.end(), &item), list.end());
}

}  // namespace

UiRegistry::UiRegistry(Engine& engine) : engine_(engine) {
  for (Canvas* canvas : engine.FindComponents<Canvas>()) {
    if (canvas->IsActiveAndEnabled()) Insert(canvases_, *canvas);
  }
  for (EventSystem* events : engine.FindComponents<EventSystem>()) {
    if (events->IsActiveAndEnabled()) Insert(eventSystems_, *events);
  }
  engine_.SetService<UiRegistry>(this);
}

UiRegistry::~UiRegistry() {
  // The service is cleared only if it is still this registry, so a later one stays in place.
  if (engine_.Service<UiRegistry>() == this) engine_.SetService<UiRegistry>(nullptr);
}

void UiRegistry::Add(Canvas& canvas) {
  Insert(canvases_, canvas);
}
void UiRegistry::Remove(Canvas& canvas) {
  Erase(canvases_, canvas);
}
void UiRegistry::Add(EventSystem& events) {
  Insert(eventSystems_, events);
}
void UiRegistry::Remove(EventSystem& events) {
  Erase(eventSystems_, events);
}

}  // namespace platform
