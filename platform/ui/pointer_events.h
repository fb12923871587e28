#pragma once

#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace platform {

class Object;
class Camera;

enum class PointerButton { Left, Right, Middle };

// One pointer (the mouse, or one finger) as the event system follows it from press to
// release. Handed to the handlers below; the same data is passed along a gesture.
struct PointerEventData {
  // The mouse is -1; fingers have their finger id.
  int pointerId = -1;
  PointerButton button = PointerButton::Left;
  Vec2 position{0};       // screen pixels from the lower left
  Vec2 delta{0};          // movement since the previous event of this pointer
  Vec2 pressPosition{0};  // where it went down
  bool dragging = false;
  // The object under the pointer (topmost ray-cast hit), and what took the press and the
  // drag: the nearest object at or above the hit with a handler for them.
  Ref<Object> pointerEnter;
  Ref<Object> pointerPress;
  Ref<Object> pointerDrag;
  // The camera of the hit canvas, null for an overlay.
  const Camera* pressEventCamera = nullptr;
  bool used = false;
};

// Handler interfaces a component implements to receive pointer events on its object.
// The event system finds, for each event, the nearest object at or above the hit object
// that has a component with that handler, and calls every such component there in order.
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& event) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& event) = 0;
};
// Released over the object that took the press.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& event) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& event) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEventData& event) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& event) = 0;
};

// Navigation direction for move events (arrow keys, gamepad stick or pad).
enum class MoveDirection { None, Left, Up, Right, Down };

// Submit (enter, gamepad south) on the selected object.
class SubmitHandler {
 public:
  virtual ~SubmitHandler() = default;
  virtual void OnSubmit() = 0;
};

}  // namespace platform
