/*
 * Works out a graphic's place in the drawing order and whether a screen point hits it, from the
 * object tree as it stands at the call. Depth climbs to the root canvas, then walks down again
 * counting graphics until it meets its own; Raycast leaves the geometry to the object's
 * RectLayout.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/object.h"
#include "platform/reflect/registration.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_layout.h"

DH_COMPONENT(platform::Graphic, platform::Component, color, raycastTarget)
DH_ENUM(platform::ImageType, Simple, Sliced, Tiled, Filled)
DH_ENUM(platform::FillMethod, Horizontal, Vertical, Radial90, Radial180, Radial360)
DH_COMPONENT(platform::Image, platform::Graphic, sprite, type, fillMethod, fillOrigin,
             (fillAmount, FillAmount, SetFillAmount))

namespace platform {

RectLayout* Graphic::GetRectLayout() const {
  return GetObject().GetComponent<RectLayout>();
}

Canvas* Graphic::GetCanvas() const {
  for (const Object* o = &GetObject(); o; o = o->Parent()) {
    if (Canvas* canvas = o->GetComponent<Canvas>()) return canvas;
  }
  return nullptr;
}

namespace {

// Counts the graphics drawn before `target` below `object`, depth first; true once found.
bool CountBefore(const Object& object, const Graphic& target, int& count) {
  // An inactive object ends its whole branch, so a target on one is not found and Depth gives -1.
  if (!object.ActiveInHierarchy()) return false;
  for (Graphic* g : object.GetComponents<Graphic>()) {
    // Matched before the enabled test, so a disabled graphic on an active object still has a
    // depth.
    if (g == &target) return true;
    if (g->IsActiveAndEnabled()) ++count;
  }
  for (const auto& child : object.Children()) {
    if (CountBefore(*child, target, count)) return true;
  }
  return false;
}

}  // namespace

int Graphic::Depth() const {
  const Canvas* canvas = GetCanvas();
  if (!canvas) return -1;
  int count = 0;
  return CountBefore(canvas->RootCanvas()->GetObject(), *this, count) ? count : -1;
}

bool Graphic::Raycast(const Vec2& screenPoint, const Camera* camera) const {
  if (!raycastTarget || !IsActiveAndEnabled()) return false;
  const RectLayout* layout = GetRectLayout();
  return layout && RectangleContainsScreenPoint(*layout, screenPoint, camera);
}

void Image::SetFillAmount(float amount) {
  // std::clamp would let a NaN through, as comparisons with one are false.
  if (std::isnan(amount)) return;
  fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace platform
