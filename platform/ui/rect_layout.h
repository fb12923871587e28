#pragma once

#include <array>

#include <glm/glm.hpp>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {

class Camera;
class Canvas;

// The rectangle geometry of a UI object (scene data `rect`): anchors and pivot as fractions
// of the parent rectangle, the pivot's offset from the anchors (`anchoredPosition`) and the
// size difference to the anchored area (`sizeDelta`). The loader adds one to every object
// written with `rect`.
//
// Geometry is computed on demand from the chain of parents up to the root canvas, so it is
// always that of the current fields, the current screen and the current canvas settings.
// The object's own transform position is not used for a UI object: its place comes from the
// layout. Its rotation and scale apply about the pivot.
class RectLayout final : public Component {
 public:
  RectLayout() = default;
  // Defined with the registration, so that every user of the class links it in.
  ~RectLayout() override;

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // The rectangle in local space: origin at the pivot, in canvas units.
  [[nodiscard]] Rect GetRect() const;
  // The size of GetRect().
  [[nodiscard]] Vec2 Size() const;
  // The rectangle this one is laid out in: the parent's GetRect(), the canvas's own rectangle
  // for a canvas's direct child, an empty rectangle when there is neither.
  [[nodiscard]] Rect ParentRect() const;

  // Local space (origin at the pivot) to world space. For a screen-overlay canvas "world"
  // is the screen: x and y in pixels from the lower-left corner, z = 0.
  [[nodiscard]] glm::mat4 LocalToWorld() const;
  // The pivot in world space.
  [[nodiscard]] Vec3 WorldPosition() const;
  // The four corners of GetRect() in world space: lower left, upper left, upper right,
  // lower right.
  [[nodiscard]] std::array<Vec3, 4> WorldCorners() const;

  // The canvas that draws this object (the nearest one on it or its parents), null when
  // there is none; the root canvas decides the render mode.
  [[nodiscard]] Canvas* GetCanvas() const;
  [[nodiscard]] Canvas* RootCanvas() const;

  // The rectangle on screen in pixels from the lower left: the bounding box of the projected
  // corners, through the camera that the root canvas's render mode implies.
  [[nodiscard]] Rect ScreenRect() const;

  // Sets the size along the parent's axes as anchored now (sizeDelta adjusted).
  void SetSize(Vec2 size);

  // The same geometry one step at a time, for walks down a tree that know the parent's
  // rectangle already: this rectangle, and local space to the parent's local space.
  [[nodiscard]] Rect RectIn(const Rect& parentRect) const;
  [[nodiscard]] glm::mat4 LocalMatrixIn(const Rect& parentRect) const;
};

// The screen point of a world point seen through `camera`; without a camera the world point
// is taken as a screen point (x, y) already, as for screen-overlay canvases.
[[nodiscard]] Vec2 WorldToScreenPoint(const Camera* camera, const Vec3& world);

// Whether `screenPoint` lies in `rect` as seen through `camera`. Without a camera the rect's
// world space is taken as the screen (a screen-overlay canvas; the test "without a camera").
// With one, the ray through the point is intersected with the rect's plane. The lower and
// left edges belong to the rectangle, the upper and right ones do not.
[[nodiscard]] bool RectangleContainsScreenPoint(const RectLayout& rect, const Vec2& screenPoint,
                                                const Camera* camera = nullptr);

// The point of `rect`'s local space under `screenPoint` (seen through `camera`, or taken as
// world when there is none); false when the view ray misses its plane.
bool ScreenPointToLocalPointInRectangle(const RectLayout& rect, const Vec2& screenPoint,
                                        const Camera* camera, Vec2& localPoint);
// The same for a local space given by its local-to-world matrix.
bool ScreenPointToLocalPoint(const glm::mat4& localToWorld, const Vec2& screenPoint,
                             const Camera* camera, Vec2& localPoint);
// Whether a local point lies in `rect`: lower and left edges in, upper and right edges out.
[[nodiscard]] inline bool RectContains(const Rect& rect, const Vec2& p) {
  return p.x >= rect.x && p.x < rect.x + rect.width && p.y >= rect.y && p.y < rect.y + rect.height;
}

}  // namespace platform
