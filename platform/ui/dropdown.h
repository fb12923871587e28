#pragma once

#include <string>
#include <vector>

#include "platform/engine/level_event.h"
#include "platform/engine/ref.h"
#include "platform/ui/selectable.h"

namespace platform {

class Object;
class TextWidget;
class Toggle;

// One entry of a dropdown.
struct DropdownOption {
  std::string text;
};

// A dropdown: a list of options, the chosen index (`Value`), the caption showing the chosen
// option's text, and onValueChanged raised with the new index when it changes.
//
// A click (or submit) opens the list: a child object "Dropdown List" holding a scroll view
// (ScrollRect with "Viewport" and "Content", one "Item <i>: <text>" per option with a Toggle
// and a Text, the chosen one on) and a vertical ScrollBar (bottom to top). Choosing an item
// sets the value and closes the list; a second click on the dropdown closes it too.
class Dropdown final : public Selectable, public PointerClickHandler, public SubmitHandler {
 public:
  std::vector<DropdownOption> options;
  Ref<TextWidget> captionText;
  // Height of one item of the opened list, and the most items shown before it scrolls.
  float itemHeight = 20;
  int visibleItems = 5;
  LevelEvent<int> onValueChanged;

  [[nodiscard]] int Value() const { return value_; }
  // Clamped to the options (0 when there are none); raises onValueChanged when it changes.
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& texts);
  // Writes the chosen option's text into the caption.
  void RefreshShownValue();

  void Show();
  void Hide();
  [[nodiscard]] bool IsExpanded() const;
  // The opened list's object, null while closed.
  [[nodiscard]] Object* List() const;

  void Start() override;
  void OnDisable() override;
  void OnPointerClick(PointerEventData& event) override;
  void OnSubmit() override;

 private:
  [[nodiscard]] int Clamp(int index) const;
  void OnItemToggled(int index);
  Ref<Object> list_;
  int value_ = 0;
};

}  // namespace platform
