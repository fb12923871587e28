/*
 * Turns pointer input into a scroll bar value and a content offset, and keeps the two in step. A
 * bar stores its value and shows it through the handle's anchors, while a scroll view stores no
 * position: it measures the content against the viewport whenever one is needed. A bar's change
 * event moves the content, and moved content writes back to the bars without raising their events,
 * so the two do not chase each other. The listeners that link them exist between OnEnable and
 * OnDisable.
 */
#include "platform/ui/scroll.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/object.h"
#include "platform/reflect/registration.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_layout.h"

DH_ENUM(platform::ScrollBarDirection, LeftToRight, RightToLeft, BottomToTop, TopToBottom)
DH_COMPONENT(platform::ScrollBar, platform::Selectable, direction, handleRect, numberOfSteps,
             onValueChanged, (value, Value, SetValue), (size, Size, SetSize), SetValue,
             SetValueWithoutNotify)
DH_COMPONENT(platform::ScrollRect, platform::Component, content, viewport, horizontal, vertical,
             horizontalScrollbar, verticalScrollbar, onValueChanged,
             (horizontalNormalizedPosition, HorizontalNormalizedPosition,
              SetHorizontalNormalizedPosition),
             (verticalNormalizedPosition, VerticalNormalizedPosition,
              SetVerticalNormalizedPosition))

namespace platform {

namespace {

bool Reversed(ScrollBarDirection d) {
  return d == ScrollBarDirection::RightToLeft || d == ScrollBarDirection::TopToBottom;
}

const Camera* CameraOf(const RectLayout& rect) {
  const Canvas* canvas = rect.RootCanvas();
  return canvas ? canvas->EventCamera() : nullptr;
}

}  // namespace

bool ScrollBar::IsVertical() const {
  return direction == ScrollBarDirection::BottomToTop ||
         direction == ScrollBarDirection::TopToBottom;
}

// With 5 steps the values lie 0.25 apart: 0.3 * 4 = 1.2 rounds to 1 and gives 0.25. A count of 0
// or 1 leaves the value continuous, which also keeps the division away from zero.
float ScrollBar::Snap(float value) const {
  value = std::clamp(value, 0.0f, 1.0f);
  if (numberOfSteps > 1) {
    const float steps = static_cast<float>(numberOfSteps - 1);
    value = std::round(value * steps) / steps;
  }
  return value;
}

void ScrollBar::SetValue(float value) {
  if (std::isnan(value)) return;
  const float next = Snap(value);
  // Compared after snapping, so a drag that stays within one step raises no event.
  if (next == value_) return;
  value_ = next;
  // The handle is placed before the listeners run, so they see it at the new value.
  UpdateVisuals();
  onValueChanged.Invoke(value_);
}

void ScrollBar::SetValueWithoutNotify(float value) {
  if (std::isnan(value)) return;
  value_ = Snap(value);
  UpdateVisuals();
}

void ScrollBar::SetSize(float size) {
  if (std::isnan(size)) return;
  size_ = std::clamp(size, 0.0f, 1.0f);
  UpdateVisuals();
}

// The handle covers `size_` of the track and the value spreads over what is left. Value 0.25 with
// size 0.2 starts at 0.25 * 0.8 = 0.2, giving anchors 0.2 to 0.4; reversed, it starts at 1 - 0.2 -
// 0.2 = 0.6. Across the track the anchors span the full width.
void ScrollBar::UpdateVisuals() const {
  RectLayout* handle = handleRect.Get();
  if (!handle) return;
  const int axis = IsVertical() ? 1 : 0;
  float start = value_ * (1 - size_);
  if (Reversed(direction)) start = 1 - size_ - start;
  Vec2 lo(0, 0), hi(1, 1);
  lo[axis] = start;
  hi[axis] = start + size_;
  handle->anchorMin = lo;
  handle->anchorMax = hi;
}

void ScrollBar::OnPointerDown(PointerEventData& event) {
  Selectable::OnPointerDown(event);
  // A press counts as a drag to the same point, so the handle jumps to the pointer at once.
  OnDrag(event);
}

void ScrollBar::OnDrag(PointerEventData& event) {
  if (!IsInteractable()) return;
  const RectLayout* track = GetObject().GetComponent<RectLayout>();
  if (!track) return;
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(*track, event.position, CameraOf(*track), local)) return;
  const Rect r = track->GetRect();
  const int axis = IsVertical() ? 1 : 0;
  const float length = axis ? r.height : r.width;
  const float free = length * (1 - size_);
  // A handle as long as its track has no room to move, and the division below needs a positive
  // length.
  if (free <= 0) return;
  // The handle's centre follows the pointer.
  const float along = (axis ? local.y - r.y : local.x - r.x) - length * size_ * 0.5f;
  // On a track of 200 with size 0.2, a pointer 100 along gives (100 - 20) / 160 = 0.5. Past the
  // ends t leaves 0..1 and SetValue clamps it.
  float t = along / free;
  if (Reversed(direction)) t = 1 - t;
  SetValue(t);
}

// --- ScrollRect ---

namespace {

// Bounds of `rect` in `space`'s local coordinates, per axis: min and max.
void BoundsIn(const RectLayout& rect, const RectLayout& space, Vec2& lo, Vec2& hi) {
  // Going through world space lets the two rectangles sit anywhere in the tree; taking all four
  // corners keeps the box right when the content is rotated or mirrored relative to the view.
  const glm::mat4 toSpace = glm::inverse(space.LocalToWorld());
  lo = Vec2(std::numeric_limits<float>::max());
  hi = Vec2(std::numeric_limits<float>::lowest());
  for (const Vec3& corner : rect.WorldCorners()) {
    const Vec2 p(toSpace * glm::vec4(corner, 1));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
}

}  // namespace

// For a view from 0 to 100 and content from -50 to 250, 200 units are hidden and the position is
// 50 / 200 = 0.25. The result is not clamped: content pulled past an edge gives a value outside
// 0..1, which OnDrag relies on.
float ScrollRect::Normalized(int axis) const {
  const RectLayout* c = content.Get();
  const RectLayout* view = viewport ? viewport.Get() : GetObject().GetComponent<RectLayout>();
  if (!c || !view) return 0;
  const Rect v = view->GetRect();
  Vec2 lo, hi;
  BoundsIn(*c, *view, lo, hi);
  const float viewMin = axis ? v.y : v.x;
  const float viewSize = axis ? v.height : v.width;
  const float hidden = (hi[axis] - lo[axis]) - viewSize;
  // Content that fits has no range to divide by, so the answer is one end or the other.
  if (hidden <= 0) return viewMin > lo[axis] ? 1.0f : 0.0f;
  return (viewMin - lo[axis]) / hidden;
}

void ScrollRect::SetNormalized(int axis, float position) {
  if (std::isnan(position)) return;
  RectLayout* c = content.Get();
  const RectLayout* view = viewport ? viewport.Get() : GetObject().GetComponent<RectLayout>();
  if (!c || !view) return;
  const Rect v = view->GetRect();
  Vec2 lo, hi;
  BoundsIn(*c, *view, lo, hi);
  const float viewMin = axis ? v.y : v.x;
  const float viewSize = axis ? v.height : v.width;
  const float hidden = (hi[axis] - lo[axis]) - viewSize;
  // Inverse of Normalized: position 0.25 with 200 hidden puts the content's lower edge 50 before
  // the view's. Content that fits has its lower or left edge aligned with the view's, whatever the
  // position.
  const float wantedMin = viewMin - std::clamp(position, 0.0f, 1.0f) * std::max(hidden, 0.0f);
  const float shift = wantedMin - lo[axis];
  // A negligible shift counts as no move, so neither the bars nor the listeners are told.
  if (std::fabs(shift) < 1e-6f) return;
  c->anchoredPosition[axis] += shift;
  UpdateScrollbars();
  onValueChanged.Invoke(NormalizedPosition());
}

float ScrollRect::HorizontalNormalizedPosition() const {
  return Normalized(0);
}
float ScrollRect::VerticalNormalizedPosition() const {
  return Normalized(1);
}
void ScrollRect::SetHorizontalNormalizedPosition(float position) {
  SetNormalized(0, position);
}
void ScrollRect::SetVerticalNormalizedPosition(float position) {
  SetNormalized(1, position);
}

// Sets each bar's handle to the visible share of the content, 100 / 300 for the ranges above, and
// its value to the current position. While `updating_` is set, nested calls and bar events are
// ignored.
void ScrollRect::UpdateScrollbars() {
  if (updating_) return;
  updating_ = true;
  const RectLayout* c = content.Get();
  const RectLayout* view = viewport ? viewport.Get() : GetObject().GetComponent<RectLayout>();
  if (c && view) {
    const Rect v = view->GetRect();
    Vec2 lo, hi;
    BoundsIn(*c, *view, lo, hi);
    const Vec2 contentSize = hi - lo;
    if (ScrollBar* bar = horizontalScrollbar.Get()) {
      bar->SetSize(contentSize.x > 0 ? std::min(1.0f, v.width / contentSize.x) : 1.0f);
      bar->SetValueWithoutNotify(HorizontalNormalizedPosition());
    }
    if (ScrollBar* bar = verticalScrollbar.Get()) {
      bar->SetSize(contentSize.y > 0 ? std::min(1.0f, v.height / contentSize.y) : 1.0f);
      bar->SetValueWithoutNotify(VerticalNormalizedPosition());
    }
  }
  updating_ = false;
}

void ScrollRect::OnHorizontalBar(float value) {
  if (!updating_) SetHorizontalNormalizedPosition(value);
}
void ScrollRect::OnVerticalBar(float value) {
  if (!updating_) SetVerticalNormalizedPosition(value);
}

// Only the bars set at this moment get a listener; one assigned later does not drive the content
// until the next OnEnable.
void ScrollRect::OnEnable() {
  if (ScrollBar* bar = horizontalScrollbar.Get()) {
    bar->onValueChanged.AddListener(this, &ScrollRect::OnHorizontalBar);
  }
  if (ScrollBar* bar = verticalScrollbar.Get()) {
    bar->onValueChanged.AddListener(this, &ScrollRect::OnVerticalBar);
  }
  UpdateScrollbars();
}

void ScrollRect::OnDisable() {
  if (ScrollBar* bar = horizontalScrollbar.Get()) {
    bar->onValueChanged.RemoveListener(this, &ScrollRect::OnHorizontalBar);
  }
  if (ScrollBar* bar = verticalScrollbar.Get()) {
    bar->onValueChanged.RemoveListener(this, &ScrollRect::OnVerticalBar);
  }
}

void ScrollRect::OnBeginDrag(PointerEventData& /*event*/) {}

void ScrollRect::OnDrag(PointerEventData& event) {
  RectLayout* c = content.Get();
  if (!c) return;
  // Pointer movement in canvas units moves the content along the enabled axes.
  const Canvas* canvas = c->RootCanvas();
  // The delta is in screen pixels: at a scale factor of 2, a move of 10 pixels shifts the content
  // by 5 units.
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  Vec2 move = event.delta / scale;
  if (!horizontal) move.x = 0;
  if (!vertical) move.y = 0;
  if (move == Vec2(0)) return;
  c->anchoredPosition += move;
  // Keep the content within its scroll range.
  if (horizontal) SetNormalized(0, std::clamp(Normalized(0), 0.0f, 1.0f));
  // Writing the clamped position back pulls overshot content to the edge, 1.1 becoming 1; within
  // range the shift is negligible and nothing moves.
  if (vertical) SetNormalized(1, std::clamp(Normalized(1), 0.0f, 1.0f));
  // Needed because SetNormalized returns before updating the bars when the content was already
  // within range.
  UpdateScrollbars();
  onValueChanged.Invoke(NormalizedPosition());
}

}  // namespace platform
