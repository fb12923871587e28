/*
 * Checks that an overlay covers the screen from the start of a rewarded video until its reward. It
 * watches the SDK as frames pass, so a frame is run before its state is read.
 */
#include "publishing/advert_overlay.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "publishing/ad_event_manager.h"
#include "tests/publishing/publishing_fixture.h"

namespace {

TEST(AdvertOverlay, CoversTheScreenWhileARewardedVideoShows) {
  PublishingHarness h;
  AdvertOverlay overlay(h.engine, h.sdk);
  h.Frames(1);
  EXPECT_FALSE(overlay.Shown());
  AdEventManager::PostReward(h.engine, [] {});
  h.Frames(1);
  ASSERT_TRUE(overlay.Shown());
  const platform::Object* advert = h.engine.FindObject("Advert");
  ASSERT_NE(advert, nullptr);
  EXPECT_EQ(&advert->GetScene(), &h.engine.PersistentScene());
  EXPECT_EQ(advert->GetComponent<platform::Canvas>()->sortingOrder, AdvertOverlay::kSortingOrder);
  EXPECT_EQ(advert->GetComponentInChildren<platform::Text>()->text, "advert");
  // With the frame above this makes 120, so the overlay's object goes in the same frame that
  // brings the reward.
  h.Frames(119);  // the reward at 2 s
  EXPECT_FALSE(overlay.Shown());
  EXPECT_EQ(h.engine.FindObject("Advert"), nullptr);
}

}  // namespace
