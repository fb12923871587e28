/*
 * Works out the size, scale and placement of a canvas, and which camera its events go through.
 * Nested canvases defer to the outermost one for scale and event camera, so these lookups begin by
 * walking up the parents. OwnSpace computes the rectangle and the world matrix together, and
 * OwnRect and LocalToWorld each hand out one half of that. Enabling and disabling keep the
 * UiRegistry, if the engine has one, in step.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/ui/rect_layout.h"
#include "platform/ui/ui_registry.h"
#include "platform/ui/ui_roles.h"

DH_ENUM(platform::RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)
DH_ENUM(platform::ScaleMode, ConstantPixelSize, ScaleWithScreenSize)
DH_COMPONENT(platform::Canvas, platform::Component, renderMode, worldCamera, planeDistance,
             scaleMode, scaleFactor, referenceResolution, matchWidthOrHeight, sortingOrder,
             overrideSorting, receivesEvents, ScaleFactor)

namespace platform {

namespace {
// Keeps the scale above zero, since OwnSpace divides the screen size by it.
constexpr float kMinScale = 1e-4f;
}

void Canvas::OnEnable() {
  if (auto* registry = GetEngine().Service<UiRegistry>()) registry->Add(*this);
}

void Canvas::OnDisable() {
  if (auto* registry = GetEngine().Service<UiRegistry>()) registry->Remove(*this);
}

// Walks to the top of the hierarchy without stopping at the first canvas found, so the last one
// seen is the outermost. With no canvas above, the result is this one.
Canvas* Canvas::RootCanvas() const {
  const Canvas* root = this;
  for (const Object* o = GetObject().Parent(); o; o = o->Parent()) {
    if (const Canvas* c = PartsOf(*o).canvas) root = c;
  }
  return const_cast<Canvas*>(root);
}

bool Canvas::IsRootCanvas() const {
  return RootCanvas() == this;
}

RenderMode Canvas::EffectiveRenderMode() const {
  return RootCanvas()->renderMode;
}

float Canvas::ScaleFactor() const {
  const Canvas* root = RootCanvas();
  if (root != this) return root->ScaleFactor();
  const Screen& screen = Screen::Of(GetEngine());
  return OwnScale(screen.Width(), screen.Height());
}

// Remembers the last result together with every input it used; a new input must join both the
// comparison and the stored memo, or stale scales would be returned.
float Canvas::OwnScale(int screenWidth, int screenHeight) const {
  ScaleMemo& m = scaleMemo_;
  if (m.valid && m.width == screenWidth && m.height == screenHeight && m.mode == scaleMode &&
      m.factor == scaleFactor && m.reference == referenceResolution &&
      m.match == matchWidthOrHeight) {
    return m.scale;
  }
  float scale = scaleFactor;
  if (scaleMode == ScaleMode::ScaleWithScreenSize && referenceResolution.x > 0 &&
      referenceResolution.y > 0) {
    const float logW = std::log2(static_cast<float>(screenWidth) / referenceResolution.x);
    const float logH = std::log2(static_cast<float>(screenHeight) / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blends the two ratios as logarithms. A 1920x1080 screen with reference 960x1080 has ratios 2
    // and 1: match 0 gives 2, match 1 gives 1, and 0.5 gives about 1.41.
    scale = std::exp2(logW + (logH - logW) * match);
  }
  // Also catches a screen of zero width or height, whose logarithm is not finite.
  if (!std::isfinite(scale) || scale < kMinScale) scale = kMinScale;
  // NaN fields never compare equal, so they are simply worked out every time.
  m = {true,        screenWidth,         screenHeight,       scaleMode,
       scaleFactor, referenceResolution, matchWidthOrHeight, scale};
  return scale;
}

// Null for an overlay, which needs no camera. The screen-space camera mode may also give null when
// none is assigned; only world space falls back to the main camera.
Camera* Canvas::EventCamera() const {
  const Canvas* root = RootCanvas();
  switch (root->renderMode) {
    case RenderMode::ScreenSpaceOverlay:
      return nullptr;
    case RenderMode::ScreenSpaceCamera:
      return root->worldCamera.Get();
    case RenderMode::WorldSpace:
      if (Camera* camera = root->worldCamera.Get()) return camera;
      return Camera::Main(GetEngine());
  }
  return nullptr;
}

Rect Canvas::OwnRect() const {
  Rect rect;
  glm::mat4 toWorld;
  OwnSpace(rect, toWorld);
  return rect;
}

glm::mat4 Canvas::LocalToWorld() const {
  Rect rect;
  glm::mat4 toWorld;
  OwnSpace(rect, toWorld);
  return toWorld;
}

void Canvas::OwnSpace(Rect& rect, glm::mat4& toWorld) const {
  if (renderMode == RenderMode::WorldSpace) {
    const auto* layout = PartsOf(GetObject()).layout;
    const Vec2 size = layout ? layout->sizeDelta : Vec2(100, 100);
    const Vec2 pivot = layout ? layout->pivot : Vec2(0.5f, 0.5f);
    // Places the pivot at the origin: size 100 with pivot 0.5 runs from -50 to 50.
    rect = Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    toWorld = GetObject().WorldMatrix();
    return;
  }
  const Screen& screen = Screen::Of(GetEngine());
  const float width = static_cast<float>(screen.Width());
  const float height = static_cast<float>(screen.Height());
  // As ScaleFactor(): a nested canvas takes its root's.
  const Canvas* root = RootCanvas();
  const float scale = root->OwnScale(screen.Width(), screen.Height());
  const float w = width / scale;
  const float h = height / scale;
  rect = Rect{-w * 0.5f, -h * 0.5f, w, h};
  const Camera* camera = worldCamera.Get();
  if (renderMode == RenderMode::ScreenSpaceCamera && camera) {
    // A plane `planeDistance` ahead of the camera, scaled so the canvas fills the view.
    const Object& eye = camera->GetObject();
    const float distance = planeDistance;
    // The clamp keeps the tangent positive and finite.
    const float halfHeight =
        std::tan(glm::radians(std::clamp(camera->fieldOfView, 1e-3f, 179.999f)) * 0.5f);
    // World size of one canvas unit. With a 90 degree view, distance 10, height 1080 and scale 1
    // it is 20/1080, so 1080 units span the 20 visible at that distance.
    const float unit = 2.0f * distance * halfHeight * scale / height;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), eye.Position());
    m = m * glm::mat4_cast(eye.Rotation());
    m = glm::translate(m, Vec3(0, 0, distance));
    toWorld = glm::scale(m, Vec3(unit, unit, unit));
    return;
  }
  // World units are pixels here, with the origin in a screen corner. At width 1920 and scale 2 the
  // rectangle runs from -480 to 480 and maps to 0 to 1920.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), Vec3(width * 0.5f, height * 0.5f, 0));
  toWorld = glm::scale(m, Vec3(scale, scale, 1));
}

}  // namespace platform
