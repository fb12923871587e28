#pragma once

#include "platform/engine/level_event.h"
#include "platform/engine/ref.h"
#include "platform/ui/selectable.h"

namespace platform {

class RectLayout;

// Which way a scroll bar's value grows: 0 at the first-named edge, 1 at the other.
enum class ScrollBarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A scroll bar: a value in [0, 1] (in `numberOfSteps` steps when above 1), the handle's
// share of the track (`size`), and onValueChanged raised when the value changes. Dragging
// moves the value along `direction`.
class ScrollBar final : public Selectable, public DragHandler {
 public:
  ScrollBarDirection direction = ScrollBarDirection::LeftToRight;
  Ref<RectLayout> handleRect;
  int numberOfSteps = 0;
  LevelEvent<float> onValueChanged;

  [[nodiscard]] float Value() const { return value_; }
  // Clamped to [0, 1] and snapped to the steps; a value that is not a number is ignored.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  [[nodiscard]] float Size() const { return size_; }
  void SetSize(float size);
  // Whether the value runs along the vertical axis.
  [[nodiscard]] bool IsVertical() const;

  void OnPointerDown(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;

 private:
  [[nodiscard]] float Snap(float value) const;
  void UpdateVisuals() const;
  float value_ = 0;
  float size_ = 0.2f;
};

// A scroll view: `content` moved inside `viewport` (its own rectangle when unset). The
// normalized positions run 0..1: horizontal 0 = content's left edge at the viewport's left,
// vertical 0 = content's bottom edge at the viewport's bottom. Scroll bars, when set,
// follow and drive the positions. Dragging the view scrolls it.
class ScrollRect final : public Component, public BeginDragHandler, public DragHandler {
 public:
  Ref<RectLayout> content;
  Ref<RectLayout> viewport;
  bool horizontal = true;
  bool vertical = true;
  Ref<ScrollBar> horizontalScrollbar;
  Ref<ScrollBar> verticalScrollbar;
  LevelEvent<Vec2> onValueChanged;

  [[nodiscard]] float HorizontalNormalizedPosition() const;
  [[nodiscard]] float VerticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float position);
  void SetVerticalNormalizedPosition(float position);
  [[nodiscard]] Vec2 NormalizedPosition() const {
    return {HorizontalNormalizedPosition(), VerticalNormalizedPosition()};
  }

  void OnEnable() override;
  void OnDisable() override;
  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;

 private:
  void SetNormalized(int axis, float position);
  [[nodiscard]] float Normalized(int axis) const;
  void UpdateScrollbars();
  void OnHorizontalBar(float value);
  void OnVerticalBar(float value);
  bool updating_ = false;
};

}  // namespace platform
