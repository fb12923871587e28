#pragma once

#include "platform/engine/component.h"

namespace platform {

// The character-input role of the movement kit: the component a WalkerController reads
// walking and jumping from each frame. The game's input adapters implement it. The queries
// only report stored values and have no side effects.
class CharacterInputSource : public Component {
 public:
  [[nodiscard]] virtual float GetHorizontalInput() const = 0;  // -1 left .. 1 right
  [[nodiscard]] virtual float GetVerticalInput() const = 0;    // -1 back .. 1 forward
  [[nodiscard]] virtual bool GetJumpInput() const = 0;         // jump control held
};

// The camera-input role of the movement kit: look values a WalkerController turns the view
// by each frame, scaled by its camera speed. Positive horizontal turns right, positive
// vertical turns down. No side effects.
class CameraInputSource : public Component {
 public:
  [[nodiscard]] virtual float GetHorizontalLook() const = 0;
  [[nodiscard]] virtual float GetVerticalLook() const = 0;
};

}  // namespace platform
