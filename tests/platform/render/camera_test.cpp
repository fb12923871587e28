/*
 * These tests fix how a camera is chosen and how it maps between pixels and world space. The
 * fixture registers a screen with the harness's engine, and cameras take their pixel size from it,
 * so resizing that screen changes later projections. Rays are checked against directions worked
 * out by hand, then sent back through WorldToScreenPoint, and at last that mapping is compared
 * with the camera's matrices.
 */
#include "platform/render/camera.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/engine/object.h"
#include "platform/render/screen.h"
#include "tests/support/harness.h"

namespace {

using platform::Camera;
using platform::Object;
using platform::Screen;
using platform::Vec2;
using platform::Vec3;

struct CameraTest : ::testing::Test {
  testing_support::EngineHarness h;
  Screen screen;

  // The engine is given the address of the fixture's own screen, so a SetSize in a test is what
  // the cameras see next.
  CameraTest() { h.engine.SetService<Screen>(&screen); }
  Camera& MakeCamera(const std::string& name, const std::string& tag = "Untagged") {
    Object& o = h.Make(name);
    o.SetTag(tag);
    return o.AddComponent<Camera>();
  }
};

TEST_F(CameraTest, MainPrefersTheTaggedCameraThenTheFirstEnabledOne) {
  EXPECT_EQ(Camera::Main(h.engine), nullptr);
  Camera& first = MakeCamera("first");
  Camera& tagged = MakeCamera("tagged", "MainCamera");
  EXPECT_EQ(Camera::Main(h.engine), &tagged);
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::Main(h.engine), &first);
  tagged.SetEnabled(true);
  // Switching the object off must rule the camera out just as disabling the component does, though
  // the component itself is enabled again here.
  tagged.GetObject().SetActive(false);
  EXPECT_EQ(Camera::Main(h.engine), &first);
  first.SetEnabled(false);
  EXPECT_EQ(Camera::Main(h.engine), nullptr);
}

TEST_F(CameraTest, ScreenSizeComesFromTheScreenService) {
  Camera& camera = MakeCamera("camera");
  EXPECT_EQ(camera.PixelWidth(), 1920);
  EXPECT_EQ(camera.PixelHeight(), 1080);
  screen.SetSize(1081, 0);  // sizes below one pixel are taken as one
  EXPECT_EQ(camera.PixelWidth(), 1081);
  EXPECT_EQ(camera.PixelHeight(), 1);
  // With no screen registered, both the camera and Screen::Of fall back to the default size
  // instead of failing.
  h.engine.SetService<Screen>(nullptr);
  EXPECT_EQ(camera.PixelWidth(), Screen::kDefaultWidth);
  EXPECT_EQ(Screen::Of(h.engine).Height(), Screen::kDefaultHeight);
}

TEST_F(CameraTest, CentreRayRunsAlongTheViewFromTheNearPlane) {
  Camera& camera = MakeCamera("camera");
  Object& o = camera.GetObject();
  o.SetPosition(Vec3(1, 2, 3));
  o.SetLocalEuler(Vec3(0, 90, 0));  // looking along +X
  const platform::Ray ray = camera.ScreenPointToRay(Vec2(960, 540));
  EXPECT_NEAR(ray.direction.x, 1, 1e-5f);
  EXPECT_NEAR(ray.direction.y, 0, 1e-5f);
  EXPECT_NEAR(ray.direction.z, 0, 1e-5f);
  // The ray starts on the near plane, and the view runs along +X, so the offset shows up in x
  // alone.
  EXPECT_NEAR(ray.origin.x, 1 + camera.nearClipPlane, 1e-5f);
  EXPECT_NEAR(ray.origin.y, 2, 1e-5f);
}

TEST_F(CameraTest, ScreenEdgesAreHalfTheFieldOfViewAway) {
  Camera& camera = MakeCamera("camera");
  camera.fieldOfView = 90;  // half height 1 at distance 1; half width 16/9
  const struct {
    Vec2 pixel;
    Vec3 direction;  // before normalising
  } cases[] = {
      {Vec2(960, 1080), Vec3(0, 1, 1)},
      {Vec2(960, 0), Vec3(0, -1, 1)},
      {Vec2(1920, 540), Vec3(16.0f / 9.0f, 0, 1)},
      {Vec2(0, 0), Vec3(-16.0f / 9.0f, -1, 1)},
  };
  // Pixel y grows upwards here. For (1920, 540) the offsets are 1920/1920*2-1 = 1 across and 0 up,
  // which gives (16/9, 0, 1) before normalising.
  for (const auto& c : cases) {
    const Vec3 d = camera.ScreenPointToRay(c.pixel).direction;
    const Vec3 want = glm::normalize(c.direction);
    EXPECT_NEAR(glm::length(d - want), 0, 1e-5f) << c.pixel.x << "," << c.pixel.y;
  }
}

TEST_F(CameraTest, WorldToScreenInvertsScreenPointToRay) {
  Camera& camera = MakeCamera("camera");
  camera.GetObject().SetPosition(Vec3(-2, 1, 4));
  camera.GetObject().SetLocalEuler(Vec3(20, 135, 10));
  screen.SetSize(1280, 720);
  for (const Vec2 pixel : {Vec2(640, 360), Vec2(0, 0), Vec2(1280, 720), Vec2(100.5f, 700)}) {
    const platform::Ray ray = camera.ScreenPointToRay(pixel);
    // Seven units along the ray is an arbitrary depth: any point on the ray must land on the pixel
    // it came from.
    const Vec3 world = ray.origin + ray.direction * 7.0f;
    const Vec3 back = camera.WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, pixel.x, 1e-2f);
    EXPECT_NEAR(back.y, pixel.y, 1e-2f);
    EXPECT_GT(back.z, 0);
  }
  // Behind the camera: negative depth, still finite in its own plane.
  const Vec3 behind = camera.WorldToScreenPoint(camera.GetObject().Position() -
                                                camera.GetObject().Forward() * 3.0f);
  // The returned z is the signed distance along the view, not a 0..1 depth.
  EXPECT_NEAR(behind.z, -3, 1e-4f);
  // A point straight to the right has zero view depth, where a plain perspective divide would give
  // infinity or NaN.
  const Vec3 beside =
      camera.WorldToScreenPoint(camera.GetObject().Position() + camera.GetObject().Right());
  EXPECT_TRUE(std::isfinite(beside.x) && std::isfinite(beside.y));
}

TEST_F(CameraTest, MatricesAgreeWithTheProjection) {
  Camera& camera = MakeCamera("camera");
  camera.GetObject().SetPosition(Vec3(3, 0, -1));
  camera.GetObject().SetLocalEuler(Vec3(-15, 40, 0));
  const Vec3 world(5, 2, 6);
  const glm::vec4 clip =
      camera.ProjectionMatrix() * camera.WorldToCameraMatrix() * glm::vec4(world, 1);
  const Vec3 screen3 = camera.WorldToScreenPoint(world);
  // Clip x over w runs from -1 to 1, so adding 1 and halving gives a fraction of the width: 0 maps
  // to pixel 960 of 1920.
  EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * 1920, screen3.x, 1e-2f);
  EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * 1080, screen3.y, 1e-2f);
  // For this perspective projection w carries the view depth, so it must equal the z from
  // WorldToScreenPoint.
  EXPECT_NEAR(clip.w, screen3.z, 1e-4f);
}

}  // namespace
