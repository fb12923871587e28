/*
 * Appends one left-button pointer per reported touch; ended and cancelled touches are appended
 * too, with `pressed` false, so their last position still reaches the consumer.
 */
#include "platform/ui/touch_pointer_feed.h"

#include "platform/input/input_system.h"

namespace platform {

void TouchPointerFeed::Collect(std::vector<PointerState>& out) {
  for (const Touch& touch : input_.GetTouchscreen().Touches()) {
    PointerState state;
    state.pointerId = touch.fingerId;
    state.position = touch.position;
    state.pressed = touch.phase == TouchPhase::Began || touch.phase == TouchPhase::Moved ||
                    touch.phase == TouchPhase::Stationary;
    state.button = PointerButton::Left;
    out.push_back(state);
  }
}

}  // namespace platform
