#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace platform {
class Slider;
}

// Shows and edits one look sensitivity of RebindSaveLoad through a slider: shows the current
// value when enabled; SetValue (wired to the slider's value-changed event by the scene)
// changes the sensitivity without storing it.
class S_SensivitySlider final : public platform::Component {
 public:
  enum class SensivityType : std::int32_t { Mouse = 0, Joystick = 1 };

  SensivityType sensivityType = SensivityType::Mouse;
  platform::Ref<platform::Slider> slider;

  void SetValue(float value);
  void OnEnable() override;
};
