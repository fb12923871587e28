/*
 * Checks the touch controls that turn finger movement into mouse movement, and the helper that
 * keeps a single event system running. Fingers are queued as screen touches and frames are
 * stepped; results are read from the control's own input and from the virtual device, which shows
 * a value one frame after it was sent. The rotate tests need only the touch fixture, while the pad
 * depends on drag events and so also needs a UI system with a touch feed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/ui_system.h"
#include "tests/touch/touch_fixture.h"
#include "touch/on_screen_touch_pad.h"
#include "touch/one_es.h"
#include "touch/touch_rotate.h"

namespace {

using platform::TouchPhase;
using platform::Vec2;

struct RotateRig : touch_test::TouchScreenFixture {
  TouchRotate* rotate = nullptr;
  RotateRig() {
    // Covers 100 to 400 on both axes, so (250, 200) is over UI and (450, 200) is free screen.
    Box(*canvasObject, "Stick", Vec2(100, 100), Vec2(300, 300));
    rotate = &h.Make("Look").AddComponent<TouchRotate>();
    rotate->m_ControlPath = "<Mouse>/delta";
  }
  // Puts `finger` down at `from`, then moves it to `to`.
  void Drag(int finger, Vec2 from, Vec2 to) {
    Touch(finger, TouchPhase::Began, from);
    // The touch needs a frame of its own before it moves, so that the next frame sees a movement
    // from a known position.
    Frames();
    Touch(finger, TouchPhase::Moved, to);
    Frames();
  }
};
struct TouchRotateTest : ::testing::Test, RotateRig {};

TEST_F(TouchRotateTest, TheFirstMovingFingerOffTheUiGivesItsCappedMovement) {
  struct Case {
    const char* what;
    float sensitivity, maxRotate;
    Vec2 move;
    Vec2 expected;
  };
  // Movement is scaled by the sensitivity and then limited in length, keeping its direction. (30,
  // 40) is 50 long, so a cap of 1 gives (0.6, 0.8) and a cap of 20 gives (12, 16). With
  // sensitivity 2.5, (0, -4) becomes (0, -10), which just fits the cap of 10.
  const Case cases[] = {
      {"a long move has the cap's length", 1, 1, Vec2(30, 40), Vec2(0.6f, 0.8f)},
      {"half a pixel", 1, 1, Vec2(0.5f, 0), Vec2(0.5f, 0)},
      {"too short to have a direction", 1, 1, Vec2(0.00001f, 0), Vec2(0, 0)},
      {"sensitivity scales", 2.5f, 10, Vec2(0, -4), Vec2(0, -10)},
      {"a larger cap", 1, 20, Vec2(30, 40), Vec2(12, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own rig, so no finger or device value carries over.
    RotateRig f;
    f.rotate->sensitivity = c.sensitivity;
    f.rotate->maxRotate = c.maxRotate;
    f.Drag(0, Vec2(1000, 600), Vec2(1000, 600) + c.move);
    EXPECT_NEAR(f.rotate->input.x, c.expected.x, 1e-5);
    EXPECT_NEAR(f.rotate->input.y, c.expected.y, 1e-5);
    f.Frames();  // sent at the end of the moving frame, seen now; the finger rests
    const Vec2 seen = f.Virtual(platform::DeviceKind::Mouse, "delta");
    EXPECT_NEAR(seen.x, c.expected.x, 1e-5);
    EXPECT_NEAR(seen.y, c.expected.y, 1e-5);
    EXPECT_EQ(f.rotate->input, Vec2(0, 0));
  }
}

TEST_F(TouchRotateTest, FingersOverUiAreLeftAloneUntilTheySlideOff) {
  // High enough to let the 10-pixel move at the end through whole, yet below the 200-pixel slide
  // off the stick, which is cut to 100.
  rotate->maxRotate = 100;
  Touch(0, TouchPhase::Began, Vec2(200, 200));  // on the stick
  Touch(1, TouchPhase::Began, Vec2(900, 500));  // resting on free screen
  Frames();
  Touch(0, TouchPhase::Moved, Vec2(250, 200));
  Frames();
  EXPECT_EQ(rotate->input, Vec2(0, 0));
  Touch(0, TouchPhase::Moved, Vec2(450, 200));  // off the stick while moving
  Frames();
  EXPECT_EQ(rotate->input, Vec2(100, 0));
  // Two moving fingers over free screen: the earlier in the screen's order counts.
  Touch(1, TouchPhase::Moved, Vec2(900, 530));
  // Queued after finger 1's move, yet finger 0's 10 pixels win: the screen's order decides, not
  // the order of the events, and the two movements are not added.
  Touch(0, TouchPhase::Moved, Vec2(460, 200));
  Frames();
  EXPECT_EQ(rotate->input, Vec2(10, 0));
}

struct PanelSupportTest : ::testing::Test, touch_test::TouchScreenFixture {
  platform::UiSystem ui{h.engine, &input};
  platform::TouchPointerFeed fingers{input};
  PanelSupportTest() { ui.AddFeed(&fingers); }
  // The feed is declared after the UI system and so is destroyed first; it has to be detached
  // before that.
  ~PanelSupportTest() override { ui.RemoveFeed(&fingers); }
};

TEST_F(PanelSupportTest, TheTouchPadSendsDragMovementOnlyWhileDragged) {
  platform::Object& area = Box(*canvasObject, "Pad", Vec2(0, 0), Vec2(1920, 1080));
  auto& pad = area.AddComponent<OnScreenTouchPad>();
  pad.m_ControlPath = "<Mouse>/delta";
  pad.sensitivity = 2;
  // Waking alone hides the image by setting its alpha to zero, before any frame has run.
  EXPECT_EQ(area.GetComponent<platform::Image>()->color, platform::Color(1, 1, 1, 0));

  auto delta = [&] { return Virtual(platform::DeviceKind::Mouse, "delta"); };
  Touch(0, TouchPhase::Began, Vec2(500, 500));
  Frames(2);
  Touch(0, TouchPhase::Moved, Vec2(530, 500));  // past the drag threshold
  // One frame handles the drag and sends the value, the next makes it visible on the device. The
  // 30 pixels arrive as 60 because of the sensitivity.
  Frames(2);
  EXPECT_EQ(delta(), Vec2(60, 0));
  Touch(0, TouchPhase::Moved, Vec2(530, 490));
  Frames(2);
  EXPECT_EQ(delta(), Vec2(0, -20));
  Frames(2);  // resting: no drag event, nothing sent
  EXPECT_EQ(delta(), Vec2(0, 0));
  Touch(0, TouchPhase::Ended, Vec2(530, 490));
  Frames(2);
  EXPECT_EQ(delta(), Vec2(0, 0));

  // Left visible when asked.
  platform::Object& shown = Box(*canvasObject, "Shown", Vec2(0, 0), Vec2(10, 10));
  shown.GetComponent<platform::Image>()->color = platform::Color(0, 0, 1, 1);
  // The batch holds back waking until the flag is cleared; otherwise the pad would already have
  // hidden the image.
  h.engine.BeginBatch();
  shown.AddComponent<OnScreenTouchPad>().invisible = false;
  h.engine.EndBatch();
  EXPECT_EQ(shown.GetComponent<platform::Image>()->color, platform::Color(0, 0, 1, 1));
}

TEST_F(PanelSupportTest, OneEventSystemStaysOnAndTheComponentHoldsAnEnabledActionSet) {
  // The fixture's event system is already there: the panel's own goes off.
  platform::Object& panel = h.Make("Panel");
  // Batched so that the component wakes with its event system field already assigned.
  h.engine.BeginBatch();
  platform::Object& panelEvents = panel.CreateChild("EventSystem");
  panelEvents.AddComponent<platform::EventSystem>();
  auto& one = panel.AddComponent<OneES>();
  one.es = panelEvents.GetComponent<platform::EventSystem>();
  h.engine.EndBatch();
  EXPECT_FALSE(panel.FindChild("EventSystem")->ActiveSelf());
  // Stops the test here if the action set is missing, since the next line dereferences it.
  ASSERT_TRUE(one.m_Input);
  EXPECT_TRUE(one.m_Input->Player().Enabled());

  // Alone, it stays on.
  testing_support::EngineHarness alone;
  platform::Object& lonePanel = alone.Make("Panel");
  alone.engine.BeginBatch();
  platform::Object& own = lonePanel.CreateChild("EventSystem");
  own.AddComponent<platform::EventSystem>();
  lonePanel.AddComponent<OneES>().es = own.GetComponent<platform::EventSystem>();
  alone.engine.EndBatch();
  EXPECT_TRUE(own.ActiveSelf());
}

}  // namespace
