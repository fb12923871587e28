#pragma once

#include "platform/engine/level_event.h"
#include "platform/ui/selectable.h"

namespace platform {

// A button: a click (pointer released over it after pressing it) or a submit while it is
// selected raises `onClick`, when it is active and interactable. Scene data attaches calls;
// code adds listeners (`onClick.AddListener(this, &T::OnClicked)`).
class Button final : public Selectable, public PointerClickHandler, public SubmitHandler {
 public:
  LevelEvent<> onClick;

  // What a click does: raises onClick when active and interactable.
  void Press();

  void OnPointerClick(PointerEventData& event) override;
  void OnSubmit() override;
};

}  // namespace platform
