#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"

namespace platform {
class EventSystem;
class PlayerInput;
class Selectable;
}  // namespace platform

// Keeps a menu usable with a gamepad: whenever nothing is selected and the stick moves,
// selects `defaultSelectable`. Each time it is enabled it takes the current event system and
// the level's player input, selects the default and starts watching every 0.1 seconds.
class S_AutoSelect final : public platform::Component {
 public:
  platform::Ref<platform::Selectable> defaultSelectable;
  platform::Ref<platform::EventSystem> eventSystem;
  platform::Ref<platform::PlayerInput> playerInput;

  void AutoSelectDefault();
  // A player input was found, a gamepad is connected and the "Move" action's two-axis value
  // is longer than 0.1.
  [[nodiscard]] bool IsJoystickMoving();

  void OnEnable() override;

 private:
  platform::Sequence Watch();
};
