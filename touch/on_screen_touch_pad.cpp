/*
 * Forwards each drag event straight to the control, scaled and without accumulating anything; the
 * only setup is the one-time image change in Awake.
 */
#include "touch/on_screen_touch_pad.h"

#include "platform/engine/object.h"
#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"

DH_COMPONENT(OnScreenTouchPad, platform::OnScreenControl, sensitivity, invisible)

void OnScreenTouchPad::Awake() {
  if (!invisible) return;
  if (auto* image = GetComponent<platform::Image>()) image->color = platform::Color(1, 1, 1, 0);
}

void OnScreenTouchPad::OnDrag(platform::PointerEventData& event) {
  SendValueToControl(event.delta * sensitivity);
}
