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
