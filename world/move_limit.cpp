#include "world/move_limit.h"

#include "platform/engine/object.h"
#include "platform/reflect/registration.h"
#include "platform/ui/rect_layout.h"

DH_COMPONENT(MoveLimit, platform::Component, range, OnOutEvent, OnEnterEvent, inside)

bool MoveLimit::IsInside() const {
  // A missing area or a watched object without a rectangle counts as outside rather than
  // failing on every frame.
  const platform::RectLayout* area = range.Get();
  const auto* element = GetObject().GetComponent<platform::RectLayout>();
  if (!area || !element) return false;
  const platform::Rect r = area->GetRect();
  const platform::Vec2 p = element->anchoredPosition;
  return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

void MoveLimit::Awake() {
  inside = IsInside();
}

void MoveLimit::Update() {
  const bool now = IsInside();
  if (inside && !now) OnOutEvent.Invoke();
  if (!inside && now) OnEnterEvent.Invoke();
  inside = now;
}
