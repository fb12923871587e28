/*
 * Runs the UI's share of each frame. InputUpdate gathers the pointers of all feeds into one
 * scratch list, passes them to the current event system, closes the pointer round with EndPointers
 * and then lets Navigate turn held keys and sticks into single events. The held direction, repeat
 * time and submit state carry over between frames.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input_system.h"

namespace platform {

void MousePointerFeed::Collect(std::vector<PointerState>& out) {
  const Mouse& mouse = input_.GetMouse();
  PointerState state;
  state.pointerId = -1;
  state.position = mouse.Position().ReadVector2();
  state.pressed = mouse.LeftButton().IsPressed();
  state.button = PointerButton::Left;
  out.push_back(state);
}

void TouchPointerFeed::Collect(std::vector<PointerState>& out) {
  for (const Touch& touch : input_.GetTouchscreen().Touches()) {
    // A skipped finger is simply absent from this frame's list, whereas an ended one is still
    // reported, unpressed, at its last position.
    if (touch.phase == TouchPhase::Canceled || touch.phase == TouchPhase::None) continue;
    PointerState state;
    state.pointerId = touch.fingerId;
    state.position = touch.position;
    state.pressed = touch.phase != TouchPhase::Ended;
    out.push_back(state);
  }
}

UiSystem::UiSystem(Engine& engine, const InputSystem* input)
    : engine_(engine), registry_(engine), input_(input) {
  engine_.SetService<UiSystem>(this);
  engine_.AddSubsystem(this);
}

UiSystem::~UiSystem() {
  engine_.RemoveSubsystem(this);
  if (engine_.Service<UiSystem>() == this) engine_.SetService<UiSystem>(nullptr);
}

void UiSystem::RemoveFeed(PointerFeed* feed) {
  feeds_.erase(std::remove(feeds_.begin(), feeds_.end(), feed), feeds_.end());
}

void UiSystem::InputUpdate() {
  EventSystem* events = EventSystem::Current(engine_);
  if (!events) return;
  // The list is a member so its capacity is reused from frame to frame.
  scratch_.clear();
  for (PointerFeed* feed : feeds_)
    feed->Collect(scratch_);
  // Each pointer is handled against a live event system: a handler may switch it off.
  const Ref<EventSystem> live(events);
  for (const PointerState& state : scratch_) {
    if (!live || !live->IsActiveAndEnabled()) return;
    live->ProcessPointer(state);
  }
  // Checked once more because the last pointer's handlers may also have disabled or destroyed the
  // event system.
  if (!live || !live->IsActiveAndEnabled()) return;
  live->EndPointers();
  if (live->sendNavigationEvents) Navigate(*live);
}

namespace {

MoveDirection DirectionOf(Vec2 v, float deadZone) {
  if (std::fabs(v.x) <= deadZone && std::fabs(v.y) <= deadZone) return MoveDirection::None;
  // The longer axis wins, and an exact diagonal counts as vertical: (1, 1) gives Up.
  if (std::fabs(v.x) > std::fabs(v.y)) return v.x > 0 ? MoveDirection::Right : MoveDirection::Left;
  return v.y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

bool Pressed(const Keyboard& keyboard, std::string_view key) {
  const Control* c = keyboard.Key(key);
  return c && c->IsPressed();
}

}  // namespace

void UiSystem::Navigate(EventSystem& events) {
  if (!input_) return;
  const Keyboard& keyboard = input_->GetKeyboard();
  const Gamepad& gamepad = input_->GetGamepad();
  // All devices add into one vector, so opposite arrows cancel out and a stick at 0.3 plus a d-pad
  // press counts as one move.
  Vec2 move(0);
  if (Pressed(keyboard, "leftArrow")) move.x -= 1;
  if (Pressed(keyboard, "rightArrow")) move.x += 1;
  if (Pressed(keyboard, "upArrow")) move.y += 1;
  if (Pressed(keyboard, "downArrow")) move.y -= 1;
  if (gamepad.Connected()) {
    move += gamepad.LeftStick().ReadVector2();
    if (const Control* dpad = gamepad.FindControl("dpad")) move += dpad->ReadVector2();
  }
  const MoveDirection direction = DirectionOf(move, 0.5f);
  const double now = engine_.GetTime().time;
  if (direction == MoveDirection::None) {
    // Forgetting the direction makes the next press act at once instead of waiting for the repeat.
    held_ = MoveDirection::None;
  } else if (direction != held_) {
    held_ = direction;
    // With the default timing, a direction held from 10.0 s moves at 10.0, then from 10.5 on about
    // every 0.1 s, at most once a frame.
    nextRepeat_ = now + repeatDelay;
    events.Move(direction);
  } else if (now >= nextRepeat_) {
    nextRepeat_ = now + repeatRate;
    events.Move(direction);
  }

  const bool submit =
      Pressed(keyboard, "enter") || (gamepad.Connected() && gamepad.ButtonSouth().IsPressed());
  // Submit fires on the frame the input goes down; holding it, or adding the second device while
  // the first is held, does not fire again.
  if (submit && !submitHeld_) events.Submit();
  submitHeld_ = submit;
}

}  // namespace platform
