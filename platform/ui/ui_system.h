#pragma once

#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/math.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_registry.h"

namespace platform {

class InputSystem;

// A source of pointers for the event system: the mouse, a touch screen. Called once a frame
// with the pointers it sees this frame.
class PointerFeed {
 public:
  virtual ~PointerFeed() = default;
  virtual void Collect(std::vector<PointerState>& out) = 0;
};

// The mouse of an input system as pointer -1: its position and left button.
class MousePointerFeed final : public PointerFeed {
 public:
  explicit MousePointerFeed(const InputSystem& input) : input_(input) {}
  void Collect(std::vector<PointerState>& out) override;

 private:
  const InputSystem& input_;
};

// The fingers on an input system's touch screen as pointers by finger id: down from their
// first report until the touch ends (a release, which may click). A cancelled touch is left
// out, so the event system lets it go without a click.
class TouchPointerFeed final : public PointerFeed {
 public:
  explicit TouchPointerFeed(const InputSystem& input) : input_(input) {}
  void Collect(std::vector<PointerState>& out) override;

 private:
  const InputSystem& input_;
};

// The UI's part of the frame: after the input update, hands the pointers of its feeds to the
// current event system and turns keyboard and gamepad navigation (arrows, d-pad, left stick
// beyond 0.5 with a repeat delay; enter, space or gamepad south to submit) into move and
// submit events. Register it after the input system so it reads this frame's devices.
class UiSystem final : public EngineSubsystem {
 public:
  // Registers itself as the engine's service and subsystem, and unregisters when destroyed.
  UiSystem(Engine& engine, const InputSystem* input);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  void AddFeed(PointerFeed* feed) { feeds_.push_back(feed); }
  void RemoveFeed(PointerFeed* feed);

  void InputUpdate() override;

  // Seconds before a held move repeats, and between repeats.
  double repeatDelay = 0.5;
  double repeatRate = 0.1;

 private:
  void Navigate(EventSystem& events);

  Engine& engine_;
  UiRegistry registry_;
  const InputSystem* input_;
  std::vector<PointerFeed*> feeds_;
  std::vector<PointerState> scratch_;
  MoveDirection held_ = MoveDirection::None;
  double nextRepeat_ = 0;
  bool submitHeld_ = false;
};

}  // namespace platform
