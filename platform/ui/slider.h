#pragma once

#include "platform/engine/component.h"
#include "platform/engine/level_event.h"

namespace platform {

// A slider widget: a value kept within [minValue, maxValue] (whole numbers when asked) and
// a value-changed event raised whenever the value changes.
class Slider final : public Component {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  LevelEvent<float> onValueChanged;

  [[nodiscard]] float Value() const { return value_; }
  // Clamps `value` into the range; raises onValueChanged when the stored value changes. A
  // value that is not a number is ignored.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // The value as a fraction of the range, 0 when the range is empty.
  [[nodiscard]] float NormalizedValue() const;

 private:
  [[nodiscard]] float Clamp(float value) const;
  float value_ = 0;
};

}  // namespace platform
