/*
 * Collects device changes as queued events and applies them in one pass per InputUpdate. Apply
 * sends control values to SetValue and fingers to ApplyTouch, which feeds the touch screen's own
 * controls back through SetValue. SetValue stores the value and calls NotifyChanged, which
 * evaluates the bound actions at once, so their handlers can run in the middle of a pass and queue
 * more events. A touch event that would hide a phase its finger has just shown moves to waiting_
 * and leads the next update's queue. Asset loading stands apart: LoadAsset caches one result per
 * file and hands out copies.
 */
#include "platform/input/input_system.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/engine/log.h"
#include "platform/input/action_internals.h"

namespace platform {
namespace {

// The name is joined to the asset directory, so path separators are refused, and the leading dot
// test refuses "..". "menu-2.alt" passes, while "../menu" and "a/b" do not.
bool SafeAssetName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
}

}  // namespace

InputSystem::InputSystem(Engine* engine, std::filesystem::path assetDirectory)
    : engine_(engine), assetDirectory_(std::move(assetDirectory)) {
  auto add = [&](std::unique_ptr<Device> device) {
    // The raw pointer has to be taken before the move below empties the unique_ptr.
    devices_.push_back(device.get());
    owned_.push_back(std::move(device));
  };
  // The order is a contract: GetDevice indexes devices_ by DeviceKind and finds the virtual twin
  // five places later, so these lines must follow the order of the enumerators. The casts after
  // the loop rely on it too.
  for (bool isVirtual : {false, true}) {
    add(std::make_unique<Keyboard>(*this, isVirtual));
    add(std::make_unique<Mouse>(*this, isVirtual));
    add(std::make_unique<Gamepad>(*this, isVirtual));
    add(std::make_unique<Touchscreen>(*this, isVirtual));
    add(std::make_unique<Pen>(*this, isVirtual));
  }
  keyboard_ = static_cast<Keyboard*>(devices_[0]);
  mouse_ = static_cast<Mouse*>(devices_[1]);
  gamepad_ = static_cast<Gamepad*>(devices_[2]);
  touchscreen_ = static_cast<Touchscreen*>(devices_[3]);
  pen_ = static_cast<Pen*>(devices_[4]);
  // The flags are set directly rather than through SetConnected, so no deviceChange is raised for
  // devices that are present from the start.
  keyboard_->connected_ = true;
  mouse_->connected_ = true;
  touchscreen_->connected_ = true;
  if (engine_) {
    engine_->SetService<InputSystem>(this);
    engine_->AddSubsystem(this);
  }
}

InputSystem::~InputSystem() {
  if (engine_) {
    engine_->RemoveSubsystem(this);
    // Another system may have taken over the service since, and its registration must stay.
    if (engine_->Service<InputSystem>() == this) engine_->SetService<InputSystem>(nullptr);
  }
  // Actions that outlive the system must not reach back into its devices.
  for (const Ref<InputAction>& ref : actions_) {
    if (InputAction* action = ref.Get()) action->DetachSystem();
  }
}

// Dead references are removed only when the list reaches pruneAt_, which keeps the cost of
// tracking low. The limit then becomes twice the survivors, but at least 64: if 40 of 64 actions
// are still alive it rises to 80, and if 10 are it stays at 64.
void InputSystem::Track(InputAction& action) {
  if (actions_.size() >= pruneAt_) {
    std::erase_if(actions_, [](const Ref<InputAction>& r) { return !r; });
    pruneAt_ = std::max<std::size_t>(64, actions_.size() * 2);
  }
  actions_.emplace_back(&action);
}

Device& InputSystem::GetDevice(DeviceKind kind, bool isVirtual) const {
  return *devices_[static_cast<std::size_t>(kind) + (isVirtual ? 5 : 0)];
}

bool InputSystem::GamepadConnected() const {
  return GetDevice(DeviceKind::Gamepad).Connected() ||
         GetDevice(DeviceKind::Gamepad, true).Connected();
}

Control* InputSystem::FindControl(std::string_view path) const {
  ControlPath parsed;
  if (!ParseControlPath(path, parsed)) return nullptr;
  return GetDevice(parsed.layout).FindControl(parsed.control);
}

void InputSystem::QueueValue(Control& control, Vec2 value) {
  if (control.Parent()) {
    // One axis of a 2D control: the other axis keeps its value when applied.
    Event e{EventKind::Set};
    e.control = &control;
    e.value = value;
    queue_.push_back(e);
    return;
  }
  // Adding or replacing is decided by the control. Two mouse delta events of (3, 0) and (2, 1) in
  // one frame end as (5, 1), while two values for an ordinary control leave the later one.
  Event e{control.accumulates_ ? EventKind::Add : EventKind::Set};
  e.control = &control;
  e.value = value;
  queue_.push_back(e);
}

bool InputSystem::QueueValue(std::string_view path, Vec2 value) {
  Control* control = FindControl(path);
  if (!control) return false;
  QueueValue(*control, value);
  return true;
}

void InputSystem::QueueTouch(int fingerId, TouchPhase phase, Vec2 position, bool isVirtual,
                             std::optional<Vec2> delta) {
  Event e{EventKind::Touch};
  e.device = &GetDevice(DeviceKind::Touchscreen, isVirtual);
  e.fingerId = fingerId;
  e.phase = phase;
  e.value = position;
  e.delta = delta;
  queue_.push_back(e);
}

void InputSystem::QueueCancelTouches() {
  for (bool isVirtual : {false, true}) {
    Event e{EventKind::CancelTouches};
    e.device = &GetDevice(DeviceKind::Touchscreen, isVirtual);
    queue_.push_back(e);
  }
}

void InputSystem::ApplicationFocus(bool hasFocus) {
  if (!hasFocus) QueueCancelTouches();
}

void InputSystem::QueueConnect(DeviceKind kind, bool connected) {
  Event e{connected ? EventKind::Connect : EventKind::Disconnect};
  e.device = &GetDevice(kind);
  queue_.push_back(e);
}

// Replays the queued connection events over the present state, so the last one wins: a connected
// device with a Disconnect and then a Connect queued gives true. The queue itself is left as it
// is.
bool InputSystem::ConnectedAfterQueue(const Device& device) const {
  bool connected = device.Connected();
  for (const Event& e : queue_) {
    if (e.device != &device) continue;
    if (e.kind == EventKind::Connect) connected = true;
    if (e.kind == EventKind::Disconnect) connected = false;
  }
  return connected;
}

bool InputSystem::SendVirtual(std::string_view path, Vec2 value) {
  ControlPath parsed;
  if (!ParseControlPath(path, parsed)) return false;
  Device& device = GetDevice(parsed.layout, true);
  Control* control = device.FindControl(parsed.control);
  if (!control) return false;
  // The Connect must come before the value, because Apply drops values for a disconnected device.
  // Several sends before the next update each queue a Connect, and SetConnected ignores the
  // repeats.
  if (!device.Connected()) {
    Event e{EventKind::Connect};
    e.device = &device;
    queue_.push_back(e);
  }
  QueueValue(*control, value);
  return true;
}

void InputSystem::InputUpdate() {
  // Counted before anything is applied, so presses and releases found in this pass are stamped
  // with this update's number.
  ++updates_;
  // Touches that ended last frame go; the others rest unless an event moves them.
  for (DeviceKind kind : {DeviceKind::Touchscreen}) {
    for (bool isVirtual : {false, true}) {
      auto& screen = static_cast<Touchscreen&>(GetDevice(kind, isVirtual));
      // An empty screen needs no work, since its press control went to zero when the last touch
      // was removed.
      if (screen.touches_.empty()) continue;
      std::erase_if(screen.touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
      });
      for (Touch& t : screen.touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = Vec2(0);
      }
      UpdatePrimaryTouch(screen);
    }
  }
  // Deltas last one frame.
  if (!accumulated_.empty()) {
    // Swapped with a kept buffer, so that neither list allocates from frame to frame.
    resetting_.swap(accumulated_);
    // The reset goes through SetValue so that bound actions also see the delta return to zero.
    // SetValue does not list a zero value again, so nothing is added back here.
    for (Control* c : resetting_)
      SetValue(*c, Vec2(0));
    resetting_.clear();
  }
  // Events queued by handlers below wait for the next update, after those held over.
  applying_.swap(queue_);
  settled_.clear();
  held_.clear();
  // Handlers may append to queue_ and make it reallocate, so the loop walks applying_, which
  // nothing adds to.
  for (const Event& e : applying_) {
    // With Began, Moved and Ended queued for one finger, Began is applied now and the other two
    // wait. The next update applies both, since a move does not settle the finger, and the touch
    // shows Ended. Without the wait the frame would never show Began.
    if (e.kind == EventKind::Touch && MustWait(e)) {
      waiting_.push_back(e);
      held_.push_back({e.device, e.fingerId});
      continue;
    }
    Apply(e);
  }
  applying_.clear();
  if (!waiting_.empty()) {
    waiting_.insert(waiting_.end(), queue_.begin(), queue_.end());
    queue_.swap(waiting_);
    waiting_.clear();
  }
}

// Marks are matched by screen as well as finger, because the real and the virtual screen may use
// the same finger number.
bool InputSystem::MustWait(const Event& e) const {
  auto same = [&](const FingerMark& m) { return m.screen == e.device && m.fingerId == e.fingerId; };
  return std::any_of(settled_.begin(), settled_.end(), same) ||
         std::any_of(held_.begin(), held_.end(), same);
}

void InputSystem::SetMouseAsFinger(bool on) {
  if (mouseAsFinger_ == on) return;
  mouseAsFinger_ = on;
  if (!on && mouseFingerDown_) {
    mouseFingerDown_ = false;
    // The lift is queued, not applied, so the finger stays down on the screen until the next
    // update.
    QueueTouch(kMouseFinger, TouchPhase::Ended, mouse_->Position().ReadVector2());
  }
}

bool InputSystem::ApplyMouseAsFinger(const Event& e) {
  // An event for one axis is judged by its parent, so the delta's axes are swallowed along with
  // the delta itself.
  Control* c = e.control->Parent() ? e.control->Parent() : e.control;
  if (c == &mouse_->LeftButton()) {
    const bool down = e.value.x >= kPressPoint;
    // Only a change of state makes a touch. A repeated press is still taken, so it does not reach
    // the mouse button.
    if (down != mouseFingerDown_) {
      mouseFingerDown_ = down;
      MoveMouseFinger(down ? TouchPhase::Began : TouchPhase::Ended);
    }
    return true;
  }
  if (c == &mouse_->Delta()) return true;
  if (c == &mouse_->Position() && mouseFingerDown_) {
    // Stored before the finger moves, because MoveMouseFinger reads the touch position from the
    // mouse.
    SetValue(*c, e.value);
    MoveMouseFinger(TouchPhase::Moved);
    return true;
  }
  return false;
}

// Applies the touch within the running update instead of queuing it, so the finger moves in the
// same frame as the mouse. A click pressed and released in one frame shows Began now and Ended in
// the next update.
void InputSystem::MoveMouseFinger(TouchPhase phase) {
  Event touch{EventKind::Touch};
  touch.device = touchscreen_;
  touch.fingerId = kMouseFinger;
  touch.phase = phase;
  touch.value = mouse_->Position().ReadVector2();
  // Held over like any other finger's event when its phase must show first.
  if (MustWait(touch)) {
    waiting_.push_back(touch);
    held_.push_back({touch.device, touch.fingerId});
    return;
  }
  ApplyTouch(*touchscreen_, touch);
}

void InputSystem::Apply(const Event& e) {
  switch (e.kind) {
    case EventKind::Set:
    case EventKind::Add: {
      Control& c = *e.control;
      if (!c.GetDevice().Connected()) return;
      if (mouseAsFinger_ && &c.GetDevice() == mouse_ && ApplyMouseAsFinger(e)) return;
      if (Control* parent = c.Parent()) {
        // Axis values are merged into the parent: with the parent at (3, 4), an x event of 5 sets
        // it to (5, 4). Actions bound to the axis still hear of it, as NotifyChanged includes the
        // monitors of the children.
        Vec2 v = parent->value_;
        v[c.component_] = e.value.x;
        SetValue(*parent, v);
        return;
      }
      SetValue(c, e.kind == EventKind::Add ? c.value_ + e.value : e.value);
      return;
    }
    case EventKind::Touch:
      if (e.device->Connected()) ApplyTouch(static_cast<Touchscreen&>(*e.device), e);
      return;
    case EventKind::CancelTouches: {
      auto& screen = static_cast<Touchscreen&>(*e.device);
      bool any = false;
      for (Touch& t : screen.touches_) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Canceled;
        t.delta = Vec2(0);
        // Marks the finger so that a later touch event for it in this update waits, and the
        // Canceled phase stays visible for the frame.
        settled_.push_back({&screen, t.fingerId});
        any = true;
      }
      if (any) UpdatePrimaryTouch(screen);
      return;
    }
    case EventKind::Connect:
      SetConnected(*e.device, true);
      return;
    case EventKind::Disconnect:
      SetConnected(*e.device, false);
      return;
  }
}

// An unchanged value returns early and notifies nobody, so actions are evaluated on changes only.
// The value and the pressed state are both updated before NotifyChanged, because handlers may read
// them.
void InputSystem::SetValue(Control& c, Vec2 value) {
  if (c.type_ != ControlType::Vector2) value.y = 0;
  if (value == c.value_) return;
  c.value_ = value;
  // Each control is listed once however many events it gets. Zero is left out because it needs no
  // reset.
  if (c.accumulates_ && value != Vec2(0) &&
      std::find(accumulated_.begin(), accumulated_.end(), &c) == accumulated_.end()) {
    accumulated_.push_back(&c);
  }
  // The two thresholds give hysteresis: a pressed button holds until its magnitude falls below
  // kReleasePoint, so a value between the points keeps the state it had.
  if (c.type_ == ControlType::Button) {
    const float m = c.Magnitude();
    if (!c.pressed_ && m >= kPressPoint) {
      c.pressed_ = true;
      c.pressedUpdate_ = updates_;
    } else if (c.pressed_ && m < kReleasePoint) {
      c.pressed_ = false;
      c.releasedUpdate_ = updates_;
    }
  }
  NotifyChanged(c);
}

void InputSystem::NotifyChanged(Control& c) {
  if (c.monitors_.empty() &&
      std::all_of(c.children_.begin(), c.children_.end(),
                  [](const Control* child) { return child->monitors_.empty(); })) {
    return;
  }
  // Handlers may enable or disable actions, which edits the monitor lists: work on a copy.
  std::vector<Control::Monitor> local;
  // The outermost call reuses scratch_ to avoid allocating on every change. A call made from
  // inside a handler gets its own list, so the one being walked stays untouched.
  std::vector<Control::Monitor>& list = notifyDepth_ == 0 ? scratch_ : local;
  const std::size_t base = list.size();
  list.insert(list.end(), c.monitors_.begin(), c.monitors_.end());
  for (const Control* child : c.children_) {
    list.insert(list.end(), child->monitors_.begin(), child->monitors_.end());
  }
  ++notifyDepth_;
  for (std::size_t i = base; i < list.size(); ++i) {
    // Tested on each turn, since an earlier handler in this loop may have destroyed or disabled
    // the action.
    InputAction* action = list[i].action.Get();
    if (!action || !action->Enabled()) continue;
    bool seen = false;  // an action bound to the control and to one of its axes
    for (std::size_t k = base; k < i && !seen; ++k)
      seen = list[k].action.Raw() == action;
    if (!seen) action->Evaluate(&c);
  }
  --notifyDepth_;
  list.resize(base);
}

void InputSystem::ApplyTouch(Touchscreen& screen, const Event& e) {
  auto it = std::find_if(screen.touches_.begin(), screen.touches_.end(),
                         [&](const Touch& t) { return t.fingerId == e.fingerId; });
  // Being in the list is not enough to be down, as a finished touch stays there until the next
  // update begins.
  const bool down = it != screen.touches_.end() && it->phase != TouchPhase::Ended &&
                    it->phase != TouchPhase::Canceled;
  const bool finite = std::isfinite(e.value.x) && std::isfinite(e.value.y);
  if (!finite && (e.phase == TouchPhase::Began || !down)) {
    Log::Warning("Touch: finger " + std::to_string(e.fingerId) + " has a " +
                 std::string(TouchPhaseName(e.phase)) +
                 " touch at a position that is not a number; it is ignored");
    return;
  }
  if (e.phase == TouchPhase::Began) {
    settled_.push_back({&screen, e.fingerId});
    if (down) {
      // A finger that is already down starts again where it is now.
      it->phase = TouchPhase::Began;
      it->position = it->startPosition = e.value;
      it->delta = Vec2(0);
    } else {
      if (it != screen.touches_.end()) screen.touches_.erase(it);
      Touch t;
      t.fingerId = e.fingerId;
      t.phase = TouchPhase::Began;
      t.position = t.startPosition = e.value;
      // New fingers go to the back, so the front of the list, which UpdatePrimaryTouch reads,
      // stays the finger that has been there longest.
      screen.touches_.push_back(t);
    }
  } else {
    if (!down) {
      Log::Warning("Touch: finger " + std::to_string(e.fingerId) + " is not down; its " +
                   std::string(TouchPhaseName(e.phase)) + " touch is ignored");
      return;
    }
    if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled)
      settled_.push_back({&screen, e.fingerId});
    // A position that is not a number keeps the finger where it was (and so still lets it
    // lift); a delta that is not one is taken from the positions.
    const Vec2 position = finite ? e.value : it->position;
    const bool finiteDelta = e.delta && std::isfinite(e.delta->x) && std::isfinite(e.delta->y);
    // Adds to the frame's delta before the position is overwritten. Moves from (10, 10) to (12,
    // 10) and on to (15, 10) in one update give (2, 0) plus (3, 0), so (5, 0).
    it->delta += finiteDelta ? *e.delta : position - it->position;
    it->position = position;
    it->phase = e.phase;
  }
  UpdatePrimaryTouch(screen);
}

// Mirrors the first touch in the list onto the screen's plain controls, which must exist under
// these names. If fingers 0 and 1 are down and 0 lifts, press goes to zero for that frame. The
// next update removes finger 0, so finger 1 becomes the primary and press returns to one.
void InputSystem::UpdatePrimaryTouch(Touchscreen& screen) {
  Control& position = *screen.FindControl("position");
  Control& delta = *screen.FindControl("delta");
  Control& press = *screen.FindControl("press");
  if (screen.touches_.empty()) {
    SetValue(press, Vec2(0));
    return;
  }
  const Touch& primary = screen.touches_.front();
  // Position is set before press, so an action triggered by the press already reads the right
  // place.
  SetValue(position, primary.position);
  if (primary.delta != delta.value_) SetValue(delta, primary.delta);
  const bool down = primary.phase != TouchPhase::Ended && primary.phase != TouchPhase::Canceled;
  SetValue(press, Vec2(down ? 1.0F : 0.0F, 0));
}

void InputSystem::ResetControls(Device& device) {
  for (const auto& c : device.controls_) {
    // Axes are skipped because their values live in the parent.
    if (!c->Parent()) SetValue(*c, Vec2(0));
  }
  if (device.Kind() == DeviceKind::Touchscreen) static_cast<Touchscreen&>(device).touches_.clear();
}

void InputSystem::SetConnected(Device& device, bool connected) {
  if (device.connected_ == connected) return;
  // The controls are reset while the device still counts as connected, so bound actions see them
  // return to zero first. Listeners of deviceChange run last and find the new state in place.
  if (!connected) ResetControls(device);
  device.connected_ = connected;
  deviceChange.Invoke(device, connected ? InputDeviceChange::Added : InputDeviceChange::Removed);
}

AssetLoadResult InputSystem::LoadAsset(std::string_view name) {
  AssetLoadResult result;
  if (!SafeAssetName(name)) {
    result.error = "action asset name \"" + std::string(name) + "\" is not a plain file name";
    return result;
  }
  auto known = assetFiles_.find(name);
  // Failures are cached as well as assets, so a missing or bad file gives the same error without
  // another read until SetAssetDirectory clears the cache.
  if (known == assetFiles_.end()) {
    AssetFile read;
    const std::filesystem::path file = assetDirectory_ / (std::string(name) + ".json");
    std::ifstream in(file, std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      // Built with no system, so the cached original is not tied to these devices. Callers receive
      // a copy made for this system and can change it without affecting later loads.
      AssetLoadResult built = InputActionAsset::FromJson(text.str(), nullptr);
      read.asset = std::move(built.asset);
      if (!read.asset) read.error = file.string() + ": " + built.error;
    } else {
      read.error = file.string() + ": cannot read the action asset";
    }
    known = assetFiles_.emplace(std::string(name), std::move(read)).first;
  }
  if (known->second.asset) {
    result.asset = known->second.asset->CopyFor(this);
  } else {
    result.error = known->second.error;
  }
  return result;
}

}  // namespace platform
