#pragma once

#include "platform/input/player_input.h"
#include "platform/ui/pointer_events.h"

// A drag area ("Input/On-Screen TouchPad"): an on-screen control that sends each drag
// event's pointer movement, times `sensitivity`, to `m_ControlPath` (a delta control). It
// sends only while dragged: after the last drag event nothing more, not even a zero. With
// `invisible` its image is made fully transparent and still catches pointers.
class OnScreenTouchPad final : public platform::OnScreenControl,
                               public platform::DragHandler,
                               public platform::PointerDownHandler,
                               public platform::PointerUpHandler {
 public:
  float sensitivity = 1.0f;  // the level editor offers 0 to 10
  bool invisible = true;

  void Awake() override;
  void OnDrag(platform::PointerEventData& event) override;
  void OnPointerDown(platform::PointerEventData& /*event*/) override {}
  void OnPointerUp(platform::PointerEventData& /*event*/) override {}
};
