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

DH_ENUM(platform::RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)
DH_ENUM(platform::ScaleMode, ConstantPixelSize, ScaleWithScreenSize)
DH_COMPONENT(platform::Canvas, platform::Component, renderMode, worldCamera, planeDistance,
             scaleMode, scaleFactor, referenceResolution, matchWidthOrHeight, sortingOrder,
             overrideSorting, receivesEvents, ScaleFactor)

namespace platform {

namespace {
constexpr float kMinScale = 1e-4f;
}

void Canvas::OnEnable() {
  if (auto* registry = GetEngine().Service<UiRegistry>()) registry->Add(*this);
}

void Canvas::OnDisable() {
  if (auto* registry = GetEngine().Service<UiRegistry>()) registry->Remove(*this);
}

Canvas* Canvas::RootCanvas() const {
  const Canvas* root = this;
  for (const Object* o = GetObject().Parent(); o; o = o->Parent()) {
    if (const Canvas* c = o->GetComponent<Canvas>()) root = c;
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
  float scale = scaleFactor;
  if (scaleMode == ScaleMode::ScaleWithScreenSize && referenceResolution.x > 0 &&
      referenceResolution.y > 0) {
    const Screen& screen = Screen::Of(GetEngine());
    const float logW = std::log2(static_cast<float>(screen.Width()) / referenceResolution.x);
    const float logH = std::log2(static_cast<float>(screen.Height()) / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    scale = std::exp2(logW + (logH - logW) * match);
  }
  if (!std::isfinite(scale) || scale < kMinScale) scale = kMinScale;
  return scale;
}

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
  if (renderMode == RenderMode::WorldSpace) {
    const auto* layout = GetObject().GetComponent<RectLayout>();
    const Vec2 size = layout ? layout->sizeDelta : Vec2(100, 100);
    const Vec2 pivot = layout ? layout->pivot : Vec2(0.5f, 0.5f);
    return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  }
  const Screen& screen = Screen::Of(GetEngine());
  const float scale = ScaleFactor();
  const float w = static_cast<float>(screen.Width()) / scale;
  const float h = static_cast<float>(screen.Height()) / scale;
  return Rect{-w * 0.5f, -h * 0.5f, w, h};
}

glm::mat4 Canvas::LocalToWorld() const {
  const Screen& screen = Screen::Of(GetEngine());
  const float width = static_cast<float>(screen.Width());
  const float height = static_cast<float>(screen.Height());
  const float scale = ScaleFactor();
  const Camera* camera = worldCamera.Get();
  if (renderMode == RenderMode::WorldSpace) return GetObject().WorldMatrix();
  if (renderMode == RenderMode::ScreenSpaceCamera && camera) {
    // A plane `planeDistance` ahead of the camera, scaled so the canvas fills the view.
    const Object& eye = camera->GetObject();
    const float distance = planeDistance;
    const float halfHeight =
        std::tan(glm::radians(std::clamp(camera->fieldOfView, 1e-3f, 179.999f)) * 0.5f);
    const float unit = 2.0f * distance * halfHeight * scale / height;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), eye.Position());
    m = m * glm::mat4_cast(eye.Rotation());
    m = glm::translate(m, Vec3(0, 0, distance));
    return glm::scale(m, Vec3(unit, unit, unit));
  }
  glm::mat4 m = glm::translate(glm::mat4(1.0f), Vec3(width * 0.5f, height * 0.5f, 0));
  return glm::scale(m, Vec3(scale, scale, 1));
}

}  // namespace platform
