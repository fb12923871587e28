#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {

class Camera;
class Canvas;
class RectLayout;

// Something a canvas draws in its object's rectangle: a colour, and whether UI ray casts
// hit it (`raycastTarget`; a fully transparent graphic still catches them).
class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  [[nodiscard]] RectLayout* GetRectLayout() const;
  // The nearest canvas on this object or its parents, null when there is none.
  [[nodiscard]] Canvas* GetCanvas() const;
  // Its place in the drawing order of its root canvas: 0 for the first drawn; -1 when it is
  // not under a canvas.
  [[nodiscard]] int Depth() const;
  // Whether a UI ray cast at `screenPoint` (seen through `camera`) hits it: active and
  // enabled, a raycast target with a rectangle that contains the point. The event system's
  // ray casts apply the same test (computed on their way down the canvas).
  [[nodiscard]] bool Raycast(const Vec2& screenPoint, const Camera* camera) const;
};

// How an image is drawn; only Filled images show `fillAmount`.
enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// An image: a sprite (named, drawn by a renderer when there is one) tinted by `color`.
class Image final : public Graphic {
 public:
  std::string sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // 0 = the fill starts at the left (bottom, ...) edge, 1 = at the other one.
  int fillOrigin = 0;

  [[nodiscard]] float FillAmount() const { return fillAmount_; }
  // Clamped to [0, 1]; a value that is not a number is ignored.
  void SetFillAmount(float amount);

 private:
  float fillAmount_ = 1;
};

}  // namespace platform
