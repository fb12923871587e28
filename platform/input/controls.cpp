/*
 * Defines which controls each kind of device has and how they are named, parsed and read. The
 * tables behind Entries drive both sides: ParseControlPath checks a path against them, and the
 * Device constructor creates one Control per entry, plus an x and a y child for a two-axis one. A
 * child is read through its parent's value. Press and release queries compare a stored update
 * number with the input system's current count, so they lapse by themselves once that count moves
 * on.
 */
#include "platform/input/controls.h"

#include <array>
#include <cassert>
#include <cmath>

#include "platform/input/input_system.h"

namespace platform {
namespace {

struct ControlEntry {
  std::string_view name;
  ControlType type;
  bool accumulates = false;
};

constexpr std::array kKeyboardNamed = {
    "space",     "enter",       "tab",          "escape",    "backspace", "delete",      "insert",
    "home",      "end",         "pageUp",       "pageDown",  "leftArrow", "rightArrow",  "upArrow",
    "downArrow", "leftShift",   "rightShift",   "leftCtrl",  "rightCtrl", "leftAlt",     "rightAlt",
    "capsLock",  "backquote",   "quote",        "semicolon", "comma",     "period",      "slash",
    "backslash", "leftBracket", "rightBracket", "minus",     "equals",    "numpadEnter", "f1",
    "f2",        "f3",          "f4",           "f5",        "f6",        "f7",          "f8",
    "f9",        "f10",         "f11",          "f12"};

std::vector<ControlEntry> BuildKeyboard() {
  // The entries hold string views, so these one-character names need static storage; local strings
  // would leave the views dangling. Indices 0 to 25 are "a" to "z" and 26 to 35 are "0" to "9".
  static const std::array<std::string, 36> singles = [] {
    std::array<std::string, 36> s;
    for (int i = 0; i < 26; ++i)
      s[static_cast<std::size_t>(i)] = std::string(1, static_cast<char>('a' + i));
    for (int i = 0; i < 10; ++i)
      s[static_cast<std::size_t>(26 + i)] = std::string(1, static_cast<char>('0' + i));
    return s;
  }();
  std::vector<ControlEntry> out;
  for (std::string_view n : kKeyboardNamed)
    out.push_back({n, ControlType::Button});
  for (const std::string& n : singles)
    out.push_back({n, ControlType::Button});
  return out;
}

// The first call builds all five tables, whichever kind is asked for, and they last until the
// program exits, so pointers to entries can be kept. The return after the switch covers a value
// outside the enum.
const std::vector<ControlEntry>& Entries(DeviceKind kind) {
  static const std::vector<ControlEntry> keyboard = BuildKeyboard();
  static const std::vector<ControlEntry> mouse = {
      {"position", ControlType::Vector2},     {"delta", ControlType::Vector2, true},
      {"scroll", ControlType::Vector2, true}, {"leftButton", ControlType::Button},
      {"rightButton", ControlType::Button},   {"middleButton", ControlType::Button}};
  static const std::vector<ControlEntry> gamepad = {
      {"leftStick", ControlType::Vector2},     {"rightStick", ControlType::Vector2},
      {"dpad", ControlType::Vector2},          {"buttonSouth", ControlType::Button},
      {"buttonNorth", ControlType::Button},    {"buttonEast", ControlType::Button},
      {"buttonWest", ControlType::Button},     {"start", ControlType::Button},
      {"select", ControlType::Button},         {"leftShoulder", ControlType::Button},
      {"rightShoulder", ControlType::Button},  {"leftTrigger", ControlType::Button},
      {"rightTrigger", ControlType::Button},   {"leftStickPress", ControlType::Button},
      {"rightStickPress", ControlType::Button}};
  static const std::vector<ControlEntry> touchscreen = {{"position", ControlType::Vector2},
                                                        {"delta", ControlType::Vector2, true},
                                                        {"press", ControlType::Button}};
  static const std::vector<ControlEntry> pen = {{"position", ControlType::Vector2},
                                                {"delta", ControlType::Vector2, true},
                                                {"tip", ControlType::Button},
                                                {"pressure", ControlType::Axis}};
  switch (kind) {
    case DeviceKind::Keyboard:
      return keyboard;
    case DeviceKind::Mouse:
      return mouse;
    case DeviceKind::Gamepad:
      return gamepad;
    case DeviceKind::Touchscreen:
      return touchscreen;
    case DeviceKind::Pen:
      return pen;
  }
  return keyboard;
}

const ControlEntry* FindEntry(DeviceKind kind, std::string_view name) {
  for (const ControlEntry& s : Entries(kind)) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Compares with DeviceKindName so that the spelling lives in one place. A new DeviceKind must join
// this list too, or its paths will not parse.
bool ParseLayout(std::string_view name, DeviceKind& out) {
  for (DeviceKind k : {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::Gamepad,
                       DeviceKind::Touchscreen, DeviceKind::Pen}) {
    if (DeviceKindName(k) == name) {
      out = k;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string_view DeviceKindName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return "Keyboard";
    case DeviceKind::Mouse:
      return "Mouse";
    case DeviceKind::Gamepad:
      return "Gamepad";
    case DeviceKind::Touchscreen:
      return "Touchscreen";
    case DeviceKind::Pen:
      return "Pen";
  }
  return "Keyboard";
}

std::string_view ControlTypeName(ControlType type) {
  switch (type) {
    case ControlType::Button:
      return "Button";
    case ControlType::Axis:
      return "Axis";
    case ControlType::Vector2:
      return "Vector2";
  }
  return "Button";
}

// For "<Gamepad>/leftStick/x" the bracket closes at index 8, the layout is "Gamepad", and the rest
// splits into "leftStick" and "x" for checking. The control stored in `out` is the unsplit
// "leftStick/x", the form Device::FindControl expects. `out` is written only once every check has
// passed.
bool ParseControlPath(std::string_view path, ControlPath& out) {
  if (path.size() < 4 || path.front() != '<') return false;
  const auto close = path.find('>');
  if (close == std::string_view::npos || close + 1 >= path.size() || path[close + 1] != '/') {
    return false;
  }
  DeviceKind kind{};
  if (!ParseLayout(path.substr(1, close - 1), kind)) return false;
  std::string_view control = path.substr(close + 2);
  std::string_view axis;
  if (const auto slash = control.find('/'); slash != std::string_view::npos) {
    axis = control.substr(slash + 1);
    control = control.substr(0, slash);
    // An empty axis ("leftStick/") and a deeper path ("leftStick/x/y", whose axis reads "x/y")
    // both fail here.
    if (axis != "x" && axis != "y") return false;
  }
  const ControlEntry* entry = FindEntry(kind, control);
  if (!entry) return false;
  if (!axis.empty() && entry->type != ControlType::Vector2) return false;
  out.layout = kind;
  out.control = std::string(path.substr(close + 2));
  return true;
}

bool ControlTypeOfPath(std::string_view path, ControlType& out) {
  ControlPath parsed;
  if (!ParseControlPath(path, parsed)) return false;
  if (parsed.control.find('/') != std::string::npos) {
    out = ControlType::Axis;
  } else {
    // The parser has already found this name in the same table, so the entry is not null.
    out = FindEntry(parsed.layout, parsed.control)->type;
  }
  return true;
}

// Reads the device's layout, so the device must have its kind set before it creates controls. A
// virtual device gets the same paths as the real one, since the prefix is not the device name.
Control::Control(Device& device, std::string name, ControlType type, bool accumulates,
                 Control* parent, int component)
    : device_(&device),
      name_(std::move(name)),
      // Appended piece by piece: GCC 12 at -O3 takes `"<" + std::string(...)` for an
      // overlapping copy and warns (-Wrestrict, a known false positive).
      path_(std::string("<").append(device.Layout()).append(">/").append(name_)),
      type_(type),
      accumulates_(accumulates),
      parent_(parent),
      component_(component) {}

// A child axis puts its component in x, whichever it is: "leftStick/y" of a stick at (0.6, 0.8)
// reads (0.8, 0).
Vec2 Control::ReadVector2() const {
  if (parent_) return Vec2(parent_->value_[component_], 0);
  return value_;
}

// The sign survives for an axis but not for a vector: a stick at (-0.6, 0.8) reads 1, while its x
// child reads -0.6.
float Control::ReadFloat() const {
  if (parent_) return parent_->value_[component_];
  return type_ == ControlType::Vector2 ? glm::length(value_) : value_.x;
}

float Control::Magnitude() const {
  if (parent_) return std::fabs(parent_->value_[component_]);
  return type_ == ControlType::Vector2 ? glm::length(value_) : std::fabs(value_.x);
}

// Zero stands for no press yet; without that test a fresh control would count as pressed while the
// update count is 0.
bool Control::WasPressedThisFrame() const {
  return pressedUpdate_ != 0 && pressedUpdate_ == device_->System().UpdateCount();
}

bool Control::WasReleasedThisFrame() const {
  return releasedUpdate_ != 0 && releasedUpdate_ == device_->System().UpdateCount();
}

std::string_view TouchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::None:
      return "none";
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Canceled:
      return "cancelled";
  }
  return "none";
}

// "none" is not in the list, so it is refused like an unknown word, and `out` then keeps its old
// value.
bool ParseTouchPhase(std::string_view name, TouchPhase& out) {
  for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary,
                       TouchPhase::Ended, TouchPhase::Canceled}) {
    if (TouchPhaseName(p) == name) {
      out = p;
      return true;
    }
  }
  return false;
}

Device::Device(InputSystem& system, DeviceKind kind, bool isVirtual)
    : system_(&system),
      kind_(kind),
      virtual_(isVirtual),
      name_((isVirtual ? "OnScreen" : "") + std::string(DeviceKindName(kind))) {
  for (const ControlEntry& entry : Entries(kind)) {
    // Plain new, because std::make_unique cannot reach Control's private constructor.
    auto control = std::unique_ptr<Control>(
        new Control(*this, std::string(entry.name), entry.type, entry.accumulates, nullptr, -1));
    // Taken before the move empties the unique_ptr. The address stays valid when controls_ grows,
    // as only the owning pointers are moved.
    Control* parent = control.get();
    controls_.push_back(std::move(control));
    if (entry.type == ControlType::Vector2) {
      for (int axis = 0; axis < 2; ++axis) {
        auto child = std::unique_ptr<Control>(
            new Control(*this, std::string(entry.name) + (axis == 0 ? "/x" : "/y"),
                        ControlType::Axis, false, parent, axis));
        // controls_ owns the children as well; the parent keeps plain pointers. The mouse's six
        // entries, three of them two-axis, thus become twelve controls.
        parent->children_.push_back(child.get());
        controls_.push_back(std::move(child));
      }
    }
  }
}

Device::~Device() = default;

Control* Device::FindControl(std::string_view name) const {
  for (const auto& c : controls_) {
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

// The name must be in the table for this kind, so renaming a table entry means changing the
// accessors of Mouse, Gamepad and Pen that use it.
Control& Device::Get(std::string_view name) const {
  Control* c = FindControl(name);
  assert(c && "device lacks a built-in control");
  return *c;
}

bool Keyboard::WasKeyPressedThisFrame(std::string_view key) const {
  const Control* c = Key(key);
  return c && c->WasPressedThisFrame();
}

}  // namespace platform
