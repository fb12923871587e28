/*
 * Checks how selection and clicks reach UI components, at three depths. One test asks the buttons
 * directly for their neighbours, the slider test sends moves straight to the event system, and the
 * rest queue device input and run engine frames so that the UI system turns it into moves, submits
 * and clicks. They share a fixture with four buttons at fixed places on one canvas, so the
 * expected neighbours and screen points follow from those positions. Queued input is given at
 * least one frame before its result is read.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using platform::Button;
using platform::MoveDirection;
using platform::NavigationMode;
using platform::Vec2;

// Three buttons in a column and one to the right of the middle one:
//   Top
//   Middle   Side
//   Bottom
struct NavigationTest : UiFixture {
  // Members are initialised in declaration order: the canvas has to come before the buttons, since
  // MakeButton puts them on it.
  platform::EventSystem& events = h.Make("EventSystem").AddComponent<platform::EventSystem>();
  platform::Canvas& canvas = MakeCanvas("Canvas");
  Button& top = MakeButton("Top", {0, 150});
  Button& middle = MakeButton("Middle", {0, 0});
  Button& bottom = MakeButton("Bottom", {0, -150});
  Button& side = MakeButton("Side", {400, 10});

  Button& MakeButton(const std::string& name, Vec2 at) {
    return MakeImage(canvas.GetObject(), name, at, {200, 80}).GetObject().AddComponent<Button>();
  }
  platform::Object* Selected() const { return events.CurrentSelectedGameObject(); }
};

TEST_F(NavigationTest, AutomaticNavigationPicksTheNearestInteractableElementThatWay) {
  EXPECT_EQ(top.FindSelectableOnDown(), &middle);
  EXPECT_EQ(middle.FindSelectableOnRight(), &side);
  EXPECT_EQ(side.FindSelectableOnLeft(), &middle);
  EXPECT_EQ(top.FindSelectableOnUp(), nullptr);
  // A button that refuses interaction is passed over as a target, so the search from Top at 150
  // goes beyond Middle at 0 to Bottom at -150.
  middle.interactable = false;
  EXPECT_EQ(top.FindSelectableOnDown(), &bottom);
  middle.interactable = true;
  // Mode None works both ways: Middle is no longer found by others and finds nothing itself.
  middle.navigation.mode = NavigationMode::None;
  EXPECT_EQ(top.FindSelectableOnDown(), &bottom);
  EXPECT_EQ(middle.FindSelectableOnDown(), nullptr);

  top.navigation.mode = NavigationMode::Horizontal;
  EXPECT_EQ(top.FindSelectableOnDown(), nullptr);
  // In explicit mode the assigned target counts, wherever it lies: Down leads to Side, and Up,
  // left unset, leads nowhere.
  top.navigation.mode = NavigationMode::Explicit;
  top.navigation.selectOnDown = side;
  EXPECT_EQ(top.FindSelectableOnDown(), &side);
  EXPECT_EQ(top.FindSelectableOnUp(), nullptr);
}

TEST_F(NavigationTest, StickMovesTheSelectionWithRepeatAndEnterSubmits) {
  platform::InputSystem input(&h.engine);
  platform::UiSystem ui(h.engine, &input);
  input.QueueConnect(platform::DeviceKind::Gamepad, true);
  input.QueueValue("<Gamepad>/leftStick", Vec2(0, -1));
  h.Frames(5);
  EXPECT_EQ(Selected(), nullptr) << "a move with nothing selected selects nothing";

  // Centring the stick ends the held move, so the next push counts as a new one and acts within a
  // frame.
  input.QueueValue("<Gamepad>/leftStick", Vec2(0, 0));
  h.Frames(1);
  events.SetSelectedGameObject(&top.GetObject());
  // The larger component decides the direction: 0.9 down outweighs 0.2 right, so Top leads to
  // Middle.
  input.QueueValue("<Gamepad>/leftStick", Vec2(0.2f, -0.9f));
  h.Frames(1);
  EXPECT_EQ(Selected(), &middle.GetObject());
  h.Frames(25);  // held, under the repeat delay of half a second
  EXPECT_EQ(Selected(), &middle.GetObject());
  // Now the stick has been held past the delay, and the repeat goes on from Middle to Bottom.
  h.Frames(10);
  EXPECT_EQ(Selected(), &bottom.GetObject());

  input.QueueValue("<Gamepad>/leftStick", Vec2(0, 0));
  int clicks = 0;
  bottom.onClick.AddListener(&clicks, [&clicks] { ++clicks; });
  input.QueueValue("<Keyboard>/enter", Vec2(1, 0));
  h.Frames(3);  // held: one submit
  input.QueueValue("<Keyboard>/enter", Vec2(0, 0));
  h.Frames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Selected(), &bottom.GetObject());
}

TEST_F(NavigationTest, TheMouseFeedClicksThroughTheUiSubsystem) {
  platform::InputSystem input(&h.engine);
  platform::UiSystem ui(h.engine, &input);
  platform::MousePointerFeed mouse(input);
  ui.AddFeed(&mouse);
  int clicks = 0;
  side.onClick.AddListener(&clicks, [&clicks] { ++clicks; });
  // The centre of Side in pixels: 960 + 400 and 540 + 10 on a 1920 x 1080 screen.
  input.QueueValue("<Mouse>/position", Vec2(1360, 550));
  h.Frames(1);
  input.QueueValue("<Mouse>/leftButton", Vec2(1, 0));
  h.Frames(1);
  EXPECT_EQ(Selected(), &side.GetObject());
  input.QueueValue("<Mouse>/leftButton", Vec2(0, 0));
  h.Frames(1);
  EXPECT_EQ(clicks, 1);
  // The feed is declared after ui and so is destroyed first; it is taken out while both still
  // exist.
  ui.RemoveFeed(&mouse);
}

TEST_F(NavigationTest, TouchesClickThroughTheUiSubsystemUnlessCancelled) {
  platform::InputSystem input(&h.engine);
  platform::UiSystem ui(h.engine, &input);
  platform::TouchPointerFeed touch(input);
  ui.AddFeed(&touch);
  int clicks = 0;
  side.onClick.AddListener(&clicks, [&clicks] { ++clicks; });
  using platform::TouchPhase;
  input.QueueTouch(3, TouchPhase::Began, Vec2(1360, 550));
  h.Frames(2);  // the second frame reports it stationary: still down
  // Two pixels from where the finger went down is still over Side and too short for a drag, so it
  // counts as a click.
  input.QueueTouch(3, TouchPhase::Ended, Vec2(1362, 552));
  h.Frames(2);
  EXPECT_EQ(clicks, 1);
  input.QueueTouch(4, TouchPhase::Began, Vec2(1360, 550));
  h.Frames(1);
  // A cancelled touch ends without a click, though Side stays selected from the presses.
  input.QueueTouch(4, TouchPhase::Canceled, Vec2(1360, 550));
  h.Frames(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Selected(), &side.GetObject());
  ui.RemoveFeed(&touch);
}

TEST_F(NavigationTest, ASelectedSliderStepsAlongItsDirectionAndLetsOtherMovesNavigate) {
  auto& slider = MakeImage(canvas.GetObject(), "Slider", {0, -300}, {200, 20})
                     .GetObject()
                     .AddComponent<platform::Slider>();
  slider.maxValue = 10;
  slider.wholeNumbers = true;
  slider.SetValue(5);
  std::vector<float> changes;
  slider.onValueChanged.AddListener(&changes, [&changes](float v) { changes.push_back(v); });
  events.SetSelectedGameObject(&slider.GetObject());

  events.Move(MoveDirection::Right);
  events.Move(MoveDirection::Right);
  events.Move(MoveDirection::Left);
  EXPECT_EQ(changes, (std::vector<float>{6, 7, 6}));
  // With the direction reversed, Right lowers the value: 6 becomes 5.
  slider.direction = platform::SliderDirection::RightToLeft;
  events.Move(MoveDirection::Right);
  EXPECT_FLOAT_EQ(slider.Value(), 5);

  slider.wholeNumbers = false;
  slider.direction = platform::SliderDirection::BottomToTop;
  slider.maxValue = 0.5f;  // steps of 0.05, held at the end
  slider.SetValue(0.45f);
  // The first step reaches 0.5 and the second is held there. The slider still consumes that second
  // move, or the selection would have gone up to Bottom.
  events.Move(MoveDirection::Up);
  events.Move(MoveDirection::Up);
  EXPECT_FLOAT_EQ(slider.Value(), 0.5f);
  EXPECT_EQ(Selected(), &slider.GetObject());
  slider.direction = platform::SliderDirection::LeftToRight;
  events.Move(MoveDirection::Up);  // across the slider: the selection moves on
  EXPECT_EQ(Selected(), &bottom.GetObject());

  events.SetSelectedGameObject(&slider.GetObject());
  slider.interactable = false;
  events.Move(MoveDirection::Right);
  EXPECT_FLOAT_EQ(slider.Value(), 0.5f) << "a slider that refuses interaction keeps its value";
}

}  // namespace
