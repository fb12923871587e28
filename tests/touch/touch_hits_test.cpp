/*
 * Checks that a ray cast for a screen position is shared by the look-ups of one frame and repeated
 * in the next, and that look-ups made without a TouchHits object fill the caller's scratch vector
 * instead.
 */
#include "touch/touch_hits.h"

#include <gtest/gtest.h>

#include "tests/touch/touch_fixture.h"

namespace {

using platform::Vec2;

struct TouchHitsTest : ::testing::Test, touch_test::TouchScreenFixture {};

TEST_F(TouchHitsTest, APositionIsRayCastOncePerFrameAndAgainTheNextFrame) {
  platform::Object& button = Box(*canvasObject, "Button", Vec2(100, 100), Vec2(50, 50));
  std::vector<platform::RaycastResult> scratch;
  // Without the service every look-up casts afresh.
  EXPECT_EQ(TouchHits::Find(h.engine, Vec2(120, 120), scratch).size(), 1u);
  EXPECT_EQ(scratch.size(), 1u);
  scratch.clear();

  TouchHits hits(h.engine);
  Frames();
  const auto& first = TouchHits::Find(h.engine, Vec2(120, 120), scratch);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].gameObject.Get(), &button);
  EXPECT_TRUE(TouchHits::Find(h.engine, Vec2(500, 500), scratch).empty());

  // Switching the button off would empty a new cast, so the one hit still found below can only
  // come from the result kept for this frame.
  button.SetActive(false);
  EXPECT_EQ(TouchHits::Find(h.engine, Vec2(120, 120), scratch).size(), 1u);  // same frame
  Frames();
  EXPECT_TRUE(TouchHits::Find(h.engine, Vec2(120, 120), scratch).empty());
  EXPECT_TRUE(scratch.empty());  // the service served every look-up
}

}  // namespace
