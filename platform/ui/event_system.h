#pragma once

#include <map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/ui/pointer_events.h"

namespace platform {

class Camera;
class Canvas;
class Engine;
class Graphic;
class Object;
class Selectable;

// One hit of a UI ray cast.
struct RaycastResult {
  Ref<Object> gameObject;
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // the root canvas
  int sortingOrder = 0;
  int depth = 0;       // drawing order within the root canvas
  float distance = 0;  // from the event camera, 0 for an overlay
  Vec2 screenPosition{0};
};

// Where one pointer is this frame, as a feed reports it (the mouse, a finger).
struct PointerState {
  int pointerId = -1;
  Vec2 position{0};
  bool pressed = false;  // the (left) button or the finger is down
  PointerButton button = PointerButton::Left;
};

// The UI event system: the current selection, UI ray casts and pointer and navigation
// events. The UI subsystem (ui_system.h) feeds it every frame.
class EventSystem final : public Component {
 public:
  // Before ordinary components, so that those enabled with it in one scene find it current.
  static constexpr int executionOrder = -200;

  Ref<Object> firstSelectedGameObject;
  bool sendNavigationEvents = true;
  // Pixels a pressed pointer must move before a drag begins.
  int pixelDragThreshold = 10;

  // The current event system: the first active and enabled one in creation order, or null.
  [[nodiscard]] static EventSystem* Current(const Engine& engine);

  [[nodiscard]] Object* CurrentSelectedGameObject() const { return selected_.Get(); }
  // Moves the selection (OnDeselect on the old Selectable, OnSelect on the new). Null clears.
  void SetSelectedGameObject(Object* object);

  // Every graphic under `screenPoint` on the loaded canvases, topmost first: overlay canvases
  // over camera and world ones, then higher sorting order, then nearer, then later drawn
  // (within a canvas in hierarchy order; between canvases the later created).
  // Only raycast targets of canvases that receive events are hit. `out` is cleared first.
  void RaycastAll(const Vec2& screenPoint, std::vector<RaycastResult>& out) const;
  // The topmost hit object, or null.
  [[nodiscard]] Object* RaycastTop(const Vec2& screenPoint) const;

  // One frame of a pointer: press, release, click, drag, by comparing with its previous
  // state. Pointers not reported in a frame are released (EndPointers), without a click.
  // What lies under a pointer is ray-cast only when it is needed: for the events it sends,
  // and for IsPointerOverGameObject. A pointer that rests or moves with nothing to send
  // (hovering, or held down without a drag) costs no ray cast.
  void ProcessPointer(const PointerState& state);
  // Releases every pointer not reported since the previous call.
  void EndPointers();
  // Whether pointer `pointerId` is over a UI object: the UI as it is now, at the position
  // the pointer was last processed at.
  [[nodiscard]] bool IsPointerOverGameObject(int pointerId = -1) const;

  // Navigation: moves the selection from the selected Selectable to the one it navigates to
  // in `direction`; nothing happens while nothing is selected (S_AutoSelect-style helpers
  // make a first selection). Submit goes to the selected object's SubmitHandlers.
  void Move(MoveDirection direction);
  void Submit();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Calls `call` on every live Selectable of `object`.
  static void ForEachSelectable(const Object& object, void (Selectable::*call)());
  struct Pointer {
    PointerEventData data;
    bool pressed = false;
    bool seen = false;
    // data.pointerEnter and pressEventCamera are not yet those of data.position and the UI as
    // it is: set by every report, cleared by Hover.
    bool hoverStale = false;
  };
  // Brings the pointer's hit (data.pointerEnter, pressEventCamera) up to date when stale.
  void Hover(Pointer& pointer) const;
  void Press(Pointer& pointer);
  // A pointer that vanished (EndPointers) is released without a click.
  void Release(Pointer& pointer, bool mayClick = true);
  void DragStep(Pointer& pointer);

  Ref<Object> selected_;
  // Mutable: a query resolves a pointer's stale hit.
  mutable std::map<int, Pointer> pointers_;
  mutable std::vector<RaycastResult> hits_;
  mutable std::vector<Graphic*> graphics_;  // scratch of the ray cast walk
};

}  // namespace platform
