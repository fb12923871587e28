/*
 * Checks which graphics a screen point hits and in what order, front to back. The tests build
 * overlapping canvases and images, mostly around the screen centre at 960, 540, and compare the
 * names returned by HitsAt, which wraps the event system's RaycastAll. Order comes from the kind
 * of canvas, its sorting order and the drawing order within it, while disabled or inactive parts
 * drop out. The last test repeats the search with a UiRegistry present and also checks which event
 * system is current.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_registry.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using platform::RaycastResult;
using platform::RenderMode;
using platform::Vec2;

struct RaycastTest : UiFixture {
  platform::EventSystem& events = h.Make("EventSystem").AddComponent<platform::EventSystem>();

  // Gives the names of the hit objects with the frontmost first, so that one comparison covers
  // both membership and order.
  std::vector<std::string> HitsAt(Vec2 point) {
    std::vector<RaycastResult> hits;
    events.RaycastAll(point, hits);
    std::vector<std::string> names;
    for (const RaycastResult& hit : hits)
      names.push_back(hit.gameObject->Name());
    return names;
  }
};

TEST_F(RaycastTest, LaterDrawnGraphicsComeFirstAndOnlyLiveRaycastTargetsAreHit) {
  auto& canvas = MakeCanvas("Canvas");
  auto& panel = MakeImage(canvas.GetObject(), "Panel", {0, 0}, {400, 400});
  MakeImage(panel.GetObject(), "Inner", {0, 0}, {100, 100});
  MakeImage(canvas.GetObject(), "Over", {0, 0}, {50, 50});
  // The text is never set, yet the label is hit over its whole 300 x 300 rectangle.
  auto& label = MakeRect(canvas.GetObject(), "Label", {0, 0}, {300, 300})
                    .GetObject()
                    .AddComponent<platform::Text>();
  EXPECT_EQ(HitsAt({960, 540}), (std::vector<std::string>{"Label", "Over", "Inner", "Panel"}));
  // 120 pixels right of the centre is inside Label (150 to each side) and Panel (200), but outside
  // Inner (50) and Over (25).
  EXPECT_EQ(HitsAt({960 + 120, 540}), (std::vector<std::string>{"Label", "Panel"}));
  EXPECT_EQ(events.RaycastTop({960 + 120, 540})->Name(), "Label");
  // Panel spans 760 to 1160, and its right edge is outside: 1159 hits, 1160 misses.
  EXPECT_TRUE(panel.Raycast({960 + 199, 540}, nullptr));
  EXPECT_FALSE(panel.Raycast({960 + 200, 540}, nullptr));

  // Three separate ways to drop out of the search: the target flag, an inactive object and a
  // disabled component. Each removes one graphic, which leaves Panel alone.
  label.raycastTarget = false;
  canvas.GetObject().FindChild("Over")->SetActive(false);
  panel.GetObject().FindChild("Inner")->GetComponent<platform::Image>()->SetEnabled(false);
  // A fully transparent image still catches the ray.
  panel.color = platform::Color{1, 1, 1, 0};
  EXPECT_EQ(HitsAt({960, 540}), (std::vector<std::string>{"Panel"}));
  EXPECT_TRUE(HitsAt({0, 0}).empty());
  EXPECT_EQ(events.RaycastTop({0, 0}), nullptr);

  canvas.receivesEvents = false;
  EXPECT_TRUE(HitsAt({960, 540}).empty());
}

TEST_F(RaycastTest, OverlaysComeBeforeCameraCanvasesThenHigherSortingOrder) {
  auto& eye = h.Make("Eye");
  auto& camera = eye.AddComponent<platform::Camera>();
  auto& seen = MakeCanvas("SeenThroughCamera", RenderMode::ScreenSpaceCamera);
  seen.worldCamera = camera;
  // Higher than any overlay here, to show that sorting order does not lift a camera canvas above
  // overlays.
  seen.sortingOrder = 100;
  MakeImage(seen.GetObject(), "CameraImage", {0, 0}, {100, 100});
  auto& low = MakeCanvas("Low");
  low.sortingOrder = -1;
  MakeImage(low.GetObject(), "LowImage", {0, 0}, {100, 100});
  auto& high = MakeCanvas("High");
  high.sortingOrder = 5;
  MakeImage(high.GetObject(), "HighImage", {0, 0}, {100, 100});
  // Its sorting order is left at the default, which falls between High at 5 and Low at -1.
  MakeCanvas("Plain");
  MakeImage(*h.engine.FindObject("Plain"), "PlainImage", {0, 0}, {100, 100});
  EXPECT_EQ(HitsAt({960, 540}),
            (std::vector<std::string>{"HighImage", "PlainImage", "LowImage", "CameraImage"}));
}

TEST_F(RaycastTest, AnOpenedDropdownListIsHitBeforeLaterSiblings) {
  auto& canvas = MakeCanvas("Canvas");
  auto& rect = MakeRect(canvas.GetObject(), "Dropdown", {0, 100}, {300, 40});
  rect.GetObject().AddComponent<platform::Image>();
  auto& dropdown = rect.GetObject().AddComponent<platform::Dropdown>();
  dropdown.AddOptions({"30", "60", "90"});
  // Spans 240 to 840 in height, so it covers the point tested below, and as a later sibling it
  // would normally be hit first.
  MakeImage(canvas.GetObject(), "Later", {0, 0}, {600, 600});
  dropdown.Show();
  // The first item lies just below the dropdown: 960, 620 - 10.
  const auto hits = HitsAt({960, 610});
  // Stops the test here if nothing was hit, since front() and back() on an empty vector are
  // undefined.
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front(), "Item 0: 30");
  EXPECT_EQ(hits.back(), "Later");
}

// With the registry the search skips the engine's component list; it must see the same.
TEST_F(RaycastTest, TheRegistryKnowsEnabledCanvasesAndEventSystemsInCreationOrder) {
  auto& before = MakeCanvas("Before");
  MakeImage(before.GetObject(), "BeforeImage", {0, 0}, {100, 100});
  // Created between the two canvases: it has to pick up the one that already exists as well as the
  // one made afterwards.
  platform::UiRegistry registry(h.engine);
  auto& after = MakeCanvas("After");
  MakeImage(after.GetObject(), "AfterImage", {0, 0}, {100, 100});
  EXPECT_EQ(registry.Canvases(), (std::vector<platform::Canvas*>{&before, &after}));
  EXPECT_EQ(HitsAt({960, 540}), (std::vector<std::string>{"AfterImage", "BeforeImage"}));

  // One canvas goes by its object and the other by its component; the registry has to follow both,
  // and their return.
  before.GetObject().SetActive(false);
  after.SetEnabled(false);
  EXPECT_TRUE(HitsAt({960, 540}).empty());
  before.GetObject().SetActive(true);
  after.SetEnabled(true);
  EXPECT_EQ(HitsAt({960, 540}), (std::vector<std::string>{"AfterImage", "BeforeImage"}));

  // The earliest enabled event system is current, so the fixture's own keeps its place until it is
  // disabled.
  auto& second = h.Make("Second").AddComponent<platform::EventSystem>();
  EXPECT_EQ(platform::EventSystem::Current(h.engine), &events);
  events.SetEnabled(false);
  EXPECT_EQ(platform::EventSystem::Current(h.engine), &second);
  h.engine.Destroy(second.GetObject());
  // A frame runs after Destroy before the result is read. The fixture's event system is still
  // disabled, so none is left.
  h.Frames(1);
  EXPECT_EQ(platform::EventSystem::Current(h.engine), nullptr);
}

}  // namespace
