#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/math.h"
#include "platform/engine/multicast.h"
#include "platform/input/actions.h"
#include "platform/input/controls.h"

namespace platform {

enum class InputDeviceChange { Added, Removed };

// The input-action system of one engine: the devices, their queued events and the
// notification of enabled actions. Registered with the engine as the InputSystem
// service and as a subsystem whose InputUpdate runs first in every frame.
//
// Everything that changes a device is queued and applied at the next input update, in
// the order it was queued: the runner's script steps, a window's events and the values
// on-screen controls send. Applying an event notifies the actions bound to the changed
// control at once, so a press and a release queued for one frame give started,
// performed and canceled in that update.
//
// Destroy it before its engine: it unregisters itself from the engine it was given. Delta controls
// ("<Mouse>/delta") add up the events of a frame and go back to zero at the start of the next
// update.
class InputSystem final : public EngineSubsystem {
 public:
  // With an engine, registers itself as its service and subsystem (and unregisters when
  // destroyed). `assetDirectory` is where PlayerInput finds "<name>.json".
  explicit InputSystem(Engine* engine = nullptr, std::filesystem::path assetDirectory = {});
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  void InputUpdate() override;
  void ApplicationFocus(bool hasFocus) override;
  // Number of input updates run so far.
  [[nodiscard]] std::uint64_t UpdateCount() const { return updates_; }

  // The real devices. Keyboard, mouse and touch screen are connected from the start; the
  // gamepad and the pen are not.
  [[nodiscard]] Keyboard& GetKeyboard() const { return *keyboard_; }
  [[nodiscard]] Mouse& GetMouse() const { return *mouse_; }
  [[nodiscard]] Gamepad& GetGamepad() const { return *gamepad_; }
  [[nodiscard]] Touchscreen& GetTouchscreen() const { return *touchscreen_; }
  [[nodiscard]] Pen& GetPen() const { return *pen_; }
  // The real device of `kind`, or its virtual twin.
  [[nodiscard]] Device& GetDevice(DeviceKind kind, bool isVirtual = false) const;
  // Every device, real ones first.
  [[nodiscard]] const std::vector<Device*>& Devices() const { return devices_; }
  // Whether any gamepad (real, or virtual once an on-screen control fed it) is connected.
  [[nodiscard]] bool GamepadConnected() const;
  // The control `path` names on the real device; null when there is none.
  [[nodiscard]] Control* FindControl(std::string_view path) const;

  // Queued device events. Events for a disconnected device are dropped when applied.
  void QueueValue(Control& control, Vec2 value);
  void QueueValue(Control& control, float value) { QueueValue(control, Vec2(value, 0)); }
  // False (nothing queued) when `path` names no control.
  bool QueueValue(std::string_view path, Vec2 value);
  // A touch of finger `fingerId` at `position`. Its delta is the movement since the
  // finger's previous position, or `delta` when given. A finger that is not down takes
  // only a Began: any other phase for it is logged (warning) and dropped. A screen reports
  // one phase per finger and frame, so a finger's touch that began, ended or was cancelled
  // in an update keeps that phase for the frame: a further event of the same finger in the
  // same update waits for the next one (moves after a move add up instead). A position that
  // is not a number is logged: a touch-down there is dropped, a finger already down stays
  // where it was.
  void QueueTouch(int fingerId, TouchPhase phase, Vec2 position, bool isVirtual = false,
                  std::optional<Vec2> delta = std::nullopt);
  // The mouse as a finger (`--touch`): from now on the real mouse's left button puts finger
  // kMouseFinger down on the real touch screen at the mouse position, moving the mouse moves
  // it, and releasing the button lifts it; the left button and the mouse delta no longer
  // reach the mouse itself (its position still does). Turning it off lifts a finger that is
  // down.
  static constexpr int kMouseFinger = 1000;
  void SetMouseAsFinger(bool on);
  [[nodiscard]] bool MouseAsFinger() const { return mouseAsFinger_; }

  // Cancels every touch of the real and the virtual touch screen at the next update, as a
  // screen does when the application loses the focus (ApplicationFocus(false) queues it).
  void QueueCancelTouches();
  // Connects or disconnects a real device; the device-change notification follows when
  // applied. Disconnecting first returns its controls to their defaults.
  void QueueConnect(DeviceKind kind, bool connected);
  // Whether `device` will be connected once the queued events are applied.
  [[nodiscard]] bool ConnectedAfterQueue(const Device& device) const;

  // On-screen controls: sends `value` to the control `path` names on the virtual device
  // of its layout. The first value sent connects that virtual device. False when `path`
  // names no control.
  bool SendVirtual(std::string_view path, Vec2 value);

  // Raised when a device is connected (Added) or disconnected (Removed).
  Multicast<Device&, InputDeviceChange> deviceChange;

  // Where PlayerInput's named assets live.
  [[nodiscard]] const std::filesystem::path& AssetDirectory() const { return assetDirectory_; }
  void SetAssetDirectory(std::filesystem::path directory) {
    assetDirectory_ = std::move(directory);
    assetFiles_.clear();
  }
  // Builds a fresh copy of the asset "<AssetDirectory>/<name>.json". The name may hold
  // letters, digits, '_', '-' and '.' only (not starting with '.'); anything else, a
  // missing file or a bad asset gives an error naming the file. Each file is read and
  // checked once (until the directory changes); every call copies what it gave.
  [[nodiscard]] AssetLoadResult LoadAsset(std::string_view name);

 private:
  friend class InputAction;
  friend class AssetReader;
  enum class EventKind { Set, Add, Touch, CancelTouches, Connect, Disconnect };
  struct Event {
    EventKind kind;
    Control* control = nullptr;
    Vec2 value{0};
    Device* device = nullptr;
    int fingerId = 0;
    TouchPhase phase = TouchPhase::None;
    std::optional<Vec2> delta = std::nullopt;
  };

  void Apply(const Event& event);
  void SetValue(Control& control, Vec2 value);
  void NotifyChanged(Control& control);
  void ApplyTouch(Touchscreen& screen, const Event& event);
  // The mouse-as-finger handling of an event for the real mouse; true when it took the event.
  bool ApplyMouseAsFinger(const Event& event);
  void MoveMouseFinger(TouchPhase phase);
  // Whether a touch event must wait for the next update: its finger's touch already began,
  // ended or was cancelled in this one, or an earlier event of that finger waits.
  [[nodiscard]] bool MustWait(const Event& event) const;
  void UpdatePrimaryTouch(Touchscreen& screen);
  void SetConnected(Device& device, bool connected);
  void ResetControls(Device& device);
  // Every action built for this system, so none reaches into its devices after it is gone.
  void Track(InputAction& action);

  Engine* engine_;
  std::filesystem::path assetDirectory_;
  // What each asset file read gave: the asset, built without a system, or the error.
  struct AssetFile {
    std::unique_ptr<InputActionAsset> asset;
    std::string error;
  };
  std::map<std::string, AssetFile, std::less<>> assetFiles_;
  std::uint64_t updates_ = 0;
  std::vector<std::unique_ptr<Device>> owned_;
  std::vector<Device*> devices_;
  Keyboard* keyboard_ = nullptr;
  Mouse* mouse_ = nullptr;
  Gamepad* gamepad_ = nullptr;
  Touchscreen* touchscreen_ = nullptr;
  Pen* pen_ = nullptr;
  std::vector<Event> queue_;
  std::vector<Event> applying_;
  std::vector<Event> waiting_;  // touch events held over to the next update
  struct FingerMark {
    const Device* screen;
    int fingerId;
  };
  std::vector<FingerMark> settled_;    // fingers whose phase this update must keep
  std::vector<FingerMark> held_;       // fingers with an event held over
  std::vector<Control*> accumulated_;  // delta controls with a value to reset
  std::vector<Control*> resetting_;    // the ones being reset
  std::vector<Control::Monitor> scratch_;
  int notifyDepth_ = 0;
  bool mouseAsFinger_ = false;
  bool mouseFingerDown_ = false;
  std::vector<Ref<InputAction>> actions_;
  std::size_t pruneAt_ = 64;
};

}  // namespace platform
