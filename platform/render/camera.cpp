/*
 * Picks the camera a frame is seen through and converts between screen pixels, world space and
 * clip space for it. The pose comes from the owning object and the size from the engine's screen
 * at the time of the call, so nothing here goes stale when either changes. ScreenPointToRay and
 * WorldToScreenPoint undo each other, and both share HalfHeight with ProjectionMatrix, which keeps
 * picking in step with drawing.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/render/screen.h"

namespace platform {

// The fallback is static, so the returned reference stays valid for engines that have no Screen
// service.
const Screen& Screen::Of(const Engine& engine) {
  static const Screen fallback;
  const Screen* screen = engine.Service<Screen>();
  return screen ? *screen : fallback;
}

Camera* Camera::Main(const Engine& engine) {
  Camera* first = nullptr;
  for (Camera* camera : engine.FindComponents<Camera>()) {
    if (!camera->IsActiveAndEnabled()) continue;
    if (camera->GetObject().CompareTag("MainCamera")) return camera;
    if (!first) first = camera;
  }
  return first;
}

int Camera::PixelWidth() const {
  return Screen::Of(GetEngine()).Width();
}
int Camera::PixelHeight() const {
  return Screen::Of(GetEngine()).Height();
}

float Camera::Aspect() const {
  return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

namespace {

// Half the view's height at distance 1; a field of view outside (0, 180) is clamped.
float HalfHeight(float fieldOfView) {
  // The clamp keeps the tangent positive and finite, since callers divide by it. The default 60
  // degrees gives tan(30°), about 0.577.
  const float fov = std::clamp(fieldOfView, 1e-3f, 179.999f);
  return std::tan(glm::radians(fov) * 0.5f);
}

}  // namespace

Ray Camera::ScreenPointToRay(const Vec2& screenPoint) const {
  const Object& object = GetObject();
  const Screen& screen = Screen::Of(GetEngine());
  const float width = static_cast<float>(screen.Width());
  const float height = static_cast<float>(screen.Height());
  const float halfHeight = HalfHeight(fieldOfView);
  // Maps pixels to -1..1 across the screen: x = 600 on a width of 800 gives 0.5.
  const float ndcX = 2.0f * screenPoint.x / width - 1.0f;
  const float ndcY = 2.0f * screenPoint.y / height - 1.0f;
  // The point on the plane one unit in front of the camera, in camera space.
  const Vec3 local(ndcX * halfHeight * (width / height), ndcY * halfHeight, 1.0f);
  const Quat rotation = object.Rotation();
  Ray ray;
  // The local point has z = 1, so scaling it by nearClipPlane puts the origin on the near plane
  // itself, also away from the centre.
  ray.origin = object.Position() + rotation * (local * nearClipPlane);
  ray.direction = glm::normalize(rotation * local);
  return ray;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Object& object = GetObject();
  const Screen& screen = Screen::Of(GetEngine());
  const float width = static_cast<float>(screen.Width());
  const float height = static_cast<float>(screen.Height());
  const Vec3 local = glm::inverse(object.Rotation()) * (world - object.Position());
  // Only this copy is nudged away from zero; the returned z stays the true distance.
  float depth = local.z;
  // A point in the camera's plane has no projection; keep the result finite.
  if (std::fabs(depth) < 1e-6f) depth = depth < 0 ? -1e-6f : 1e-6f;
  const float halfHeight = HalfHeight(fieldOfView);
  const float ndcX = local.x / (depth * halfHeight * (width / height));
  const float ndcY = local.y / (depth * halfHeight);
  return Vec3((ndcX + 1.0f) * 0.5f * width, (ndcY + 1.0f) * 0.5f * height, local.z);
}

glm::mat4 Camera::WorldToCameraMatrix() const {
  const Object& object = GetObject();
  glm::mat4 m = glm::mat4_cast(glm::inverse(object.Rotation()));
  // The translation is on the right, so a point is first moved relative to the camera and then
  // rotated.
  m = m * glm::mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -object.Position().x, -object.Position().y,
                    -object.Position().z, 1);
  return m;
}

glm::mat4 Camera::ProjectionMatrix() const {
  // Camera space looks along +Z; clip space has z in [-1, 1] from near to far.
  const float f = 1.0f / HalfHeight(fieldOfView);
  const float n = nearClipPlane, fa = farClipPlane;
  glm::mat4 m(0.0f);
  m[0][0] = f / Aspect();
  m[1][1] = f;
  // At z = n the clip z is -n and at z = fa it is fa; divided by w, which m[2][3] sets to z, they
  // become -1 and 1.
  m[2][2] = (fa + n) / (fa - n);
  m[2][3] = 1.0f;
  m[3][2] = -2.0f * fa * n / (fa - n);
  return m;
}

}  // namespace platform
