#pragma once

#include <memory>

#include "input/input_controls.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace platform {
class EventSystem;
}

// Keeps one UI event system: the touch panel brings its own (`es`), which it switches off
// when enabled while another one is active already, and leaves on when it is alone. While it
// exists it also holds an enabled copy of the player action set.
class OneES final : public platform::Component {
 public:
  platform::Ref<platform::EventSystem> es;
  std::unique_ptr<InputControls> m_Input;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
};
