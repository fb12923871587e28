#include "world/move_limit.h"

#include <gtest/gtest.h>

#include "platform/ui/rect_layout.h"
#include "tests/support/harness.h"

namespace {

using platform::Vec2;

// An area of 200 x 100 with its pivot at the lower-left quarter: its rectangle in its own
// space is x -50..150, y -25..75. The watched element starts where the test puts it.
struct MoveLimitTest : ::testing::Test {
  testing_support::EngineHarness h;
  platform::RectLayout* area = nullptr;
  platform::RectLayout* element = nullptr;
  MoveLimit* limit = nullptr;
  int outs = 0, enters = 0;

  void Build(Vec2 start) {
    h.engine.BeginBatch();
    area = &h.Make("Area").AddComponent<platform::RectLayout>();
    area->sizeDelta = {200, 100};
    area->pivot = {0.25f, 0.25f};
    platform::Object& object = h.Make("Handle");
    element = &object.AddComponent<platform::RectLayout>();
    element->anchoredPosition = start;
    limit = &object.AddComponent<MoveLimit>();
    limit->range = area;
    limit->OnOutEvent.AddListener(this, [this] { ++outs; });
    limit->OnEnterEvent.AddListener(&enters, [this] { ++enters; });
    h.engine.EndBatch();
  }
  void MoveTo(Vec2 p) {
    element->anchoredPosition = p;
    h.Frames(1);
  }
};

TEST_F(MoveLimitTest, LeavingThroughTheRightEdgeRaisesOneOutEvent) {
  Build({0, 0});
  EXPECT_TRUE(limit->inside);
  MoveTo({149.9f, 74.9f});
  EXPECT_EQ(outs, 0);
  MoveTo({150, 0});  // the right edge is outside
  MoveTo({170, 0});
  EXPECT_EQ(outs, 1);
  MoveTo({-50, -25});  // the lower-left corner is inside
  EXPECT_EQ(enters, 1);
  MoveTo({0, 75});  // the upper edge is outside
  EXPECT_EQ(outs, 2);
}

TEST_F(MoveLimitTest, StartingOutsideRaisesNothingUntilItEnters) {
  Build({-60, 0});
  EXPECT_FALSE(limit->inside);
  h.Frames(3);
  EXPECT_EQ(outs + enters, 0);
  MoveTo({0, 0});
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(outs, 0);
}

}  // namespace
