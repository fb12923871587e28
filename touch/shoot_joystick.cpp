/*
 * Polls touches in Update, leaves the frame's value in the inherited `input` and sends it in
 * LateUpdate; the fire button is driven along the way by the stick's own press and release.
 * `fingerId` carries the followed touch between frames, while `input` is rebuilt from zero in each
 * Update. The pause button is independent of the stick and acts on pointer release.
 */
#include "touch/shoot_joystick.h"

#include "core/game_flow.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/input/controls.h"
#include "platform/reflect/registration.h"
#include "platform/ui/rect_layout.h"

DH_COMPONENT(ShootBtn, platform::OnScreenControl, OnPointerDown, OnPointerUp)
DH_COMPONENT(ShootJoystick, AdJoystick, shootBtn, slowMulti)
DH_COMPONENT(StopBtn, platform::Component)

void ShootBtn::OnPointerDown() {
  SendValueToControl(0.0f);
}

void ShootBtn::OnPointerUp() {
  SendValueToControl(1.0f);
}

void ShootJoystick::Awake() {
  AdJoystick::Awake();
  shootBtn = GetObject().GetComponentInChildren<ShootBtn>();
}

void ShootJoystick::Update() {
  // A followed finger that rests, or moves outside the rectangle, runs no drag step below, so the
  // stick sends zero while the finger stays claimed and the fire button keeps its state.
  input = platform::Vec2(0);
  const std::vector<platform::Touch>* touches = Touches();
  if (!touches || touches->empty()) return;
  for (std::size_t i = 0; i < touches->size(); ++i) {
    const platform::Touch& touch = (*touches)[i];
    const platform::Vec2 position = touch.position;
    // Tested before the finger id, so a followed finger over other UI is skipped here and ends up
    // at the release after the loop.
    if (HasForeignHit(position)) continue;
    if (fingerId && touch.fingerId != *fingerId) continue;
    const bool inside = Contains(position);
    if (!fingerId) {
      if (!inside) continue;
      fingerId = touch.fingerId;
    }
    switch (touch.phase) {
      case platform::TouchPhase::Began:
      case platform::TouchPhase::Moved:
        if (inside) OnPointerDown(position);
        break;
      case platform::TouchPhase::Stationary:
      case platform::TouchPhase::None:
        break;
      case platform::TouchPhase::Ended:
      case platform::TouchPhase::Canceled:
        OnPointerUp();
        break;
    }
    return;
  }
  if (fingerId) OnPointerUp();
}

void ShootJoystick::LateUpdate() {
  SendValueToControl(input * slowMulti);
}

void ShootJoystick::OnPointerDown(platform::Vec2 position) {
  OnDrag(position);
  if (ShootBtn* button = shootBtn.Get()) button->OnPointerDown();
}

void ShootJoystick::OnPointerUp() {
  AdJoystick::OnPointerUp();
  fingerId.reset();
  if (ShootBtn* button = shootBtn.Get()) button->OnPointerUp();
}

void StopBtn::OnPointerUp(platform::PointerEventData& /*event*/) {
  if (auto* pause = GetEngine().FindComponent<S_EscPause>()) {
    pause->Pause();
  } else {
    platform::Log::Warning("StopBtn: no active S_EscPause to pause", &GetObject());
  }
}
