#pragma once

#include <vector>

#include "platform/engine/math.h"
#include "platform/input/player_input.h"
#include "platform/ui/event_system.h"

// Drag-look over free screen: an on-screen control that polls the touch screen each frame,
// takes the first moving touch that lies over no UI, and sends that touch's movement since
// the previous frame, its length capped at `maxRotate` pixels and scaled by `sensitivity`,
// to `m_ControlPath` (a delta control) after the frame's updates. Every other frame sends
// zero: nothing is kept from one frame to the next.
class TouchRotate final : public platform::OnScreenControl {
 public:
  float sensitivity = 1.0f;  // the level editor offers 0 to 10
  float maxRotate = 1.0f;    // longest finger movement per frame taken into account, in pixels
  platform::Vec2 input{0};
  // The buffer of its own UI ray casts (when no shared TouchHits serves the frame).
  std::vector<platform::RaycastResult> rayResult;

  void Update() override;
  void LateUpdate() override;
};
