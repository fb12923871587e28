#include "touch/shoot_joystick.h"

#include <gtest/gtest.h>

#include "core/game_flow.h"
#include "core/input_states.h"
#include "input/input_controls.h"
#include "tests/touch/touch_fixture.h"

namespace {

using platform::TouchPhase;
using platform::Vec2;

// A look-and-fire stick of 320 x 320 canvas units with its centre at (1660, 260), sending to
// the look and fire paths of the player action set; an action set counts the shots and
// reads the look value.
struct ShootJoystickTest : ::testing::Test, touch_test::TouchScreenFixture {
  ShootJoystick* stick = nullptr;
  platform::RectLayout* handle = nullptr;
  platform::Object* lookArea = nullptr;
  InputControls controls{&input};
  int shots = 0;

  ShootJoystickTest() {
    controls.Enable();
    controls.Player().Shoot->performed.Add(this,
                                           [this](const platform::CallbackContext&) { ++shots; });
    h.engine.BeginBatch();
    lookArea = &Box(*canvasObject, "LookStick", Vec2(1500, 100), Vec2(320, 320), false);
    platform::Object& back = Fill(*lookArea, "Background");
    platform::Object& knob = Box(*lookArea, "Handle", Vec2(0, 0), Vec2(100, 100));
    lookArea->CreateChild("FireButton").AddComponent<ShootBtn>().m_ControlPath =
        "<Mouse>/leftButton";
    stick = &lookArea->AddComponent<ShootJoystick>();
    stick->m_ControlPath = "<Mouse>/delta";
    stick->background = back.GetComponent<platform::RectLayout>();
    stick->handle = handle = knob.GetComponent<platform::RectLayout>();
    h.engine.EndBatch();
    Frames();
  }
  ~ShootJoystickTest() override { controls.Player().Shoot->performed.Remove(this); }

  // The look value the action set saw in the latest frame (sent the frame before).
  Vec2 Look() { return controls.Player().Rotate->ReadVector2(); }
  float Button() const { return Virtual(platform::DeviceKind::Mouse, "leftButton").x; }
};

TEST_F(ShootJoystickTest, ATapLooksAtOnceSlowlyAndFiresOnceOnLifting) {
  ASSERT_TRUE(stick->shootBtn);
  Touch(2, TouchPhase::Began, Vec2(1740, 260));  // half right of the centre
  Frames();
  EXPECT_EQ(stick->fingerId, 2);
  EXPECT_FLOAT_EQ(stick->input.x, 0.5f);
  Frames();
  EXPECT_FLOAT_EQ(Look().x, 0.5f * 0.4f);  // times slowMulti
  EXPECT_EQ(Button(), 0);
  EXPECT_EQ(shots, 0);

  Touch(2, TouchPhase::Ended, Vec2(1740, 260));
  Frames(2);
  EXPECT_EQ(Look(), Vec2(0, 0));
  EXPECT_EQ(Button(), 1);
  EXPECT_EQ(shots, 1);
  EXPECT_FALSE(stick->fingerId);
  Frames(5);
  EXPECT_EQ(Button(), 1);  // stays released until the next press
  EXPECT_EQ(shots, 1);

  Touch(4, TouchPhase::Began, Vec2(1660, 260));
  Frames(2);
  EXPECT_EQ(Button(), 0);
  Touch(4, TouchPhase::Ended, Vec2(1660, 260));
  Frames(2);
  EXPECT_EQ(shots, 2);
}

TEST_F(ShootJoystickTest, AStillFingerLooksNowhereAndKeepsHandleAndButton) {
  Touch(1, TouchPhase::Began, Vec2(1660, 340));
  Frames();
  Frames(4);  // resting
  EXPECT_EQ(stick->input, Vec2(0, 0));
  EXPECT_EQ(Look(), Vec2(0, 0));
  EXPECT_FLOAT_EQ(handle->anchoredPosition.y, 80);
  EXPECT_EQ(Button(), 0);
  EXPECT_EQ(shots, 0);
}

TEST_F(ShootJoystickTest, AFingerSlidOffKeepsFollowingAndStillFiresWhenLifted) {
  Touch(1, TouchPhase::Began, Vec2(1660, 340));
  Frames();
  Touch(1, TouchPhase::Moved, Vec2(1200, 500));  // off the stick, over no UI
  Frames();
  EXPECT_EQ(stick->input, Vec2(0, 0));
  EXPECT_FLOAT_EQ(handle->anchoredPosition.y, 80);
  EXPECT_EQ(stick->fingerId, 1);
  // A second finger on the stick meanwhile is ignored.
  Touch(3, TouchPhase::Began, Vec2(1700, 200));
  Frames(2);
  EXPECT_EQ(stick->fingerId, 1);
  EXPECT_EQ(stick->input, Vec2(0, 0));
  EXPECT_EQ(Button(), 0);
  Touch(1, TouchPhase::Ended, Vec2(1200, 500));
  Frames(2);
  EXPECT_EQ(shots, 1);
  // Then the resting second finger is taken up, without a press until it moves.
  EXPECT_EQ(stick->fingerId, 3);
  EXPECT_EQ(Button(), 1);
}

TEST_F(ShootJoystickTest, AFollowedFingerOverOtherUiReleasesAndFires) {
  Box(*canvasObject, "Popup", Vec2(1000, 400), Vec2(300, 300));
  Touch(1, TouchPhase::Began, Vec2(1660, 340));
  Frames();
  Touch(1, TouchPhase::Moved, Vec2(1100, 500));
  Frames(2);
  EXPECT_EQ(shots, 1);
  EXPECT_FALSE(stick->fingerId);
  // Coming back onto the stick, the finger is a new press.
  Touch(1, TouchPhase::Moved, Vec2(1660, 300));
  Frames(2);
  EXPECT_EQ(stick->fingerId, 1);
  EXPECT_EQ(Button(), 0);
}

TEST_F(ShootJoystickTest, LosingTheFocusReleasesAFollowedFingerWithOneShotAndAnIdleStickWithNone) {
  h.engine.SetApplicationFocus(false);
  Frames(2);
  EXPECT_EQ(shots, 0);
  h.engine.SetApplicationFocus(true);

  Touch(1, TouchPhase::Began, Vec2(1740, 260));
  Frames(2);
  h.engine.SetApplicationFocus(false);
  Frames(2);
  EXPECT_EQ(shots, 1);
  EXPECT_EQ(Look(), Vec2(0, 0));
  EXPECT_EQ(handle->anchoredPosition, Vec2(0, 0));
  EXPECT_FALSE(stick->fingerId);
  h.engine.SetApplicationFocus(true);
  Frames(3);
  EXPECT_EQ(shots, 1);
}

TEST_F(ShootJoystickTest, LiftingAFingerOnTheStopButtonPausesOnce) {
  S_GameState::currentState = InputStates::Gameplay;
  auto& pause = h.Make("GameManager").AddComponent<S_EscPause>();
  platform::Object& stopObject = Box(*canvasObject, "Stop", Vec2(1780, 940), Vec2(100, 100));
  stopObject.AddComponent<StopBtn>();
  platform::EventSystem& events = *platform::EventSystem::Current(h.engine);
  auto finger = [&](bool pressed) {
    platform::PointerState state;
    state.pointerId = 7;
    state.position = Vec2(1830, 990);
    state.pressed = pressed;
    events.ProcessPointer(state);
  };
  finger(true);
  EXPECT_FALSE(pause.isPaused);  // pressing alone does nothing
  finger(true);
  EXPECT_FALSE(pause.isPaused);
  finger(false);
  EXPECT_TRUE(pause.isPaused);
  EXPECT_EQ(S_GameState::currentState, InputStates::Pause);
  S_GameState::currentState = InputStates::Tutorial;
  S_GameState::onStateChanged.Clear();
}

}  // namespace
