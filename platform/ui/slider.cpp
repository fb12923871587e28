#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect/registration.h"

DH_COMPONENT(platform::Slider, platform::Component, minValue, maxValue, wholeNumbers,
             (value, Value, SetValue), onValueChanged, SetValue, SetValueWithoutNotify)

namespace platform {

float Slider::Clamp(float value) const {
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  value = std::clamp(value, lo, hi);
  return wholeNumbers ? std::round(value) : value;
}

void Slider::SetValue(float value) {
  if (std::isnan(value)) return;
  const float next = Clamp(value);
  if (next == value_) return;
  value_ = next;
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
  if (std::isnan(value)) return;
  value_ = Clamp(value);
}

float Slider::NormalizedValue() const {
  const float range = maxValue - minValue;
  return range == 0 ? 0.0F : (value_ - minValue) / range;
}

}  // namespace platform
