/*
 * Clicks the autoscroll component on dropdown lists built in code and reads where the scroll bar
 * ends up. A test calls Build first, then opens the list with Show, because the bar can be found
 * only while the list is open. Click hands the event straight to the component, which sets the bar
 * from the chosen entry, the number of options and the bar's direction.
 */
#include "input/autoscroll_dropdown.h"

#include <gtest/gtest.h>

#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/scroll.h"
#include "tests/support/harness.h"

namespace {

using platform::ScrollBarDirection;

// A dropdown of `count` options with the autoscroll component on it; the list is opened
// by the test.
struct AutoscrollTest : ::testing::Test {
  testing_support::EngineHarness h;
  platform::Dropdown* dropdown = nullptr;
  AutoscrollDropdown* autoscroll = nullptr;

  void Build(int count) {
    auto& canvas = h.Make("Canvas").AddComponent<platform::Canvas>();
    platform::Object& object = canvas.GetObject().CreateChild("Dropdown");
    object.AddComponent<platform::RectLayout>();
    object.AddComponent<platform::Image>();
    dropdown = &object.AddComponent<platform::Dropdown>();
    for (int i = 0; i < count; ++i)
      dropdown->options.push_back({std::to_string(i)});
    autoscroll = &object.AddComponent<AutoscrollDropdown>();
    autoscroll->target = dropdown;
  }
  // Searches again on each call instead of keeping a pointer, since the tests open and close the
  // list between uses. The result is null while the list is closed.
  platform::ScrollBar* Bar() const {
    return dropdown->GetObject().GetComponentInChildren<platform::ScrollBar>();
  }
  void Click() {
    platform::PointerEventData event;
    autoscroll->OnPointerClick(event);
  }
};

TEST_F(AutoscrollTest, ScrollsTheOpenedListToTheChosenEntry) {
  // With five options the chosen entry is divided by 4. Top to bottom, entry 3 gives 3 / 4 = 0.75;
  // bottom to top the fraction is turned round, so entry 1 gives 1 - 1 / 4 = 0.75. Where the
  // result would be 0, as for entry 4 bottom to top, 0.001 is expected.
  struct Case {
    int chosen;
    ScrollBarDirection direction;
    float value;
  } cases[] = {
      {1, ScrollBarDirection::BottomToTop, 0.75f}, {4, ScrollBarDirection::BottomToTop, 0.001f},
      {0, ScrollBarDirection::BottomToTop, 1.0f},  {0, ScrollBarDirection::TopToBottom, 0.001f},
      {3, ScrollBarDirection::TopToBottom, 0.75f}, {2, ScrollBarDirection::LeftToRight, 0.5f},
  };
  Build(5);
  for (const Case& c : cases) {
    dropdown->SetValueWithoutNotify(c.chosen);
    dropdown->Show();
    ASSERT_NE(Bar(), nullptr);
    Bar()->direction = c.direction;
    Bar()->SetValue(0.5f);
    Click();
    EXPECT_FLOAT_EQ(Bar()->Value(), c.value)
        << "entry " << c.chosen << ", direction " << static_cast<int>(c.direction);
    // The frame after Hide lets the list finish closing before the next case opens it again.
    dropdown->Hide();
    h.Frames(1);
  }
}

TEST_F(AutoscrollTest, DoesNothingUnlessAnOpenInteractableListOfTwoOrMoreIsShown) {
  Build(1);
  Click();  // closed: no scroll bar
  dropdown->Show();
  Bar()->SetValue(0.5f);
  Click();  // one option
  EXPECT_FLOAT_EQ(Bar()->Value(), 0.5f);

  // The list now has two options, so being non-interactable is the only thing left to hold the
  // click back. Once that is lifted, the same click moves the bar to 1.0, as for entry 0 bottom to
  // top in the test above.
  dropdown->options.push_back({"1"});
  dropdown->interactable = false;
  Click();
  EXPECT_FLOAT_EQ(Bar()->Value(), 0.5f);
  dropdown->interactable = true;
  Click();
  EXPECT_FLOAT_EQ(Bar()->Value(), 1.0f);
}

}  // namespace
