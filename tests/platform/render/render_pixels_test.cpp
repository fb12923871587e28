// Pictures drawn off screen on the software rasteriser, checked pixel by pixel.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/object.h"
#include "platform/input/input_system.h"
#include "platform/kits/highlight_effect.h"
#include "platform/render/camera.h"
#include "platform/render/gpu_device.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/scroll.h"
#include "platform/ui/text.h"
#include "tests/support/harness.h"

namespace {

using platform::Object;
using platform::Vec3;

// The screen service, the renderer and the pixel indexing share this one size, so they have to
// change together.
constexpr int kWidth = 160, kHeight = 120;

// Channels run from 0 to 255. Alpha is dropped when a pixel is read.
struct Pixel {
  int r, g, b;
};

// Each test starts with a tagged camera and a sun, adds its own objects, and calls Draw to get a
// frame as RGBA bytes. The graphics context is shared by the suite, while the engine, device and
// renderer belong to a single test.
class RenderPixelsTest : public ::testing::Test {
 protected:
  // Runs once for each suite, the derived one included. The context has to exist before a test
  // first draws, and a failure to create one reports its reason.
  static void SetUpTestSuite() {
    std::string why;
    context_ = platform::OffscreenContext::Create(why);
    ASSERT_NE(context_, nullptr) << why;
  }
  static void TearDownTestSuite() { context_.reset(); }

  RenderPixelsTest() {
    screen_.SetSize(kWidth, kHeight);
    h_.engine.SetService<platform::Screen>(&screen_);
    Object& eye = h_.Make("Main Camera");
    eye.SetTag("MainCamera");
    eye.AddComponent<platform::Camera>();
    Object& sun = h_.Make("Sun");
    sun.SetLocalEuler({50, 30, 0});
    // Fog is switched off so that distance does not shift the colours the tests compare.
    sun.AddComponent<platform::Light>().fogDensity = 0;
  }

  // A red duck two units ahead of the camera, its highlight effect on the duck object.
  platform::HighlightEffect& MakeDuck() {
    Object& duck = h_.Make("Duck");
    duck.SetLocalPosition({0, 0, 2});
    duck.SetLocalEuler({0, 180, 0});
    auto& glow = duck.AddComponent<platform::HighlightEffect>();
    auto& model = duck.CreateChild("Model").AddComponent<platform::MeshRenderer>();
    model.mesh = platform::PrimitiveMesh::Duck;
    model.color = {0.9f, 0.1f, 0.1f, 1};
    return glow;
  }

  // The device and renderer are made on the first call and kept, so later draws in a test see the
  // state the earlier ones left, such as what lay under the mouse.
  std::vector<std::uint8_t> Draw() {
    if (!gpu_) {
      gpu_ = std::make_unique<platform::GpuDevice>();
      renderer_ = std::make_unique<platform::SceneRenderer>(h_.engine, *gpu_);
    }
    renderer_->Draw(kWidth, kHeight);
    std::vector<std::uint8_t> rgba;
    gpu_->ReadPixels(rgba);
    return rgba;
  }
  static Pixel At(const std::vector<std::uint8_t>& rgba, int x, int y) {
    // Rows count from the top and hold four bytes a pixel: (80, 66) starts at (66 * 160 + 80) * 4
    // = 42560.
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }

  static std::unique_ptr<platform::OffscreenContext> context_;
  testing_support::EngineHarness h_;
  platform::Screen screen_;
  std::unique_ptr<platform::GpuDevice> gpu_;
  // Declared last, so it is destroyed first, while the device and engine it was built on still
  // exist.
  std::unique_ptr<platform::SceneRenderer> renderer_;
};

std::unique_ptr<platform::OffscreenContext> RenderPixelsTest::context_;

TEST_F(RenderPixelsTest, TheDuckAheadShowsItsLitColourAtTheCentre) {
  MakeDuck();
  const auto rgba = Draw();
  // Just below the middle: the body, under the cross-hair's gap.
  const Pixel p = At(rgba, kWidth / 2, kHeight / 2 + 6);
  // Lit: between the ambient light alone and ambient plus the full sun.
  const platform::Light light;
  // The lower bound is the red channel with no sun on it. Two levels are allowed for rounding.
  EXPECT_GE(p.r, static_cast<int>(0.9f * light.ambient.r * 255) - 2);
  EXPECT_LE(p.r,
            static_cast<int>(0.9f * (light.ambient.r + light.color.r * light.intensity) * 255));
  // The model's red is nine times its green and blue, so a factor of three holds with plenty of
  // room for shading.
  EXPECT_GT(p.r, 3 * p.g);
  EXPECT_GT(p.r, 3 * p.b);
  // The corners show the sky.
  const Pixel sky = At(rgba, 2, 2);
  EXPECT_GT(sky.b, sky.r);
}

TEST_F(RenderPixelsTest, AHighlightedDuckLooksBrighterAndOutlined) {
  platform::HighlightEffect& glow = MakeDuck();
  const auto plain = Draw();
  glow.SetHighlighted(true);
  const auto lit = Draw();
  int brighter = 0, changed = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Pixel a = At(plain, x, y), b = At(lit, x, y);
      if (a.r != b.r || a.g != b.g || a.b != b.b) ++changed;
      // The three channels must gain more than 30 together, so a slight change in shade is not
      // counted as brighter.
      if (b.r + b.g + b.b > a.r + a.g + a.b + 30) ++brighter;
    }
  }
  EXPECT_GT(changed, 200);
  EXPECT_GT(brighter, changed / 2);
}

TEST_F(RenderPixelsTest, TheSameSceneGivesTheSamePixels) {
  MakeDuck();
  // One of these calls builds the device and the other reuses it, so anything carried over from a
  // frame would show as a difference.
  EXPECT_EQ(Draw(), Draw());
}

TEST_F(RenderPixelsTest, InstancesOfOneMeshAreOneDrawCall) {
  for (int i = 0; i < 30; ++i) {
    Object& crate = h_.Make("crate");
    // Six columns and five rows: i = 0 lands at (-3, -2) and i = 29 at (2, 2). Half-unit cubes one
    // unit apart do not touch.
    crate.SetLocalPosition({static_cast<float>(i % 6) - 3, static_cast<float>(i / 6) - 2, 8});
    crate.AddComponent<platform::MeshRenderer>().size = Vec3(0.5f);
  }
  Draw();
  // The crates, the cross-hair-less overlay draws nothing.
  EXPECT_EQ(renderer_->Stats().drawCalls, 1);
  EXPECT_EQ(renderer_->Stats().instances, 30u);
}

TEST_F(RenderPixelsTest, TheCrosshairMarksTheMiddleOfTheScreen) {
  auto& cross = h_.Make("Cross").AddComponent<platform::Crosshair>();
  cross.color = {1, 0, 1, 1};
  cross.size = 200;
  cross.thickness = 20;
  const auto rgba = Draw();
  // Sampled eight pixels to the side, on the horizontal arm, because the exact middle may fall in
  // the gap.
  const Pixel arm = At(rgba, kWidth / 2 + 8, kHeight / 2);
  EXPECT_GT(arm.r, 200);
  EXPECT_GT(arm.b, 200);
  EXPECT_LT(arm.g, 60);
}

}  // namespace

namespace {

// An overlay canvas over the whole frame holding one UI object with `rect` (pixels from the
// lower left).
class UiPixelsTest : public RenderPixelsTest {
 protected:
  // The canvas object gets its layout first, and widgets then hang below it as children.
  UiPixelsTest() {
    Object& root = h_.Make("Canvas");
    root.AddComponent<platform::RectLayout>();
    root.AddComponent<platform::Canvas>();
    canvas_ = &root;
  }
  Object& Widget(const platform::Rect& rect) {
    Object& o = canvas_->CreateChild("Widget");
    auto& layout = o.AddComponent<platform::RectLayout>();
    // With both anchors and the pivot at the lower left, the position is the rectangle's
    // lower-left corner and sizeDelta its whole size. {20, 40, 120, 20} covers x 20 to 140 and y
    // 40 to 60.
    layout.anchorMin = layout.anchorMax = {0, 0};
    layout.pivot = {0, 0};
    layout.anchoredPosition = {rect.x, rect.y};
    layout.sizeDelta = {rect.width, rect.height};
    return o;
  }
  // Pixels inside `rect` (rows counted from the bottom) for which `pick` holds.
  template <class Pick>
  static int Count(const std::vector<std::uint8_t>& rgba, const platform::Rect& rect, Pick pick) {
    int n = 0;
    // The upper ends are left out, so a 120 by 20 rectangle tests 2400 pixels. Image rows run from
    // the top, so y = 40 reads row 120 - 1 - 40 = 79.
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); ++y) {
      for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width); ++x)
        n += pick(At(rgba, x, kHeight - 1 - y)) ? 1 : 0;
    }
    return n;
  }

  Object* canvas_ = nullptr;
};

TEST_F(UiPixelsTest, AFillBarAtAQuarterCoversAQuarterOfItsRectangle) {
  const platform::Rect bar{20, 40, 120, 20};
  auto& image = Widget(bar).AddComponent<platform::Image>();
  image.color = {0, 1, 0, 1};
  image.type = platform::ImageType::Filled;
  image.SetFillAmount(0.25f);
  const auto rgba = Draw();
  const auto green = [](Pixel p) { return p.g > 200 && p.r < 60 && p.b < 60; };
  const int covered = Count(rgba, bar, green);
  // A quarter of 120 by 20 is 600 pixels. The tolerance of 20 is one column of the bar, for an
  // edge that falls on a pixel boundary.
  EXPECT_NEAR(covered, bar.width * bar.height / 4, bar.height);
  // The filled quarter is the left one.
  EXPECT_EQ(Count(rgba, {bar.x, bar.y, bar.width / 4, bar.height}, green), covered);
}

TEST_F(UiPixelsTest, ALabelPutsInkInItsRectangleOnly) {
  const platform::Rect box{10, 70, 140, 40};
  auto& label = Widget(box).AddComponent<platform::Text>();
  // The tag colours the digit alone and must not be drawn as text itself.
  label.text = "Ducks <color=#FF0000>3</color>/10";
  label.fontSize = 24;
  label.color = {1, 1, 0, 1};
  label.alignment = platform::TextAnchor::MiddleCenter;
  const auto rgba = Draw();
  // Yellow and red both need a high red channel, so green tells the label's own colour from the
  // tagged digit's.
  const auto yellow = [](Pixel p) { return p.r > 180 && p.g > 180 && p.b < 90; };
  const auto red = [](Pixel p) { return p.r > 180 && p.g < 80 && p.b < 80; };
  EXPECT_GT(Count(rgba, box, yellow), 80);
  EXPECT_GT(Count(rgba, box, red), 10);  // the tagged digit
  // This strip ends ten pixels below the label's box, so ink found here has spilled out.
  EXPECT_EQ(Count(rgba, {0, 0, kWidth, 60}, yellow), 0);
}

TEST_F(UiPixelsTest, AButtonsTargetGraphicIsTintedWhenSelected) {
  const platform::Rect r{40, 40, 80, 40};
  Object& o = Widget(r);
  auto& image = o.AddComponent<platform::Image>();
  image.color = {0.2f, 0.3f, 0.6f, 1};
  auto& button = o.AddComponent<platform::Button>();
  button.targetGraphic = platform::Ref<platform::Graphic>(&image);
  auto& events = h_.Make("EventSystem").AddComponent<platform::EventSystem>();
  const auto first = Draw();
  // (80, 60) is the centre of the button in either row order, since the frame is 120 high. (5, 5)
  // lies outside it and gives the sky.
  const Pixel normal = At(first, 80, kHeight - 60), behind = At(first, 5, 5);
  events.SetSelectedGameObject(&o);
  const Pixel selected = At(Draw(), 80, kHeight - 60);
  // The button is still selected at this point, so the disabled look has to win over the selected
  // one.
  button.interactable = false;
  const Pixel disabled = At(Draw(), 80, kHeight - 60);
  const auto apart = [](Pixel a, Pixel b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  };
  EXPECT_GT(selected.r + selected.g + selected.b, normal.r + normal.g + normal.b + 20);
  // Faded: half way to what is behind it.
  EXPECT_LT(apart(disabled, behind), apart(normal, behind) * 3 / 4);
}

// Hover is what the previous frame drew under the mouse; a press darkens.
TEST_F(UiPixelsTest, AButtonUnderTheMouseIsHighlightedAndDarkerWhilePressed) {
  // The input system is tied to the engine before the first frame, so values queued below reach
  // the button through h_.Frames.
  platform::InputSystem input(&h_.engine, ".");
  const platform::Rect r{40, 40, 80, 40};
  Object& o = Widget(r);
  auto& image = o.AddComponent<platform::Image>();
  image.color = {0.2f, 0.3f, 0.6f, 1};
  o.AddComponent<platform::Button>().targetGraphic = platform::Ref<platform::Graphic>(&image);
  const auto sum = [](Pixel p) { return p.r + p.g + p.b; };
  const int normal = sum(At(Draw(), 80, kHeight - 60));

  input.QueueValue("<Mouse>/position", platform::Vec2(80, 60));
  h_.Frames(1);
  // The frame takes in the mouse position, and this draw records what lies under it. The next draw
  // is the first that can show the hover colour.
  Draw();
  const int hovered = sum(At(Draw(), 80, kHeight - 60));
  // The button's state travels in x, where 1 means pressed. No extra draw is needed, as the hover
  // is already recorded.
  input.QueueValue("<Mouse>/leftButton", platform::Vec2(1, 0));
  h_.Frames(1);
  const int pressed = sum(At(Draw(), 80, kHeight - 60));
  EXPECT_GT(hovered, normal + 20);
  // Compared with the normal colour and not the hovered one, so a press that merely cancelled the
  // hover would fail.
  EXPECT_LT(pressed, normal - 20);

  // The object under the mouse may go between frames (a scene load): what was hovered is
  // held by a handle, so the next frame finds it missing.
  h_.engine.Destroy(o);
  h_.Frames(1);
  const auto after = Draw();
  EXPECT_EQ(sum(At(after, 80, kHeight - 60)), sum(At(after, 5, 5)));  // the sky, as elsewhere
}

// A scroll view's content taller than its viewport shows only inside the viewport, text
// and images alike.
TEST_F(UiPixelsTest, AScrollViewsContentIsCutToItsViewport) {
  const platform::Rect view{40, 30, 80, 40};
  Object& scroll = Widget(view);
  Object& viewport = scroll.CreateChild("Viewport");
  auto& viewLayout = viewport.AddComponent<platform::RectLayout>();
  // Anchors spread from 0 to 1 with no extra size make the viewport match its parent's rectangle
  // exactly.
  viewLayout.anchorMin = {0, 0};
  viewLayout.anchorMax = {1, 1};
  viewLayout.sizeDelta = {0, 0};
  Object& content = viewport.CreateChild("Content");
  auto& contentLayout = content.AddComponent<platform::RectLayout>();
  // The overhang is 20 pixels on the left and right and 30 above and below, so a missing cut would
  // show on all four sides.
  contentLayout.sizeDelta = {120, 100};  // wider and taller than the view, centred on it
  content.AddComponent<platform::Image>().color = {1, 0, 1, 1};
  auto& rect = scroll.AddComponent<platform::ScrollRect>();
  rect.viewport = platform::Ref<platform::RectLayout>(&viewLayout);
  rect.content = platform::Ref<platform::RectLayout>(&contentLayout);

  const auto rgba = Draw();
  const auto magenta = [](Pixel p) { return p.r > 200 && p.b > 200 && p.g < 60; };
  // All 80 * 40 = 3200 pixels of the view must be magenta. The same total over the whole frame
  // then proves that none lie outside it.
  EXPECT_EQ(Count(rgba, view, magenta), static_cast<int>(view.width * view.height));
  EXPECT_EQ(Count(rgba, {0, 0, kWidth, kHeight}, magenta),
            static_cast<int>(view.width * view.height));
}

}  // namespace
