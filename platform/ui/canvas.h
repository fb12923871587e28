#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace platform {

class Camera;

// How a root canvas is placed:
// - ScreenSpaceOverlay: over everything, one canvas unit = scaleFactor pixels, origin of the
//   screen at the lower left;
// - ScreenSpaceCamera: on a plane `planeDistance` in front of `worldCamera`, filling its
//   view (without a camera it behaves as an overlay);
// - WorldSpace: a rectangle in the world at the canvas object's transform, sized by its
//   RectLayout (sizeDelta), seen through `worldCamera` or else the main camera.
enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// How the scale factor is chosen: as written (`scaleFactor`), or from the screen size
// against `referenceResolution`, blending the width and height ratios by
// `matchWidthOrHeight` (0 width, 1 height) in log space.
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// A canvas: the root of a tree of UI objects (or a nested canvas within one). Its children
// are laid out in its rectangle, drawn in hierarchy order (later on top) and hit by UI ray
// casts when `receivesEvents` is set.
class Canvas final : public Component {
 public:
  // Before ordinary components, so that those enabled with it in one scene can ray cast it.
  static constexpr int executionOrder = -200;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  float planeDistance = 100;
  ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0;
  // Higher sorting orders are drawn over lower ones among canvases of one kind. A nested
  // canvas keeps its root's order unless `overrideSorting` is set (an opened dropdown list).
  int sortingOrder = 0;
  bool overrideSorting = false;
  bool receivesEvents = true;

  // The scale factor in use: for a root canvas from its scale mode (never below 1e-4), for a
  // nested canvas its root's.
  [[nodiscard]] float ScaleFactor() const;
  [[nodiscard]] bool IsRootCanvas() const;
  [[nodiscard]] Canvas* RootCanvas() const;
  // The render mode of the root canvas.
  [[nodiscard]] RenderMode EffectiveRenderMode() const;
  // The camera through which this canvas is seen on screen: null for an overlay (or a
  // camera canvas without a camera), `worldCamera` for a camera canvas, `worldCamera` or the
  // main camera for a world canvas.
  [[nodiscard]] Camera* EventCamera() const;

  // A root canvas's own rectangle in its local space (origin at its centre for the screen
  // modes; at its RectLayout's pivot in world mode), in canvas units.
  [[nodiscard]] Rect OwnRect() const;
  // A root canvas's local space to world space (see RectLayout::LocalToWorld).
  [[nodiscard]] glm::mat4 LocalToWorld() const;
  // Both at once, for walks down the canvas's tree.
  void OwnSpace(Rect& rect, glm::mat4& toWorld) const;

  // Joins and leaves the engine's UiRegistry, when there is one.
  void OnEnable() override;
  void OnDisable() override;

 private:
  // This canvas's own scale from the screen size; the log-space blend is worked out again
  // only when one of its inputs differs from the last call's.
  [[nodiscard]] float OwnScale(int screenWidth, int screenHeight) const;
  struct ScaleMemo {
    bool valid = false;
    int width = 0, height = 0;
    ScaleMode mode = ScaleMode::ConstantPixelSize;
    float factor = 0;
    Vec2 reference{0};
    float match = 0;
    float scale = 1;
  };
  mutable ScaleMemo scaleMemo_;
};

}  // namespace platform
