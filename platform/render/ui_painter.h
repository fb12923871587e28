#pragma once

#include <vector>

#include "platform/engine/ref.h"
#include "platform/render/gpu_device.h"
#include "platform/render/text_painter.h"

namespace platform {

class Canvas;
class Camera;
class Engine;
class EventSystem;
class Graphic;
class Object;
class Selectable;

// Turns the UI model into screen-space triangles: every root canvas (camera and world
// canvases first, then overlays, each kind by sorting order; a nested canvas that overrides
// sorting, such as an opened dropdown list, over its root), and in each the graphics of its
// active objects in hierarchy order. Images are plain rectangles in their colour (a Filled
// image only its fill: horizontal, vertical, or a radial sweep for the radial methods);
// labels are text laid out in their rectangle at their font size. The target graphic of a
// button or other selectable is tinted by its state: highlighted under the mouse, pressed
// while the mouse holds it, selected, or faded when not interactable. World and camera
// canvases are projected through their camera and drawn over the world. On screen canvases
// a scroll view's content is cut to its viewport.
class UiPainter {
 public:
  explicit UiPainter(TextPainter& text) : text_(text) {}

  // Appends the triangles of `canvases` (root canvases, any order) to `out`. `events` holds
  // the selection; the mouse comes from the engine's input system. What is under the mouse
  // is the topmost raycast target drawn there in the previous frame.
  void Paint(const Engine& engine, const std::vector<const Canvas*>& canvases,
             const EventSystem* events, std::vector<Vertex2D>& out);

  // The tints of a selectable's target graphic, applied to its colour.
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };
  [[nodiscard]] static Vec4 Tint(const Vec4& color, State state);

 private:
  struct Placement;
  struct TintEntry {
    const Graphic* graphic;
    State state;
  };
  void PaintTree(const Object& object, const Placement& place, bool root,
                 std::vector<Vertex2D>& out);
  void PaintGraphic(const Graphic& graphic, const Placement& place, std::vector<Vertex2D>& out);
  [[nodiscard]] State StateOf(const Selectable& selectable) const;
  // Cuts the triangles appended from `first` to the current clip rectangle, if any.
  void Clip(std::vector<Vertex2D>& out, std::size_t first, bool quads) const;

  TextPainter& text_;
  std::vector<const Canvas*> order_;
  std::vector<const Canvas*> deferred_;
  std::vector<TintEntry> tints_;
  std::vector<Vec2> shape_;
  Ref<const Object> hovered_;  // the object under the mouse: a handle, it may be gone since
  const Object* hoveredNext_ = nullptr;  // found while drawing this frame
  const Object* selected_ = nullptr;
  Vec2 mouse_{-1e9f};
  bool mouseDown_ = false;
  bool receivesEvents_ = true;  // of the root canvas being drawn
  bool clipping_ = false;       // inside a scroll view's viewport
  Rect clip_;
};

}  // namespace platform
