#pragma once

#include <optional>

#include "platform/engine/ref.h"
#include "platform/input/player_input.h"
#include "platform/ui/pointer_events.h"
#include "touch/ad_joystick.h"

// The fire button of the look-and-fire stick: an on-screen button control that holds 0 while
// the stick is in use and 1 once it is released, so the action bound to its path fires once
// per release. Only its stick presses and releases it; it takes no pointer events itself.
class ShootBtn final : public platform::OnScreenControl {
 public:
  void OnPointerDown();  // sends 0
  void OnPointerUp();    // sends 1
};

// The look-and-fire stick: built like AdJoystick, but it follows one finger by its id from
// touch-down to release, sends its value times `slowMulti` (aiming turns the view slowly),
// and drives the ShootBtn among its children: pressed (0) by every drag step of the followed
// finger, released (1) when that finger lifts, is cancelled, leaves the screen's touches or
// goes over other UI. A frame without any touch changes nothing.
class ShootJoystick final : public AdJoystick {
 public:
  platform::Ref<ShootBtn> shootBtn;  // found when created
  float slowMulti = 0.4f;
  std::optional<int> fingerId;  // the followed finger; none while idle

  // A drag step, then the fire button pressed.
  void OnPointerDown(platform::Vec2 position) override;
  // Value and handle back to the centre, the finger let go, the fire button released.
  void OnPointerUp() override;

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
};

// The touch pause button: lifting a finger (or the mouse button) that went down on it pauses
// play through the first active S_EscPause of the loaded scenes. Pressing and clicking do
// nothing.
class StopBtn final : public platform::Component,
                      public platform::PointerClickHandler,
                      public platform::PointerDownHandler,
                      public platform::PointerUpHandler {
 public:
  void OnPointerClick(platform::PointerEventData& /*event*/) override {}
  void OnPointerDown(platform::PointerEventData& /*event*/) override {}
  void OnPointerUp(platform::PointerEventData& event) override;
};
