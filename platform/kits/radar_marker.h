#pragma once

#include "platform/engine/component.h"

namespace platform {

// Shows its object on the radar while the component is enabled and the object active
// (Component::SetEnabled switches it).
class RadarMarker final : public Component {
 public:
  [[nodiscard]] bool IsOnRadar() const { return IsActiveAndEnabled(); }
};

}  // namespace platform
