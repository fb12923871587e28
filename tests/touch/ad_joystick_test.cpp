#include "touch/ad_joystick.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/touch/touch_fixture.h"

namespace {

using platform::TouchPhase;
using platform::Vec2;

// A movement stick of 320 x 320 canvas units whose lower-left corner is at (100, 100), so its
// centre is at (260, 260) and its radius 160 at scale factor 1.
struct StickFixture : touch_test::TouchScreenFixture {
  platform::Object* stickObject = nullptr;
  AdJoystick* stick = nullptr;
  platform::RectLayout* handle = nullptr;

  void Build(float scale = 1.0f) {
    canvas->scaleFactor = scale;
    h.engine.BeginBatch();
    stickObject = &Box(*canvasObject, "Stick", Vec2(100, 100), Vec2(320, 320), false);
    platform::Object& back = Fill(*stickObject, "Background");
    platform::Object& knob = Box(*stickObject, "Handle", Vec2(0, 0), Vec2(100, 100));
    stick = &stickObject->AddComponent<AdJoystick>();
    stick->m_ControlPath = "<Gamepad>/leftStick";
    stick->background = back.GetComponent<platform::RectLayout>();
    stick->handle = handle = knob.GetComponent<platform::RectLayout>();
    h.engine.EndBatch();
    Frames();  // started: the handle is centred
  }
  Vec2 Sent() const { return Virtual(platform::DeviceKind::Gamepad, "leftStick"); }
};

struct AdJoystickTest : ::testing::Test, StickFixture {};

void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
}

TEST_F(AdJoystickTest, TouchDownCentresThenDragsAndLiftingOrLeavingReleases) {
  Build();
  EXPECT_EQ(handle->anchorMin, Vec2(0.5f, 0.5f));
  EXPECT_EQ(handle->pivot, Vec2(0.5f, 0.5f));
  EXPECT_EQ(handle->anchoredPosition, Vec2(0, 0));

  Touch(0, TouchPhase::Began, Vec2(340, 260));
  Frames();  // began: zero, centred
  EXPECT_EQ(stick->input, Vec2(0, 0));
  EXPECT_EQ(handle->anchoredPosition, Vec2(0, 0));
  Frames();  // the resting finger drags from now on
  ExpectNear(stick->input, Vec2(0.5f, 0), "half right");
  ExpectNear(handle->anchoredPosition, Vec2(80, 0), "handle");
  Frames();  // the value sent at the end of the previous frame has reached the device
  ExpectNear(Sent(), Vec2(0.5f, 0), "sent");

  Touch(0, TouchPhase::Moved, Vec2(260, 100));  // on the lower edge of the stick
  Frames();
  ExpectNear(stick->input, Vec2(0, -1), "lower edge");

  Touch(0, TouchPhase::Moved, Vec2(600, 260));  // off the stick: nothing belongs
  Frames();
  EXPECT_EQ(stick->input, Vec2(0, 0));
  EXPECT_EQ(handle->anchoredPosition, Vec2(0, 0));

  Touch(0, TouchPhase::Moved, Vec2(300, 260));
  Frames();
  ExpectNear(stick->input, Vec2(0.25f, 0), "back on");
  Touch(0, TouchPhase::Ended, Vec2(300, 260));
  Frames();
  EXPECT_EQ(stick->input, Vec2(0, 0));
  EXPECT_EQ(handle->anchoredPosition, Vec2(0, 0));
  Frames(2);
  EXPECT_EQ(Sent(), Vec2(0, 0));
}

TEST_F(AdJoystickTest, AFrameWithoutTouchesGivesZeroAndKeepsTheHandle) {
  Build();
  Touch(0, TouchPhase::Began, Vec2(260, 340));
  Frames(2);
  ExpectNear(handle->anchoredPosition, Vec2(0, 80), "dragged");
  input.QueueCancelTouches();
  Frames();  // cancelled: released
  EXPECT_EQ(handle->anchoredPosition, Vec2(0, 0));
  Touch(1, TouchPhase::Began, Vec2(260, 340));
  Frames(2);
  // The screen drops the finger without an end (a disconnect): no touches at all.
  input.QueueConnect(platform::DeviceKind::Touchscreen, false);
  Frames();
  EXPECT_EQ(stick->input, Vec2(0, 0));
  ExpectNear(handle->anchoredPosition, Vec2(0, 80), "kept");
}

TEST_F(AdJoystickTest, DragStepFollowsScaleAxesDeadZoneAndTheUnitDisc) {
  struct Case {
    const char* what;
    float scale;
    AxisOptions axes;
    float deadZone;
    float handleRange;
    Vec2 offset;  // screen pixels from the stick's centre
    Vec2 input;
    Vec2 handle;
  };
  const Case cases[] = {
      {"inside", 1, AxisOptions::Both, 0, 1, Vec2(40, -80), Vec2(0.25f, -0.5f), Vec2(40, -80)},
      {"at the edge", 1, AxisOptions::Both, 0, 1, Vec2(0, 159.99f), Vec2(0, 0.99994f),
       Vec2(0, 159.99f)},
      {"beyond the edge, in the corner", 1, AxisOptions::Both, 0, 1, Vec2(150, 150),
       Vec2(0.70711f, 0.70711f), Vec2(113.137f, 113.137f)},
      {"scale factor 2 halves the value", 2, AxisOptions::Both, 0, 1, Vec2(160, 0), Vec2(0.5f, 0),
       Vec2(80, 0)},
      {"horizontal only", 1, AxisOptions::Horizontal, 0, 1, Vec2(80, 80), Vec2(0.5f, 0),
       Vec2(80, 0)},
      {"vertical only", 1, AxisOptions::Vertical, 0, 1, Vec2(80, 80), Vec2(0, 0.5f), Vec2(0, 80)},
      {"magnitude equal to the dead zone", 1, AxisOptions::Both, 0.5f, 1, Vec2(80, 0), Vec2(0, 0),
       Vec2(0, 0)},
      {"just past the dead zone", 1, AxisOptions::Both, 0.5f, 1, Vec2(96, 0), Vec2(0.6f, 0),
       Vec2(96, 0)},
      {"handle range", 1, AxisOptions::Both, 0, 0.5f, Vec2(150, 150), Vec2(0.70711f, 0.70711f),
       Vec2(56.5685f, 56.5685f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StickFixture f;
    f.Build(c.scale);
    f.stick->axisOptions = c.axes;
    f.stick->deadZone = c.deadZone;
    f.stick->handleRange = c.handleRange;
    // The stick's centre on screen: (100 + 160) units times the scale factor.
    const Vec2 centre = Vec2(260, 260) * c.scale;
    const Vec2 at = centre + c.offset;
    f.Touch(0, TouchPhase::Began, centre);
    f.Frames();
    f.Touch(0, TouchPhase::Moved, at);
    f.Frames();
    ExpectNear(f.stick->input, c.input, "input");
    ExpectNear(f.handle->anchoredPosition, c.handle, "handle");
  }
}

TEST_F(AdJoystickTest, TheFirstTouchWithNoOtherUiOverItDrivesTheStick) {
  Build();
  // An image drawn over the right half of the stick (later in the canvas: on top).
  Box(*canvasObject, "Overlay", Vec2(260, 100), Vec2(200, 320));
  Touch(5, TouchPhase::Began, Vec2(400, 300));  // on the stick, under the overlay
  Touch(6, TouchPhase::Began, Vec2(180, 260));  // on the stick's free half
  Touch(7, TouchPhase::Began, Vec2(200, 180));  // also free, but later in the screen's order
  Frames(2);
  ExpectNear(stick->input, Vec2(-0.5f, 0), "finger 6");
  Touch(6, TouchPhase::Ended, Vec2(180, 260));
  Frames();  // finger 6 ends: it still decides, with a release
  EXPECT_EQ(stick->input, Vec2(0, 0));
  Frames();
  ExpectNear(stick->input, Vec2(-0.375f, -0.5f), "finger 7 next");
}

TEST_F(AdJoystickTest, AStickOutsideAnyCanvasSaysSoAndCarriesOn) {
  platform::Object& loose = h.Make("Loose");
  loose.AddComponent<platform::RectLayout>();
  auto& stick = loose.AddComponent<AdJoystick>();
  stick.m_ControlPath = "<Gamepad>/leftStick";
  Touch(0, TouchPhase::Began, Vec2(10, 10));
  Frames(3);
  EXPECT_EQ(h.log.Count("The Joystick is not placed inside a canvas"), 1);
  EXPECT_EQ(stick.input, Vec2(0, 0));
}

TEST(AdJoystickSnap, ReadOutsSnapByTheAngleFromUpAndNeverChangeTheValue) {
  struct Case {
    AxisOptions axes;
    bool snapX, snapY;
    Vec2 input;
    float horizontal, vertical;
  };
  const Case cases[] = {
      {AxisOptions::Both, true, true, Vec2(0.3f, 0.9f), 0, 1},  // about 18 degrees from up
      {AxisOptions::Both, true, true, Vec2(0.9f, 0.3f), 1, 0},  // about 72 degrees
      {AxisOptions::Both, true, true, Vec2(-0.5f, -0.5f), -1, -1},
      {AxisOptions::Both, true, true, Vec2(0.1f, -0.9f), 0, -1},  // past 157.5 degrees
      {AxisOptions::Both, false, false, Vec2(0.3f, 0.9f), 0.3f, 0.9f},
      {AxisOptions::Horizontal, true, true, Vec2(0.2f, 0), 1, 0},
      {AxisOptions::Vertical, true, true, Vec2(0, -0.01f), 0, -1},
  };
  testing_support::EngineHarness h;
  auto& stick = h.Make("Stick").AddComponent<AdJoystick>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input.x << ", " << c.input.y);
    stick.axisOptions = c.axes;
    stick.snapX = c.snapX;
    stick.snapY = c.snapY;
    stick.input = c.input;
    EXPECT_FLOAT_EQ(stick.Horizontal(), c.horizontal);
    EXPECT_FLOAT_EQ(stick.Vertical(), c.vertical);
    EXPECT_EQ(stick.Direction(), Vec2(c.horizontal, c.vertical));
    EXPECT_EQ(stick.input, c.input);
  }
  stick.SetHandleRange(-2);
  stick.SetDeadZone(-0.25f);
  EXPECT_EQ(stick.HandleRange(), 2);
  EXPECT_EQ(stick.DeadZone(), 0.25f);
}

}  // namespace
