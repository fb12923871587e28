/*
 * Moves the event system's selection between UI elements. A press or a call to Select hands this
 * object to the current event system, and a move asks FindSelectable which element comes next. The
 * selection itself lives in the event system, so IsSelected compares against it and no flag here
 * has to be kept in step. Explicit navigation reads its four references, while the other searching
 * modes score candidates by the centres of their screen rectangles.
 */
#include "platform/ui/selectable.h"

#include <glm/glm.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/reflect/registration.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/ui_roles.h"

DH_ENUM(platform::NavigationMode, None, Horizontal, Vertical, Automatic, Explicit)
DH_TYPE(platform::Navigation, mode, selectOnUp, selectOnDown, selectOnLeft, selectOnRight)
DH_COMPONENT(platform::Selectable, platform::Component, interactable, targetGraphic, navigation,
             IsInteractable, Select, IsSelected)

namespace platform {

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled();
}

void Selectable::Select() {
  if (EventSystem* events = EventSystem::Current(GetEngine())) {
    events->SetSelectedGameObject(&GetObject());
  }
}

bool Selectable::IsSelected() const {
  const EventSystem* events = EventSystem::Current(GetEngine());
  return events && events->CurrentSelectedGameObject() == &GetObject();
}

namespace {

// An element without a RectLayout counts as centred on the screen origin, so it still takes part
// in the search.
Vec2 Centre(const Selectable& s) {
  const RectLayout* layout = PartsOf(s.GetObject()).layout;
  if (!layout) return Vec2(0);
  const Rect r = layout->ScreenRect();
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

Vec2 DirectionVector(MoveDirection direction) {
  switch (direction) {
    case MoveDirection::Left:
      return {-1, 0};
    case MoveDirection::Right:
      return {1, 0};
    case MoveDirection::Up:
      return {0, 1};
    case MoveDirection::Down:
      return {0, -1};
    case MoveDirection::None:
      break;
  }
  return {0, 0};
}

}  // namespace

Selectable* Selectable::FindSelectable(MoveDirection direction) const {
  const NavigationMode mode = navigation.mode;
  if (mode == NavigationMode::None || direction == MoveDirection::None) return nullptr;
  const bool horizontalMove = direction == MoveDirection::Left || direction == MoveDirection::Right;
  // Explicit references are returned as set: the search's checks for interactability and for
  // navigation mode None are not applied to them.
  if (mode == NavigationMode::Explicit) {
    switch (direction) {
      case MoveDirection::Left:
        return navigation.selectOnLeft.Get();
      case MoveDirection::Right:
        return navigation.selectOnRight.Get();
      case MoveDirection::Up:
        return navigation.selectOnUp.Get();
      case MoveDirection::Down:
        return navigation.selectOnDown.Get();
      case MoveDirection::None:
        break;
    }
    return nullptr;
  }
  if (mode == NavigationMode::Horizontal && !horizontalMove) return nullptr;
  if (mode == NavigationMode::Vertical && horizontalMove) return nullptr;

  // The best candidate lies far along the direction and close by: dot / squared distance.
  const Vec2 from = Centre(*this);
  const Vec2 dir = DirectionVector(direction);
  Selectable* best = nullptr;
  float bestScore = 0;
  // Every component, told apart by a look-up rather than a dynamic_cast each.
  GetEngine().ForEachComponent<Component>([&](Component& component) {
    // This test has to come before the static_cast, which checks nothing itself.
    if (!IsSelectable(component)) return;
    Selectable& other = static_cast<Selectable&>(component);
    if (&other == this || !other.IsInteractable()) return;
    // Mode None works both ways: such an element is not left by moves, and the search does not
    // land on it either.
    if (other.navigation.mode == NavigationMode::None) return;
    const Vec2 offset = Centre(other) - from;
    const float along = glm::dot(dir, offset);
    // Besides what lies behind or exactly sideways, this drops coincident centres, so the division
    // below never sees a zero squared distance.
    if (along <= 0) return;
    // Moving right, an offset of (50, 0) scores 50/2500 = 0.02, while (100, 0) and (50, 50) both
    // score 0.01. On a tie the strict comparison keeps the one visited first.
    const float score = along / glm::dot(offset, offset);
    if (score > bestScore) {
      bestScore = score;
      best = &other;
    }
  });
  return best;
}

void Selectable::OnPointerDown(PointerEventData& /*event*/) {
  if (IsInteractable()) Select();
}

}  // namespace platform
