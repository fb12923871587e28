#pragma once

#include "platform/engine/level_event.h"
#include "platform/engine/ref.h"
#include "platform/ui/selectable.h"

namespace platform {

class Graphic;

// An on/off switch: a click or a submit flips it. `graphic` (the checkmark) is shown while
// on. onValueChanged carries the new state and is raised only when the state changes.
class Toggle final : public Selectable, public PointerClickHandler, public SubmitHandler {
 public:
  Ref<Graphic> graphic;
  LevelEvent<bool> onValueChanged;

  [[nodiscard]] bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void Awake() override;
  void OnPointerClick(PointerEventData& event) override;
  void OnSubmit() override;

 private:
  void ShowGraphic() const;
  bool isOn_ = false;
};

}  // namespace platform
