/*
 * Drives the UI widgets on a simulated 1920 x 1080 screen and checks their values, change events
 * and the rectangles they move. The fixture builds the engine, event system and canvas before a
 * test body runs, and the body then adds images, widgets and references in code. Input goes either
 * through the event system as pointer states at screen positions or straight through the widget's
 * setters. A rectangle at canvas offset (0, 0) is centred at (960, 540) and y grows upwards, which
 * is how the click positions are worked out.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/scroll.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using platform::PointerState;
using platform::Vec2;

// The base fixture is built first, so the screen service is in place before these members create
// objects. Within the struct the event system comes before the canvas, in declaration order.
struct WidgetsTest : UiFixture {
  platform::EventSystem& events = h.Make("EventSystem").AddComponent<platform::EventSystem>();
  platform::Canvas& canvas = MakeCanvas("Canvas");

  // A press and a release at one point, with no movement between them, so the widget sees a click
  // and not a drag.
  void Click(Vec2 at) {
    events.ProcessPointer({-1, at, true});
    events.ProcessPointer({-1, at, false});
  }
};

TEST_F(WidgetsTest, ImageFillAmountStaysWithinZeroAndOne) {
  auto& image = MakeImage(canvas.GetObject(), "Bar", {0, 0}, {100, 10});
  // NaN is expected to end at 1, which is also the value set before each case. The comparison
  // would fail if NaN were stored, since NaN equals nothing.
  struct Case {
    float in, out;
  } cases[] = {{0.37f, 0.37f}, {-1, 0}, {2, 1}, {NAN, 1}, {INFINITY, 1}};
  for (const Case& c : cases) {
    // Starting each case from 1 makes the cases independent of their order.
    image.SetFillAmount(1);
    image.SetFillAmount(c.in);
    EXPECT_EQ(image.FillAmount(), c.out) << c.in;
  }
}

TEST_F(WidgetsTest, ToggleRaisesItsEventOnlyOnChangeAndShowsItsCheckmark) {
  auto& image = MakeImage(canvas.GetObject(), "Mute", {0, 0}, {40, 40});
  auto& toggle = image.GetObject().AddComponent<platform::Toggle>();
  auto& check = MakeImage(image.GetObject(), "Checkmark", {0, 0}, {30, 30});
  toggle.graphic = check;
  std::vector<bool> seen;
  toggle.onValueChanged.AddListener(&seen, [&seen](bool on) { seen.push_back(on); });
  // The toggle is already off, so this call must add nothing to the recorded events.
  toggle.SetIsOn(false);
  toggle.SetIsOn(true);
  toggle.SetIsOn(true);
  EXPECT_TRUE(check.Enabled());
  // The silent setter still has to update the checkmark; just the event is left out.
  toggle.SetIsOnWithoutNotify(false);
  EXPECT_FALSE(check.Enabled());
  // The click lands on the image's centre and turns the toggle on again. Together with the first
  // switch to on, that makes the two recorded events; the repeated set and the silent one add
  // none.
  Click({960, 540});
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
  EXPECT_TRUE(toggle.IsOn());
}

TEST_F(WidgetsTest, SliderFollowsThePointerAlongItsDirection) {
  auto& image = MakeImage(canvas.GetObject(), "Volume", {0, 0}, {200, 20});  // x 860..1060
  auto& slider = image.GetObject().AddComponent<platform::Slider>();
  slider.maxValue = 10;
  // The fill has no size of its own, so its extent comes from the anchors that the slider moves.
  auto& fill = MakeRect(image.GetObject(), "Fill", {0, 0}, {0, 0});
  slider.fillRect = fill;
  // 910 is 50 of 200 pixels from the left edge, a quarter of the way: value 2.5 of 10, with the
  // fill's right anchor at 0.25.
  events.ProcessPointer({-1, {910, 540}, true});
  EXPECT_FLOAT_EQ(slider.Value(), 2.5f);
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.25f);
  events.ProcessPointer({-1, {1030, 540}, true});  // past the drag threshold
  // 1040 is 180 of 200 pixels along, so the value is 0.9 * 10 = 9.
  events.ProcessPointer({-1, {1040, 540}, true});
  EXPECT_FLOAT_EQ(slider.Value(), 9);
  // The release ends the drag, so the click below starts with a fresh press.
  events.ProcessPointer({-1, {1040, 540}, false});
  // With the direction reversed, the same point at 910 counts from the right edge: 1 - 0.25 =
  // 0.75, which gives 7.5.
  slider.direction = platform::SliderDirection::RightToLeft;
  Click({910, 540});
  EXPECT_FLOAT_EQ(slider.Value(), 7.5f);
}

TEST_F(WidgetsTest, ScrollBarValueSnapsToStepsAndMovesItsHandle) {
  auto& track = MakeImage(canvas.GetObject(), "Track", {0, 0}, {20, 200});
  auto& bar = track.GetObject().AddComponent<platform::ScrollBar>();
  bar.direction = platform::ScrollBarDirection::TopToBottom;
  auto& handle = MakeRect(track.GetObject(), "Handle", {0, 0}, {0, 0});
  bar.handleRect = handle;
  // The handle covers half the track. At value 0 it spans 0.5 to 1 in anchor terms, as y grows
  // upwards and this bar starts at the top.
  bar.SetSize(0.5f);
  bar.SetValue(0);
  EXPECT_FLOAT_EQ(handle.anchorMax.y, 1);  // top to bottom: 0 at the top
  EXPECT_FLOAT_EQ(handle.anchorMin.y, 0.5f);
  // Three steps allow the values 0, 0.5 and 1. 0.7 is nearer to 0.5 than to 1, so it snaps down.
  bar.numberOfSteps = 3;
  bar.SetValue(0.7f);
  EXPECT_FLOAT_EQ(bar.Value(), 0.5f);
  // NaN must leave the earlier value standing.
  bar.SetValue(NAN);
  EXPECT_FLOAT_EQ(bar.Value(), 0.5f);
}

TEST_F(WidgetsTest, ScrollViewMovesItsContentAndFollowsItsScrollBar) {
  auto& view = MakeRect(canvas.GetObject(), "View", {0, 0}, {200, 100});
  auto& scroll = view.GetObject().AddComponent<platform::ScrollRect>();
  // Anchor and pivot both sit at the top edge, so an anchored y of 0 aligns the tops, and a
  // positive y moves the content up to show its lower part.
  auto& content = MakeRect(view.GetObject(), "Content", {0, 0}, {200, 500}, {0.5f, 1});
  content.pivot = {0.5f, 1};
  auto& bar = MakeRect(canvas.GetObject(), "Bar", {120, 0}, {20, 100})
                  .GetObject()
                  .AddComponent<platform::ScrollBar>();
  bar.direction = platform::ScrollBarDirection::BottomToTop;
  scroll.content = content;
  scroll.verticalScrollbar = bar;
  // Content and scroll bar were assigned after the component was added, so it is switched off and
  // on to be enabled with both in place.
  scroll.SetEnabled(false);
  scroll.SetEnabled(true);
  // Content top at the view's top: scrolled fully up.
  EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1, 1e-5);
  // The view shows 100 of the content's 500 pixels, hence a handle size of 0.2.
  EXPECT_NEAR(bar.Size(), 0.2f, 1e-5);
  EXPECT_NEAR(bar.Value(), 1, 1e-5);
  // The content overhangs the view by 500 - 100 = 400 pixels. Position 0 is the bottom, so the
  // content moves up by all of it.
  scroll.SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(content.anchoredPosition.y, 400, 1e-3);
  EXPECT_NEAR(bar.Value(), 0, 1e-5);
  // The link also works from bar to content: at 0.25 the content is moved up by 0.75 * 400 = 300.
  bar.SetValue(0.25f);
  EXPECT_NEAR(content.anchoredPosition.y, 300, 1e-3);
  EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.25f, 1e-5);
}

TEST_F(WidgetsTest, DropdownClampsItsValueAndChoosesFromItsOpenedList) {
  auto& image = MakeImage(canvas.GetObject(), "Quality", {0, 200}, {300, 40});
  auto& dropdown = image.GetObject().AddComponent<platform::Dropdown>();
  auto& caption = MakeRect(image.GetObject(), "Label", {0, 0}, {280, 40})
                      .GetObject()
                      .AddComponent<platform::Text>();
  dropdown.captionText = caption;
  caption.fontSize = 24;
  dropdown.itemHeight = 30;
  dropdown.visibleItems = 3;
  std::vector<int> seen;
  dropdown.onValueChanged.AddListener(&seen, [&seen](int v) { seen.push_back(v); });
  dropdown.AddOptions({"Low", "Medium", "High", "Ultra", "Max"});
  // Five options give a last index of 4, so 9 is clamped to it and the listener gets the clamped
  // value.
  dropdown.SetValue(9);
  EXPECT_EQ(dropdown.Value(), 4);
  EXPECT_EQ(caption.text, "Max");
  // Neither call may reach the listener: the first sets the current value again and the second is
  // silent. The value 1 is the one the opened list later shows as chosen.
  dropdown.SetValue(4);
  dropdown.SetValueWithoutNotify(1);
  EXPECT_EQ(seen, std::vector<int>{4});

  // A click opens the list: three items shown of five, a vertical scroll bar beside them.
  Click({960, 740});
  ASSERT_TRUE(dropdown.IsExpanded());
  platform::Object* list = dropdown.List();
  auto* listRect = list->GetComponent<platform::RectLayout>();
  // The dropdown is centred at y 740 and 40 high, so its lower edge is at 720. The list hangs from
  // there, three items of 30 pixels high and as wide as the dropdown.
  ExpectRect(listRect->ScreenRect(), platform::Rect{810, 720 - 90, 300, 90});
  auto* view = list->GetComponent<platform::ScrollRect>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->verticalScrollbar.Get(), nullptr);
  EXPECT_EQ(view->verticalScrollbar->direction, platform::ScrollBarDirection::BottomToTop);
  // 90 visible pixels of 5 * 30 = 150 give 0.6.
  EXPECT_NEAR(view->verticalScrollbar->Size(), 0.6f, 1e-5);
  // Item objects are named by index and option text, and the tests find them by that name.
  auto* chosen = view->content->GetObject().FindChild("Item 1: Medium");
  ASSERT_NE(chosen, nullptr);
  EXPECT_TRUE(chosen->GetComponent<platform::Toggle>()->IsOn());
  // Items are drawn in the dropdown's colours: labels as the caption, on a background of
  // their own, the chosen item lit.
  auto* other = view->content->GetObject().FindChild("Item 0: Low");
  ASSERT_NE(other, nullptr);
  const auto* label = other->FindChild("Item Label")->GetComponent<platform::Text>();
  EXPECT_EQ(label->color, caption.color);
  EXPECT_EQ(label->fontSize, caption.fontSize);
  EXPECT_NE(other->GetComponent<platform::Image>()->color, caption.color);
  EXPECT_NE(chosen->GetComponent<platform::Image>()->color,
            other->GetComponent<platform::Image>()->color);

  // The third item lies 60..90 pixels below the dropdown.
  Click({900, 720 - 75});
  EXPECT_EQ(dropdown.Value(), 2);
  EXPECT_EQ(caption.text, "High");
  EXPECT_EQ(seen, (std::vector<int>{4, 2}));
  // The list counts as closed at once, but its object is looked for only after a frame has run.
  EXPECT_FALSE(dropdown.IsExpanded());
  h.Frames(1);
  EXPECT_EQ(image.GetObject().FindChild("Dropdown List"), nullptr);

  // Clicking the dropdown twice opens and closes it; with no options the value is 0.
  Click({960, 740});
  Click({960, 740});
  EXPECT_FALSE(dropdown.IsExpanded());
  // The value was 2 here, from the item chosen above, so clearing has to reset it.
  dropdown.ClearOptions();
  EXPECT_EQ(dropdown.Value(), 0);
  EXPECT_EQ(caption.text, "");
}

// The opened list is a child of the dropdown: it must go cleanly whichever way the dropdown
// goes (deactivated, destroyed, the engine quitting).
TEST_F(WidgetsTest, AnOpenedListGoesCleanlyWithItsDropdown) {
  // Builds a dropdown under the canvas and leaves its list open, so each case below starts from an
  // expanded one.
  auto make = [&](const std::string& name) -> platform::Dropdown& {
    auto& image = MakeImage(canvas.GetObject(), name, {0, 0}, {300, 40});
    auto& dropdown = image.GetObject().AddComponent<platform::Dropdown>();
    dropdown.AddOptions({"a", "b"});
    dropdown.Show();
    EXPECT_TRUE(dropdown.IsExpanded());
    return dropdown;
  };
  platform::Dropdown& hidden = make("Hidden");
  hidden.GetObject().SetActive(false);
  h.Frames(1);
  EXPECT_EQ(hidden.GetObject().FindChild("Dropdown List"), nullptr);

  make("Destroyed");
  // The object is looked up by name again after the frame, because a reference kept from before
  // would dangle.
  h.engine.Destroy(*canvas.GetObject().FindChild("Destroyed"));
  h.Frames(1);
  EXPECT_EQ(canvas.GetObject().FindChild("Destroyed"), nullptr);

  // Quitting comes last, since the engine is needed by the cases before it. This case has no
  // expectation of its own: it has to get through the shutdown with a list still open.
  make("AtQuit");
  h.engine.Quit();
}

}  // namespace
