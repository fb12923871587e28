/*
 * Keeps one number within a range and mirrors it in the anchors of the fill and handle rectangles.
 * Pointer input becomes a fraction of the area's length, then a value through SetNormalizedValue,
 * while navigation moves add a step; both end in SetValue, which clamps, stores, redraws and then
 * notifies.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/object.h"
#include "platform/reflect/registration.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_layout.h"

DH_ENUM(platform::SliderDirection, LeftToRight, RightToLeft, BottomToTop, TopToBottom)
DH_COMPONENT(platform::Slider, platform::Selectable, minValue, maxValue, wholeNumbers, direction,
             fillRect, handleRect, (value, Value, SetValue), onValueChanged, SetValue,
             SetValueWithoutNotify)

namespace platform {

// The bounds are ordered first because std::clamp requires lo <= hi, and minValue may be the
// larger one.
float Slider::Clamp(float value) const {
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  value = std::clamp(value, lo, hi);
  return wholeNumbers ? std::round(value) : value;
}

void Slider::SetValue(float value) {
  // NaN compares unequal to everything, so it would pass the equality test below and be stored.
  if (std::isnan(value)) return;
  const float next = Clamp(value);
  if (next == value_) return;
  value_ = next;
  // The visuals and the stored value are up to date before listeners run, so a listener that reads
  // the slider sees the new state.
  UpdateVisuals();
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
  if (std::isnan(value)) return;
  // There is no early return for an equal value, so this also redraws after the range or direction
  // has changed.
  value_ = Clamp(value);
  UpdateVisuals();
}

float Slider::NormalizedValue() const {
  const float range = maxValue - minValue;
  // An inverted range works too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  return range == 0 ? 0.0F : (value_ - minValue) / range;
}

void Slider::SetNormalizedValue(float fraction) {
  if (std::isnan(fraction)) return;
  SetValue(minValue + (maxValue - minValue) * std::clamp(fraction, 0.0f, 1.0f));
}

bool Slider::OnMove(MoveDirection move) {
  const bool vertical =
      direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  float sign = 0;
  if (!vertical && move == MoveDirection::Right) sign = 1;
  if (!vertical && move == MoveDirection::Left) sign = -1;
  if (vertical && move == MoveDirection::Up) sign = 1;
  if (vertical && move == MoveDirection::Down) sign = -1;
  // A move across the slider, or one on a slider that refuses interaction, is left for the
  // selection. A move along it returns true even at the end of the range, so the selection stays.
  if (sign == 0 || !IsInteractable()) return false;
  if (reversed) sign = -sign;
  const float step = wholeNumbers ? 1.0F : std::fabs(maxValue - minValue) * 0.1F;
  // An inverted range flips the sign so the handle still follows the move: from 10 to 0 with
  // LeftToRight, Right subtracts 1 and the fraction grows.
  SetValue(value_ + (minValue <= maxValue ? sign : -sign) * step);
  return true;
}

void Slider::UpdateVisuals() const {
  const bool vertical =
      direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = vertical ? 1 : 0;
  const float t = NormalizedValue();
  if (RectLayout* fill = fillRect.Get()) {
    Vec2 lo(0, 0), hi(1, 1);
    // With t = 0.3 the fill spans 0 to 0.3 along the axis, or 0.7 to 1 when reversed; across the
    // axis it keeps the full extent.
    if (reversed) {
      lo[axis] = 1 - t;
    } else {
      hi[axis] = t;
    }
    fill->anchorMin = lo;
    fill->anchorMax = hi;
  }
  if (RectLayout* handle = handleRect.Get()) {
    Vec2 lo(0, 0), hi(1, 1);
    // Equal anchors on the axis pin the handle to one point, while the other axis stays stretched.
    lo[axis] = hi[axis] = reversed ? 1 - t : t;
    handle->anchorMin = lo;
    handle->anchorMax = hi;
  }
}

void Slider::SetFromPointer(const PointerEventData& event) {
  if (!IsInteractable()) return;
  // The value follows the pointer across the handle's area (the handle's parent), else the
  // slider's own rectangle.
  const RectLayout* area = nullptr;
  if (const RectLayout* handle = handleRect.Get()) {
    if (const Object* parent = handle->GetObject().Parent())
      area = parent->GetComponent<RectLayout>();
  }
  if (!area) area = GetObject().GetComponent<RectLayout>();
  if (!area) return;
  const Canvas* canvas = area->RootCanvas();
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(*area, event.position,
                                          canvas ? canvas->EventCamera() : nullptr, local)) {
    return;
  }
  const Rect r = area->GetRect();
  const bool vertical =
      direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const float length = vertical ? r.height : r.width;
  if (length <= 0) return;
  // Subtracting the rectangle's origin makes the result independent of the pivot: x = -25 in a
  // rectangle from -50 with width 100 gives 0.25, or 0.75 when reversed.
  float t = vertical ? (local.y - r.y) / length : (local.x - r.x) / length;
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) {
    t = 1 - t;
  }
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& event) {
  // Selection comes first, so value listeners run after the slider has asked to be selected.
  Selectable::OnPointerDown(event);
  SetFromPointer(event);
}

void Slider::OnDrag(PointerEventData& event) {
  SetFromPointer(event);
}

}  // namespace platform
