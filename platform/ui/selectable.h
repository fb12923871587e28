#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/ui/pointer_events.h"

namespace platform {

class Graphic;
class RectLayout;
class Selectable;

enum class NavigationMode { None, Horizontal, Vertical, Automatic, Explicit };

// How move events leave a selectable: Automatic picks the nearest selectable in the
// direction on screen; Horizontal and Vertical do so along one axis only; Explicit follows
// the four references; None stays.
struct Navigation {
  NavigationMode mode = NavigationMode::Automatic;
  Ref<Selectable> selectOnUp;
  Ref<Selectable> selectOnDown;
  Ref<Selectable> selectOnLeft;
  Ref<Selectable> selectOnRight;
};

// A UI element that can be selected by the event system (mouse press or navigation) and
// that may refuse interaction. Base of Button, Toggle, Slider, Dropdown and ScrollBar.
class Selectable : public Component, public PointerDownHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Navigation navigation;

  // Interactable, enabled and on an active object.
  [[nodiscard]] virtual bool IsInteractable() const;
  // Makes this the event system's current selection.
  void Select();
  [[nodiscard]] bool IsSelected() const;

  // The selectable a move in `direction` reaches from here, or null.
  [[nodiscard]] Selectable* FindSelectable(MoveDirection direction) const;
  [[nodiscard]] Selectable* FindSelectableOnLeft() const {
    return FindSelectable(MoveDirection::Left);
  }
  [[nodiscard]] Selectable* FindSelectableOnRight() const {
    return FindSelectable(MoveDirection::Right);
  }
  [[nodiscard]] Selectable* FindSelectableOnUp() const { return FindSelectable(MoveDirection::Up); }
  [[nodiscard]] Selectable* FindSelectableOnDown() const {
    return FindSelectable(MoveDirection::Down);
  }

  // A move event while this is selected. True when the element used it itself (a slider
  // stepping its value); false lets the selection move on.
  virtual bool OnMove(MoveDirection /*direction*/) { return false; }

  // Called by the event system when the selection moves to or away from this object.
  virtual void OnSelect() {}
  virtual void OnDeselect() {}

  // A press selects an interactable element.
  void OnPointerDown(PointerEventData& event) override;
};

}  // namespace platform
