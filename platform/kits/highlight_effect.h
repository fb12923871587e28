#pragma once

#include "platform/engine/component.h"

namespace platform {

// Makes its object glow while `highlighted` is on and the component is enabled. Code
// switches `highlighted`; disabling the component stops the glow whatever the switch says.
class HighlightEffect final : public Component {
 public:
  bool highlighted = false;

  void SetHighlighted(bool on) { highlighted = on; }
  // Whether the object is shown glowing now.
  [[nodiscard]] bool IsGlowing() const { return highlighted && IsActiveAndEnabled(); }
};

}  // namespace platform
