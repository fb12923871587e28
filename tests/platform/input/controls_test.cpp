/*
 * Checks the device layer from path parsing to the values that controls report. Events are queued
 * first and change the devices when InputUpdate runs, or when Engine::Tick runs it for a system
 * built with an engine. The tests therefore alternate between queueing and updating, and each
 * update stands for one frame. Touches get the closest look, because several events for one finger
 * in a frame are spread over later frames. Real and virtual devices of one kind keep separate
 * state.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/controls.h"
#include "platform/input/input_system.h"

using platform::ControlType;
using platform::DeviceKind;
using platform::InputSystem;
using platform::TouchPhase;
using platform::Vec2;

TEST(ControlPath, ParsesKnownPathsAndRejectsOthers) {
  struct Case {
    const char* path;
    bool valid;
    ControlType type;
  };
  // A stick is a Vector2 and its "/x" child an Axis. "/z" fails because a stick has no such child,
  // and "/x" fails on a key because a key has no axes. The type in the invalid rows is a filler
  // that is not compared.
  const Case cases[] = {
      {"<Gamepad>/leftStick", true, ControlType::Vector2},
      {"<Gamepad>/leftStick/x", true, ControlType::Axis},
      {"<Mouse>/delta", true, ControlType::Vector2},
      {"<Mouse>/leftButton", true, ControlType::Button},
      {"<Keyboard>/space", true, ControlType::Button},
      {"<Keyboard>/escape", true, ControlType::Button},
      {"<Keyboard>/tab", true, ControlType::Button},
      {"<Keyboard>/h", true, ControlType::Button},
      {"<Pen>/pressure", true, ControlType::Axis},
      {"<Touchscreen>/press", true, ControlType::Button},
      {"<Keyboard>/spacebar", false, ControlType::Button},
      {"<Joystick>/trigger", false, ControlType::Button},
      {"<Keyboard>/space/x", false, ControlType::Button},
      {"<Gamepad>/leftStick/z", false, ControlType::Button},
      {"Keyboard/space", false, ControlType::Button},
      {"<Keyboard>", false, ControlType::Button},
      {"", false, ControlType::Button},
  };
  for (const Case& c : cases) {
    // The function returns whether the path is valid and writes the type through the second
    // argument, which is read for valid paths alone.
    ControlType type{};
    EXPECT_EQ(platform::ControlTypeOfPath(c.path, type), c.valid) << c.path;
    if (c.valid) {
      EXPECT_EQ(type, c.type) << c.path;
    }
  }
}

TEST(Devices, ControlsReportTheirPathAndDevice) {
  InputSystem input;
  platform::Control* escape = input.FindControl("<Keyboard>/escape");
  ASSERT_NE(escape, nullptr);
  EXPECT_EQ(escape->Path(), "<Keyboard>/escape");
  EXPECT_EQ(escape->GetDevice().Kind(), DeviceKind::Keyboard);
  EXPECT_FALSE(escape->GetDevice().IsVirtual());
  // Compares addresses: the parent of the y axis is the very stick object that the gamepad hands
  // out, not a copy.
  EXPECT_EQ(input.FindControl("<Gamepad>/leftStick/y")->Parent(), &input.GetGamepad().LeftStick());
  EXPECT_EQ(input.FindControl("<Keyboard>/nope"), nullptr);
  // A new system starts with the keyboard connected and the gamepad not, so gamepad tests have to
  // queue a connect event first.
  EXPECT_TRUE(input.GetKeyboard().Connected());
  EXPECT_FALSE(input.GetGamepad().Connected());
  EXPECT_FALSE(input.GamepadConnected());
}

TEST(Devices, KeyWentDownOnlyInTheUpdateThatAppliedThePress) {
  InputSystem input;
  input.QueueValue("<Keyboard>/h", Vec2(1, 0));
  EXPECT_FALSE(input.GetKeyboard().WasKeyPressedThisFrame("h"));  // not applied yet
  input.InputUpdate();
  EXPECT_TRUE(input.GetKeyboard().WasKeyPressedThisFrame("h"));
  EXPECT_TRUE(input.GetKeyboard().Key("h")->IsPressed());
  // An update without new events ends the one-frame press flag but keeps the key held, since no
  // release was queued.
  input.InputUpdate();
  EXPECT_FALSE(input.GetKeyboard().WasKeyPressedThisFrame("h"));
  EXPECT_TRUE(input.GetKeyboard().Key("h")->IsPressed());
  input.QueueValue("<Keyboard>/h", Vec2(0, 0));
  input.InputUpdate();
  EXPECT_TRUE(input.GetKeyboard().Key("h")->WasReleasedThisFrame());
  // An unknown key name answers false instead of failing.
  EXPECT_FALSE(input.GetKeyboard().WasKeyPressedThisFrame("unknownKey"));
}

TEST(Devices, MouseDeltaAddsUpWithinAFrameAndLastsOneFrame) {
  InputSystem input;
  // Deltas are summed, (2,1) + (3,0) = (5,1), so that no movement is lost when several events
  // arrive in a frame.
  input.QueueValue("<Mouse>/delta", Vec2(2, 1));
  input.QueueValue("<Mouse>/delta", Vec2(3, 0));
  input.QueueValue("<Mouse>/position", Vec2(10, 10));
  input.QueueValue("<Mouse>/position", Vec2(20, 5));
  input.InputUpdate();
  EXPECT_EQ(input.GetMouse().Delta().ReadVector2(), Vec2(5, 1));
  EXPECT_EQ(input.GetMouse().Position().ReadVector2(), Vec2(20, 5));  // positions replace
  // With no new events the delta falls back to zero, while the position keeps its last value.
  input.InputUpdate();
  EXPECT_EQ(input.GetMouse().Delta().ReadVector2(), Vec2(0, 0));
  EXPECT_EQ(input.GetMouse().Position().ReadVector2(), Vec2(20, 5));
}

TEST(Devices, OneAxisOfAStickKeepsTheOther) {
  InputSystem input;
  input.QueueConnect(DeviceKind::Gamepad, true);
  input.QueueValue("<Gamepad>/leftStick", Vec2(0.5F, 0.25F));
  // A single axis takes its value from the x of the Vec2, whichever axis it is. The 0 in y is
  // ignored here, so the stick keeps its y of 0.25.
  input.QueueValue("<Gamepad>/leftStick/x", Vec2(-1, 0));
  input.InputUpdate();
  EXPECT_EQ(input.GetGamepad().LeftStick().ReadVector2(), Vec2(-1, 0.25F));
  EXPECT_FLOAT_EQ(input.FindControl("<Gamepad>/leftStick/y")->ReadFloat(), 0.25F);
}

TEST(Devices, EventsForADisconnectedGamepadAreDroppedAndDisconnectResets) {
  InputSystem input;
  std::vector<std::string> changes;
  input.deviceChange.Add(&changes, [&](platform::Device& d, platform::InputDeviceChange c) {
    changes.push_back(d.Name() + (c == platform::InputDeviceChange::Added ? " added" : " removed"));
  });
  // The gamepad is not connected yet, so this press is dropped.
  input.QueueValue("<Gamepad>/buttonSouth", Vec2(1, 0));
  input.InputUpdate();
  EXPECT_FALSE(input.GetGamepad().ButtonSouth().IsPressed());

  // Connect and press share one update and are applied in queue order, so the press finds a
  // connected device.
  input.QueueConnect(DeviceKind::Gamepad, true);
  input.QueueValue("<Gamepad>/buttonSouth", Vec2(1, 0));
  input.InputUpdate();
  EXPECT_TRUE(input.GamepadConnected());
  EXPECT_TRUE(input.GetGamepad().ButtonSouth().IsPressed());

  // No release is queued: the disconnect itself has to reset the button, or it would stay pressed.
  input.QueueConnect(DeviceKind::Gamepad, false);
  input.InputUpdate();
  EXPECT_FALSE(input.GetGamepad().ButtonSouth().IsPressed());
  EXPECT_EQ(changes, (std::vector<std::string>{"Gamepad added", "Gamepad removed"}));
}

TEST(Devices, TouchesFollowTheirPhasesAcrossFrames) {
  InputSystem input;
  // The reference is kept across updates, so later checks read the current touches through it.
  const auto& screen = input.GetTouchscreen();
  input.QueueTouch(3, TouchPhase::Began, Vec2(100, 900));
  input.QueueTouch(5, TouchPhase::Began, Vec2(500, 500));
  input.InputUpdate();
  ASSERT_EQ(screen.TouchCount(), 2);
  EXPECT_EQ(screen.Touches()[0].fingerId, 3);
  EXPECT_EQ(screen.Touches()[0].phase, TouchPhase::Began);
  EXPECT_TRUE(screen.FindControl("press")->IsPressed());
  // With two fingers down, the plain position control reports the first touch, finger 3, and not
  // finger 5.
  EXPECT_EQ(screen.FindControl("position")->ReadVector2(), Vec2(100, 900));

  input.QueueTouch(3, TouchPhase::Moved, Vec2(110, 880));
  input.InputUpdate();
  EXPECT_EQ(screen.Touches()[0].phase, TouchPhase::Moved);
  // The delta is the new position minus the old one: (110 - 100, 880 - 900) = (10, -20).
  EXPECT_EQ(screen.Touches()[0].delta, Vec2(10, -20));
  EXPECT_EQ(screen.Touches()[1].phase, TouchPhase::Stationary);  // no news for finger 5

  input.QueueTouch(3, TouchPhase::Ended, Vec2(110, 880));
  input.InputUpdate();
  EXPECT_EQ(screen.Touches()[0].phase, TouchPhase::Ended);  // reported for one frame
  EXPECT_EQ(screen.Touches()[0].delta, Vec2(0, 0));
  // The ended touch leaves the list in the next update, which moves finger 5 from index 1 to index
  // 0.
  input.InputUpdate();
  ASSERT_EQ(screen.TouchCount(), 1);
  EXPECT_EQ(screen.Touches()[0].fingerId, 5);

  // The fourth argument says that the touch is not virtual, and the fifth is a reported delta. It
  // wins over the computed one: the position moves by 5, yet the delta reads 2.
  input.QueueTouch(5, TouchPhase::Moved, Vec2(505, 500), false, Vec2(2, 0));  // as reported
  input.InputUpdate();
  EXPECT_EQ(screen.Touches()[0].delta, Vec2(2, 0));
  EXPECT_EQ(screen.Touches()[0].position, Vec2(505, 500));

  input.QueueTouch(9, TouchPhase::Moved, Vec2(1, 1));  // a finger never put down
  input.InputUpdate();
  EXPECT_EQ(screen.TouchCount(), 1);
}

namespace {

// "3:began@(10,10)" per touch, in the screen's order.
std::vector<std::string> TouchLines(const platform::Touchscreen& screen) {
  // Each line also carries the delta, as " d(0,0)". The casts cut off fractions, so tests that
  // compare these lines should use whole numbers.
  std::vector<std::string> out;
  for (const platform::Touch& t : screen.Touches()) {
    out.push_back(std::to_string(t.fingerId) + ":" + std::string(TouchPhaseName(t.phase)) + "@(" +
                  std::to_string(static_cast<int>(t.position.x)) + "," +
                  std::to_string(static_cast<int>(t.position.y)) + ") d(" +
                  std::to_string(static_cast<int>(t.delta.x)) + "," +
                  std::to_string(static_cast<int>(t.delta.y)) + ")");
  }
  return out;
}

}  // namespace

TEST(Devices, AFingerShowsOnePhasePerFrameAndBeganOrEndedIsNeverSwallowed) {
  InputSystem input;
  const auto& screen = input.GetTouchscreen();
  using Lines = std::vector<std::string>;
  // A tap within one frame, beside a finger that goes down and moves twice in that frame.
  input.QueueTouch(1, TouchPhase::Began, Vec2(10, 10));
  input.QueueTouch(2, TouchPhase::Began, Vec2(50, 50));
  input.QueueTouch(1, TouchPhase::Ended, Vec2(12, 10));
  input.QueueTouch(2, TouchPhase::Moved, Vec2(60, 50));
  input.QueueTouch(2, TouchPhase::Moved, Vec2(70, 40));
  // Both fingers went down in this update, so both show "began" at their first position. The lift
  // of finger 1 and the moves of finger 2 wait for the next update.
  input.InputUpdate();
  EXPECT_EQ(TouchLines(screen), (Lines{"1:began@(10,10) d(0,0)", "2:began@(50,50) d(0,0)"}));
  // Both moves of finger 2 add up in the frame after its touch-down.
  input.QueueTouch(2, TouchPhase::Moved, Vec2(75, 40));
  // Finger 2 goes from (50,50) to (75,40), so the two waiting moves and the new one give a single
  // delta of (25,-10). Finger 1 ends 2 to the right of where it began.
  input.InputUpdate();
  EXPECT_EQ(TouchLines(screen), (Lines{"1:ended@(12,10) d(2,0)", "2:moved@(75,40) d(25,-10)"}));
  // Lifted and put down again in one frame: the lift is seen first.
  input.QueueTouch(2, TouchPhase::Ended, Vec2(75, 40));
  input.QueueTouch(2, TouchPhase::Began, Vec2(5, 5));
  // The new touch-down of the same finger waits one update. Showing it at once would hide the lift
  // from code that polls once per frame.
  input.InputUpdate();
  EXPECT_EQ(TouchLines(screen), (Lines{"2:ended@(75,40) d(0,0)"}));
  input.InputUpdate();
  // The delta is zero although the finger jumped from (75,40) to (5,5): a new touch does not
  // measure from the old one.
  EXPECT_EQ(TouchLines(screen), (Lines{"2:began@(5,5) d(0,0)"}));
  input.InputUpdate();
  EXPECT_EQ(TouchLines(screen), (Lines{"2:stationary@(5,5) d(0,0)"}));
}

TEST(Devices, PhasesForAFingerThatIsNotDownAreLoggedAndDropped) {
  // Declared before the system, so it captures from the start and is destroyed after it.
  platform::LogCapture log;
  InputSystem input;
  input.QueueTouch(7, TouchPhase::Moved, Vec2(1, 1));
  input.QueueTouch(8, TouchPhase::Ended, Vec2(1, 1));
  input.QueueTouch(9, TouchPhase::Began, Vec2(1, 1));
  input.QueueTouch(9, TouchPhase::Canceled, Vec2(1, 1));
  input.QueueTouch(9, TouchPhase::Moved, Vec2(2, 2));  // after its cancel: not down any more
  // Finger 9 needs several updates: it begins in one and is cancelled in a later one, and its late
  // move is then rejected. That is why its log line comes last.
  input.InputUpdate();
  input.InputUpdate();
  input.InputUpdate();
  EXPECT_EQ(input.GetTouchscreen().TouchCount(), 0);
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"Touch: finger 7 is not down; its moved touch is ignored",
                                      "Touch: finger 8 is not down; its ended touch is ignored",
                                      "Touch: finger 9 is not down; its moved touch is ignored"}));
}

TEST(Devices, TouchPositionsThatAreNotNumbersNeverReachTheTouches) {
  platform::LogCapture log;
  InputSystem input;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A touch that begins at NaN is logged and does not go down, so the list later holds finger 2
  // alone.
  input.QueueTouch(1, TouchPhase::Began, Vec2(nan, 5));
  input.QueueTouch(2, TouchPhase::Began, Vec2(20, 20));
  input.InputUpdate();
  // A move to a bad position keeps the last good one, (20,20), and the bad reported delta becomes
  // zero. The phase is still "moved", and nothing is logged.
  input.QueueTouch(2, TouchPhase::Moved, Vec2(inf, 20), false, Vec2(nan, 0));
  input.InputUpdate();
  EXPECT_EQ(TouchLines(input.GetTouchscreen()),
            (std::vector<std::string>{"2:moved@(20,20) d(0,0)"}));
  // The lift must count even with a bad position, or the finger would stay down. It ends at its
  // last good place.
  input.QueueTouch(2, TouchPhase::Ended, Vec2(nan, nan));
  input.InputUpdate();
  EXPECT_EQ(TouchLines(input.GetTouchscreen()),
            (std::vector<std::string>{"2:ended@(20,20) d(0,0)"}));
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "Touch: finger 1 has a began touch at a position that is not a "
                             "number; it is ignored"}));
}

TEST(Devices, TheMouseAsAFingerTouchesInsteadOfClickingOrTurning) {
  InputSystem input;
  // From here on, the left button puts a finger down at the mouse position instead of clicking.
  input.SetMouseAsFinger(true);
  const auto& screen = input.GetTouchscreen();
  const platform::Mouse& mouse = input.GetMouse();
  const std::string finger = std::to_string(InputSystem::kMouseFinger);
  using Lines = std::vector<std::string>;
  input.QueueValue("<Mouse>/position", Vec2(100, 200));
  input.QueueValue("<Mouse>/delta", Vec2(5, 5));
  input.InputUpdate();
  EXPECT_EQ(screen.TouchCount(), 0);  // moving without the button touches nothing
  EXPECT_EQ(mouse.Position().ReadVector2(), Vec2(100, 200));
  // The position is still reported in this mode, but the delta is held at zero.
  EXPECT_EQ(mouse.Delta().ReadVector2(), Vec2(0, 0));

  input.QueueValue("<Mouse>/leftButton", Vec2(1, 0));
  input.InputUpdate();
  EXPECT_EQ(TouchLines(screen), (Lines{finger + ":began@(100,200) d(0,0)"}));
  // The press went to the touchscreen, so the mouse button itself must not read as pressed as
  // well.
  EXPECT_FALSE(mouse.LeftButton().IsPressed());
  // Moving with the button held drags the finger, and its delta comes from the positions: (130 -
  // 100, 190 - 200) = (30, -10).
  input.QueueValue("<Mouse>/position", Vec2(130, 190));
  input.InputUpdate();
  EXPECT_EQ(TouchLines(screen), (Lines{finger + ":moved@(130,190) d(30,-10)"}));
  input.QueueValue("<Mouse>/leftButton", Vec2(0, 0));
  input.InputUpdate();
  EXPECT_EQ(TouchLines(screen), (Lines{finger + ":ended@(130,190) d(0,0)"}));

  // A click within one frame is a tap over two.
  input.QueueValue("<Mouse>/leftButton", Vec2(1, 0));
  // Press and release arrive together, but the finger shows one phase per update, so the lift
  // appears in the following one.
  input.QueueValue("<Mouse>/leftButton", Vec2(0, 0));
  input.InputUpdate();
  EXPECT_EQ(TouchLines(screen), (Lines{finger + ":began@(130,190) d(0,0)"}));
  input.InputUpdate();
  EXPECT_EQ(TouchLines(screen), (Lines{finger + ":ended@(130,190) d(0,0)"}));

  // Turned off with the button held: the finger lifts, and the mouse is a mouse again.
  input.QueueValue("<Mouse>/leftButton", Vec2(1, 0));
  input.InputUpdate();
  // No button release is queued: switching the mode off has to lift the finger by itself at the
  // next update.
  input.SetMouseAsFinger(false);
  input.InputUpdate();
  EXPECT_EQ(TouchLines(screen), (Lines{finger + ":ended@(130,190) d(0,0)"}));
  input.QueueValue("<Mouse>/leftButton", Vec2(1, 0));
  input.InputUpdate();
  EXPECT_TRUE(mouse.LeftButton().IsPressed());
  EXPECT_EQ(screen.TouchCount(), 0);
}

TEST(Devices, LosingTheFocusCancelsEveryTouchOnceAndNewTouchesFollow) {
  // The engine comes first because the system is given its address; it is therefore destroyed
  // last.
  platform::Engine engine;
  InputSystem input(&engine);
  const auto& screen = input.GetTouchscreen();
  input.QueueTouch(1, TouchPhase::Began, Vec2(10, 10));
  input.QueueTouch(4, TouchPhase::Began, Vec2(40, 40));
  // This touch goes to the virtual touchscreen, so the lines for the real screen do not list it.
  input.QueueTouch(3, TouchPhase::Began, Vec2(30, 30), /*isVirtual=*/true);
  engine.Tick(0.02);
  engine.SetApplicationFocus(false);
  // The cancellation shows in the tick after the focus is lost, with each finger at its last
  // position. Note the spelling "cancelled" in the phase name, which differs from the enumerator
  // Canceled.
  engine.Tick(0.02);
  EXPECT_EQ(TouchLines(screen),
            (std::vector<std::string>{"1:cancelled@(10,10) d(0,0)", "4:cancelled@(40,40) d(0,0)"}));
  // The virtual touchscreen is released too, although its finger was not lifted by an event.
  EXPECT_EQ(input.GetDevice(DeviceKind::Touchscreen, true).FindControl("press")->IsPressed(),
            false);
  EXPECT_FALSE(screen.FindControl("press")->IsPressed());
  engine.Tick(0.02);
  EXPECT_EQ(screen.TouchCount(), 0);
  engine.SetApplicationFocus(true);
  // The id of a cancelled finger can be used again and starts a fresh touch.
  input.QueueTouch(1, TouchPhase::Began, Vec2(11, 11));
  engine.Tick(0.02);
  EXPECT_EQ(TouchLines(screen), (std::vector<std::string>{"1:began@(11,11) d(0,0)"}));
}

TEST(Devices, VirtualDeviceConnectsOnFirstValueAndIsSeparateFromTheRealOne) {
  InputSystem input;
  // The path is checked at once: an unknown control returns false, a known one returns true
  // although its value waits for the update.
  EXPECT_FALSE(input.SendVirtual("<Gamepad>/noSuchStick", Vec2(1, 0)));
  EXPECT_TRUE(input.SendVirtual("<Gamepad>/leftStick", Vec2(0.5F, 0)));
  EXPECT_FALSE(input.GamepadConnected());  // applied at the next update
  input.InputUpdate();
  EXPECT_TRUE(input.GamepadConnected());
  // The second argument selects the virtual device. GamepadConnected() counts it as well, while
  // GetGamepad() returns the real one, whose stick stays at zero.
  platform::Device& pad = input.GetDevice(DeviceKind::Gamepad, true);
  EXPECT_TRUE(pad.IsVirtual());
  EXPECT_EQ(pad.FindControl("leftStick")->ReadVector2(), Vec2(0.5F, 0));
  EXPECT_EQ(input.GetGamepad().LeftStick().ReadVector2(), Vec2(0, 0));
}
