#pragma once

#include "platform/engine/level_event.h"
#include "platform/engine/ref.h"
#include "platform/ui/selectable.h"

namespace platform {

class RectLayout;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A slider widget: a value kept within [minValue, maxValue] (whole numbers when asked) and
// a value-changed event raised whenever the value changes. Dragging over it (or over its
// `handleRect`'s parent area) sets the value from the pointer's place along `direction`;
// `fillRect` and `handleRect`, when set, follow the value. Selected, it steps its value by a
// tenth of the range (by one with whole numbers) on moves along its direction; moves across
// it move the selection.
class Slider final : public Selectable, public DragHandler {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectLayout> fillRect;
  Ref<RectLayout> handleRect;
  LevelEvent<float> onValueChanged;

  [[nodiscard]] float Value() const { return value_; }
  // Clamps `value` into the range; raises onValueChanged when the stored value changes. A
  // value that is not a number is ignored.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // The value as a fraction of the range, 0 when the range is empty.
  [[nodiscard]] float NormalizedValue() const;
  void SetNormalizedValue(float fraction);

  void OnPointerDown(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  bool OnMove(MoveDirection direction) override;

 private:
  [[nodiscard]] float Clamp(float value) const;
  void UpdateVisuals() const;
  void SetFromPointer(const PointerEventData& event);
  float value_ = 0;
};

}  // namespace platform
