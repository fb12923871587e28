#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace platform {

class Device;
class InputAction;
class InputSystem;

enum class DeviceKind { Keyboard, Mouse, Gamepad, Touchscreen, Pen };
// "Keyboard", "Mouse", "Gamepad", "Touchscreen", "Pen": the layout names of control paths.
std::string_view DeviceKindName(DeviceKind kind);

// What a control holds: a button (0..1, pressed from the press point on), an axis (one
// float) or a two-axis vector.
enum class ControlType { Button, Axis, Vector2 };
std::string_view ControlTypeName(ControlType type);

// A button counts as pressed from this actuation on; a pressed button is released again
// once its actuation falls below kReleasePoint.
inline constexpr float kPressPoint = 0.5F;
inline constexpr float kReleasePoint = 0.375F;

// A parsed control path "<Layout>/control" or "<Layout>/control/x" (one axis of a
// two-axis control).
struct ControlPath {
  DeviceKind layout = DeviceKind::Keyboard;
  std::string control;  // "space", "leftStick", "leftStick/x"
};
// Parses `path`; false when the layout or the control does not exist.
bool ParseControlPath(std::string_view path, ControlPath& out);
// The type of the control `path` names; false when the path names no control.
bool ControlTypeOfPath(std::string_view path, ControlType& out);

// One control of a device. Its value is always kept as a 2D vector: buttons and axes use
// x only. Values change only during the input system's update.
class Control {
 public:
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  [[nodiscard]] const std::string& Name() const { return name_; }
  // "<Keyboard>/escape": the layout of its device, then its name.
  [[nodiscard]] const std::string& Path() const { return path_; }
  [[nodiscard]] ControlType Type() const { return type_; }
  [[nodiscard]] Device& GetDevice() const { return *device_; }
  [[nodiscard]] Control* Parent() const { return parent_; }

  [[nodiscard]] Vec2 ReadVector2() const;
  // x of a button or axis; the length of a two-axis value.
  [[nodiscard]] float ReadFloat() const;
  // How far the control is from its default (0): |x| or the vector's length.
  [[nodiscard]] float Magnitude() const;
  [[nodiscard]] bool IsPressed() const { return pressed_; }
  // Whether the control went down (up) during the latest input update.
  [[nodiscard]] bool WasPressedThisFrame() const;
  [[nodiscard]] bool WasReleasedThisFrame() const;

 private:
  friend class Device;
  friend class InputSystem;
  friend class InputAction;
  struct Monitor {
    Ref<InputAction> action;
  };
  Control(Device& device, std::string name, ControlType type, bool accumulates, Control* parent,
          int component);

  Device* device_;
  std::string name_;
  std::string path_;
  ControlType type_;
  bool accumulates_;  // a delta: events add up within a frame, reset at the next update
  Control* parent_;
  int component_;  // 0 or 1 for the axes of a two-axis parent, else -1
  Vec2 value_{0};
  bool pressed_ = false;
  std::uint64_t pressedUpdate_ = 0;
  std::uint64_t releasedUpdate_ = 0;
  std::vector<Control*> children_;
  std::vector<Monitor> monitors_;  // enabled actions bound to this control
};

enum class TouchPhase { None, Began, Moved, Stationary, Ended, Canceled };
// "began", "moved", "stationary", "ended", "cancelled" (the input script's words).
std::string_view TouchPhaseName(TouchPhase phase);
bool ParseTouchPhase(std::string_view name, TouchPhase& out);

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::None;
  Vec2 position{0};
  Vec2 delta{0};  // movement since the previous input update
  Vec2 startPosition{0};
};

// A keyboard, mouse, gamepad, touch screen or pen. The input system owns one real device
// of each kind and one virtual device of each kind (fed by on-screen controls).
class Device {
 public:
  virtual ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  [[nodiscard]] DeviceKind Kind() const { return kind_; }
  [[nodiscard]] std::string_view Layout() const { return DeviceKindName(kind_); }
  // "Gamepad", or "OnScreenGamepad" for the virtual one.
  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] bool IsVirtual() const { return virtual_; }
  // A disconnected device takes no events and its controls rest at their defaults.
  [[nodiscard]] bool Connected() const { return connected_; }
  [[nodiscard]] const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
  // "space", "leftStick", "leftStick/x"; null when there is none.
  [[nodiscard]] Control* FindControl(std::string_view name) const;
  [[nodiscard]] InputSystem& System() const { return *system_; }

 protected:
  Device(InputSystem& system, DeviceKind kind, bool isVirtual);
  Control& Get(std::string_view name) const;

 private:
  friend class InputSystem;
  InputSystem* system_;
  DeviceKind kind_;
  bool virtual_;
  bool connected_ = false;
  std::string name_;
  std::vector<std::unique_ptr<Control>> controls_;  // includes the axes of 2D controls
};

class Keyboard final : public Device {
 public:
  Keyboard(InputSystem& system, bool isVirtual) : Device(system, DeviceKind::Keyboard, isVirtual) {}
  // The key control named `key` ("space", "h", "escape"), null when unknown.
  [[nodiscard]] Control* Key(std::string_view key) const { return FindControl(key); }
  // Whether `key` went down during the latest input update.
  [[nodiscard]] bool WasKeyPressedThisFrame(std::string_view key) const;
};

class Mouse final : public Device {
 public:
  Mouse(InputSystem& system, bool isVirtual) : Device(system, DeviceKind::Mouse, isVirtual) {}
  [[nodiscard]] Control& Position() const { return Get("position"); }
  [[nodiscard]] Control& Delta() const { return Get("delta"); }
  [[nodiscard]] Control& Scroll() const { return Get("scroll"); }
  [[nodiscard]] Control& LeftButton() const { return Get("leftButton"); }
  [[nodiscard]] Control& RightButton() const { return Get("rightButton"); }
  [[nodiscard]] Control& MiddleButton() const { return Get("middleButton"); }
};

class Gamepad final : public Device {
 public:
  Gamepad(InputSystem& system, bool isVirtual) : Device(system, DeviceKind::Gamepad, isVirtual) {}
  [[nodiscard]] Control& LeftStick() const { return Get("leftStick"); }
  [[nodiscard]] Control& RightStick() const { return Get("rightStick"); }
  [[nodiscard]] Control& ButtonSouth() const { return Get("buttonSouth"); }
  [[nodiscard]] Control& StartButton() const { return Get("start"); }
};

// Touches as the screen reports them this frame, in the screen's order (oldest first). A
// touch that ended or was cancelled is reported for one frame, then dropped; a touch with
// no news in a frame becomes stationary with a zero delta. "<Touchscreen>/position",
// "/delta" and "/press" follow the first touch.
class Touchscreen final : public Device {
 public:
  Touchscreen(InputSystem& system, bool isVirtual)
      : Device(system, DeviceKind::Touchscreen, isVirtual) {}
  [[nodiscard]] const std::vector<Touch>& Touches() const { return touches_; }
  [[nodiscard]] int TouchCount() const { return static_cast<int>(touches_.size()); }

 private:
  friend class InputSystem;
  std::vector<Touch> touches_;
};

class Pen final : public Device {
 public:
  Pen(InputSystem& system, bool isVirtual) : Device(system, DeviceKind::Pen, isVirtual) {}
  [[nodiscard]] Control& Position() const { return Get("position"); }
  [[nodiscard]] Control& Tip() const { return Get("tip"); }
};

}  // namespace platform
