/*
 * Update picks one touch and leaves its scaled movement in `input`; LateUpdate sends whatever is
 * there, which is zero when no touch qualified.
 */
#include "touch/touch_rotate.h"

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/input/input_system.h"
#include "platform/reflect/registration.h"
#include "touch/touch_hits.h"

DH_COMPONENT(TouchRotate, platform::OnScreenControl, sensitivity, maxRotate)

void TouchRotate::Update() {
  input = platform::Vec2(0);
  const auto* system = GetEngine().Service<platform::InputSystem>();
  if (!system) return;
  const std::vector<platform::Touch>& touches = system->GetTouchscreen().Touches();
  if (touches.empty()) return;
  for (std::size_t i = 0; i < touches.size(); ++i) {
    const platform::Touch& touch = touches[i];
    if (touch.phase != platform::TouchPhase::Moved) continue;
    const auto& hits = TouchHits::Find(GetEngine(), touch.position, rayResult);
    // Hits whose object no longer resolves do not count as UI.
    if (std::any_of(hits.begin(), hits.end(),
                    [](const platform::RaycastResult& hit) { return hit.gameObject.Get(); }))
      continue;
    const platform::Vec2 d = touch.delta;
    const float length = glm::length(d);
    const float capped = length < maxRotate ? length : maxRotate;
    // Avoids dividing by a length of zero or nearly zero.
    const platform::Vec2 unit = length > 0.00001f ? d / length : platform::Vec2(0);
    // With a delta of (3, 4), `maxRotate` 1 and `sensitivity` 2, the length 5 is capped to 1, the
    // unit is (0.6, 0.8) and the result (1.2, 1.6).
    input = unit * (sensitivity * capped);
    return;
  }
}

void TouchRotate::LateUpdate() {
  SendValueToControl(input);
}
