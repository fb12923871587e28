#include <string>

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_layout.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using platform::Camera;
using platform::Rect;
using platform::RenderMode;
using platform::Vec2;
using platform::Vec3;

using GeometryTest = UiFixture;

TEST_F(GeometryTest, OverlayRectsFollowAnchorsPivotAndParents) {
  auto& canvas = MakeCanvas("Canvas");
  // A panel in the upper-left corner, pivot at its own upper left.
  auto& panel = MakeRect(canvas.GetObject(), "Panel", {30, -30}, {400, 200}, {0, 1});
  panel.pivot = {0, 1};
  ExpectRect(panel.ScreenRect(), Rect{30, 1080 - 30 - 200, 400, 200});
  // A child stretched over the panel's lower half, 10 pixels in from each side.
  auto& bar = MakeRect(panel.GetObject(), "Bar", {0, 0}, {-20, -20});
  bar.anchorMin = {0, 0};
  bar.anchorMax = {1, 0.5f};
  ExpectRect(bar.ScreenRect(), Rect{40, 850 + 10, 380, 80});
  ExpectRect(bar.GetRect(), Rect{-190, -40, 380, 80});
  // The pivot is where the world position is.
  const Vec3 at = bar.WorldPosition();
  EXPECT_NEAR(at.x, 230, 1e-3);
  EXPECT_NEAR(at.y, 900, 1e-3);
  // SetSize keeps the anchors and changes the size delta.
  bar.SetSize({100, 50});
  EXPECT_EQ(bar.sizeDelta, Vec2(-300, -50));
}

TEST_F(GeometryTest, ScaleFactorScalesCanvasUnitsToPixels) {
  auto& canvas = MakeCanvas("Canvas");
  canvas.scaleFactor = 2;
  auto& full = MakeRect(canvas.GetObject(), "Full", {0, 0}, {0, 0});
  full.anchorMin = {0, 0};
  full.anchorMax = {1, 1};
  EXPECT_EQ(full.Size(), Vec2(960, 540));
  ExpectRect(full.ScreenRect(), Rect{0, 0, 1920, 1080});
  auto& box = MakeRect(canvas.GetObject(), "Box", {50, 0}, {100, 100});
  ExpectRect(box.ScreenRect(), Rect{960 + 100 - 100, 540 - 100, 200, 200});

  // Scale with the screen size: 1280 x 720 against 1920 x 1080 is two thirds either way.
  canvas.scaleMode = platform::ScaleMode::ScaleWithScreenSize;
  screen.SetSize(1280, 720);
  EXPECT_NEAR(canvas.ScaleFactor(), 2.0f / 3.0f, 1e-5);
  ExpectRect(full.ScreenRect(), Rect{0, 0, 1280, 720});
  // A wider screen matched half by width, half by height.
  screen.SetSize(3840, 1080);
  canvas.matchWidthOrHeight = 0.5f;
  EXPECT_NEAR(canvas.ScaleFactor(), std::sqrt(2.0f), 1e-5);
}

TEST_F(GeometryTest, CameraCanvasFillsTheCameraViewWherePlacedAndTurned) {
  auto& eye = h.Make("Eye");
  eye.SetPosition({3, 1, -4});
  eye.SetLocalEuler({0, 90, 0});
  auto& camera = eye.AddComponent<Camera>();
  auto& canvas = MakeCanvas("Canvas", RenderMode::ScreenSpaceCamera);
  canvas.worldCamera = camera;
  canvas.planeDistance = 10;
  auto& full = MakeRect(canvas.GetObject(), "Full", {0, 0}, {0, 0});
  full.anchorMin = {0, 0};
  full.anchorMax = {1, 1};
  ExpectRect(full.ScreenRect(), Rect{0, 0, 1920, 1080}, 0.05f);
  auto& box = MakeRect(canvas.GetObject(), "Box", {-200, 100}, {100, 50});
  ExpectRect(box.ScreenRect(), Rect{960 - 250, 540 + 75, 100, 50}, 0.05f);
  EXPECT_TRUE(platform::RectangleContainsScreenPoint(box, {760, 640}, &camera));
  EXPECT_FALSE(platform::RectangleContainsScreenPoint(box, {700, 640}, &camera));
  // The canvas plane lies planeDistance ahead of the camera.
  EXPECT_NEAR(camera.WorldToScreenPoint(full.WorldPosition()).z, 10, 1e-4);
  // Without a camera it is an overlay.
  canvas.worldCamera.Reset();
  ExpectRect(box.ScreenRect(), Rect{960 - 250, 540 + 75, 100, 50});
}

TEST_F(GeometryTest, WorldCanvasProjectsThroughTheMainCamera) {
  auto& eye = h.Make("Eye");
  eye.SetTag("MainCamera");
  auto& camera = eye.AddComponent<Camera>();
  auto& canvas = MakeCanvas("Board", RenderMode::WorldSpace);
  canvas.GetObject().SetPosition({0, 0, 5});
  canvas.GetObject().SetLocalScale({0.01f, 0.01f, 0.01f});
  auto& own = canvas.GetObject().AddComponent<platform::RectLayout>();
  own.sizeDelta = {200, 100};  // 2 x 1 world units
  EXPECT_EQ(canvas.EventCamera(), &camera);
  auto& sign = MakeRect(canvas.GetObject(), "Sign", {50, 0}, {100, 100});
  const Vec3 right = camera.WorldToScreenPoint({1.0f, 0.5f, 5});
  const Vec3 left = camera.WorldToScreenPoint({0.0f, -0.5f, 5});
  ExpectRect(sign.ScreenRect(), Rect{left.x, left.y, right.x - left.x, right.y - left.y}, 0.05f);
  EXPECT_TRUE(platform::RectangleContainsScreenPoint(
      sign, {(left.x + right.x) / 2, (left.y + right.y) / 2}, &camera));
}

// A layout's geometry is folded down its whole chain of parents: deeper than any real UI, with
// a turned and scaled level in the middle, under a plain object's transform.
TEST_F(GeometryTest, LongChainsFoldEveryLevelOnce) {
  auto& canvas = MakeCanvas("Canvas");
  platform::RectLayout* rect = &MakeRect(canvas.GetObject(), "Level 0", {1, 2}, {100, 100});
  for (int i = 1; i < 40; ++i)
    rect = &MakeRect(rect->GetObject(), "Level " + std::to_string(i), {1, 2}, {100, 100});
  Vec3 at = rect->WorldPosition();
  EXPECT_NEAR(at.x, 960 + 40, 1e-3);
  EXPECT_NEAR(at.y, 540 + 80, 1e-3);
  ExpectRect(rect->ScreenRect(), Rect{960 + 40 - 50, 540 + 80 - 50, 100, 100});

  // Level 20 turned a quarter to the left and doubled: the levels below it move up, twice as
  // far, and their rectangles are twice the size on screen.
  platform::Object* turned = &rect->GetObject();
  while (turned->Name() != "Level 20")
    turned = turned->Parent();
  turned->SetLocalEuler({0, 0, 90});
  turned->SetLocalScale({2, 2, 1});
  at = rect->WorldPosition();
  EXPECT_NEAR(at.x, 960 + 21 - 2 * 2 * 19, 1e-3);
  EXPECT_NEAR(at.y, 540 + 42 + 2 * 1 * 19, 1e-3);
  EXPECT_NEAR(rect->ScreenRect().width, 200, 1e-3);

  // Under an object that is no UI, a layout is placed at that object's transform.
  auto& holder = h.Make("Holder");
  holder.SetPosition({5, 6, 7});
  auto& loose = MakeRect(holder, "Loose", {10, 0}, {4, 4});
  at = loose.WorldPosition();
  EXPECT_NEAR(at.x, 15, 1e-4);
  EXPECT_NEAR(at.y, 6, 1e-4);
  EXPECT_NEAR(at.z, 7, 1e-4);
  ExpectRect(loose.GetRect(), Rect{-2, -2, 4, 4});
}

// The scale factor is kept between calls: changing any of what it depends on gives the new one.
TEST_F(GeometryTest, AKeptScaleFactorFollowsEveryChangeOfItsInputs) {
  auto& canvas = MakeCanvas("Canvas");
  auto& box = MakeRect(canvas.GetObject(), "Box", {0, 0}, {100, 100});
  canvas.scaleMode = platform::ScaleMode::ScaleWithScreenSize;
  struct Step {
    const char* change;
    void (*apply)(platform::Canvas&, platform::Screen&);
    float scale;
  } steps[] = {
      {"as made", [](platform::Canvas&, platform::Screen&) {}, 1.0f},
      {"screen", [](platform::Canvas&, platform::Screen& s) { s.SetSize(960, 540); }, 0.5f},
      {"reference",
       [](platform::Canvas& c, platform::Screen&) {
         c.referenceResolution = {480, 270};
       },
       2.0f},
      {"match",
       [](platform::Canvas& c, platform::Screen& s) {
         s.SetSize(960, 1080);
         c.matchWidthOrHeight = 1;
       },
       4.0f},
      {"mode",
       [](platform::Canvas& c, platform::Screen&) {
         c.scaleMode = platform::ScaleMode::ConstantPixelSize;
       },
       1.0f},
      {"factor", [](platform::Canvas& c, platform::Screen&) { c.scaleFactor = 3; }, 3.0f},
  };
  for (const Step& step : steps) {
    step.apply(canvas, screen);
    EXPECT_NEAR(canvas.ScaleFactor(), step.scale, 1e-5) << step.change;
    EXPECT_NEAR(box.ScreenRect().width, 100 * step.scale, 1e-3) << step.change;
  }
}

// The containment test "without a camera": lower and left edges in, upper and right out.
TEST_F(GeometryTest, ContainmentWithoutACameraIsHalfOpen) {
  auto& canvas = MakeCanvas("Canvas");
  auto& box = MakeRect(canvas.GetObject(), "Box", {0, 0}, {100, 50});  // 910..1010, 515..565
  struct Case {
    Vec2 point;
    bool inside;
  } cases[] = {
      {{910, 515}, true},  {{1009.9f, 564.9f}, true}, {{1010, 540}, false},
      {{960, 565}, false}, {{909.9f, 540}, false},    {{960, 514.9f}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::RectangleContainsScreenPoint(box, c.point), c.inside)
        << c.point.x << ", " << c.point.y;
  }
  EXPECT_EQ(platform::WorldToScreenPoint(nullptr, {12, 34, 56}), Vec2(12, 34));
}

}  // namespace
