#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {

class Engine;

// A perspective camera looking along its object's forward axis (+Z), up along its +Y,
// rendering the whole screen (platform/render/screen.h). The object's scale is ignored.
class Camera final : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, in degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;

  // The main camera: the first enabled camera on an active object tagged "MainCamera",
  // else the first enabled camera at all (in creation order); null when there is none.
  [[nodiscard]] static Camera* Main(const Engine& engine);

  // Screen size in pixels, from the engine's Screen service.
  [[nodiscard]] int PixelWidth() const;
  [[nodiscard]] int PixelHeight() const;
  [[nodiscard]] float Aspect() const;

  // The ray from the near plane through a screen position (pixels from the lower-left
  // corner; z is ignored). The direction has unit length.
  [[nodiscard]] Ray ScreenPointToRay(const Vec2& screenPoint) const;
  [[nodiscard]] Ray ScreenPointToRay(const Vec3& screenPoint) const {
    return ScreenPointToRay(Vec2(screenPoint.x, screenPoint.y));
  }
  // The screen position of a world point: x and y in pixels from the lower-left corner,
  // z the distance in front of the camera along its forward axis (negative behind it).
  [[nodiscard]] Vec3 WorldToScreenPoint(const Vec3& world) const;

  // World-to-camera transform (camera looking along +Z) and camera-to-clip projection.
  [[nodiscard]] glm::mat4 WorldToCameraMatrix() const;
  [[nodiscard]] glm::mat4 ProjectionMatrix() const;
};

}  // namespace platform
