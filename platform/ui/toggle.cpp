/*
 * Holds an on/off state and enables or disables the checkmark graphic to match. Clicks and submits
 * go through SetIsOn, which notifies listeners after the graphic is updated.
 */
#include "platform/ui/toggle.h"

#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"

// Scene data writes `isOn` without raising onValueChanged: the listeners are not awake yet.
DH_COMPONENT(platform::Toggle, platform::Selectable, graphic, onValueChanged,
             (isOn, IsOn, SetIsOnWithoutNotify), SetIsOn, SetIsOnWithoutNotify)

namespace platform {

void Toggle::SetIsOn(bool on) {
  // Without this return, a listener that sets the same state again would be notified recursively.
  if (on == isOn_) return;
  isOn_ = on;
  ShowGraphic();
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowGraphic();
}

// Brings the graphic in line with the initial state, which may never have passed through a setter.
void Toggle::Awake() {
  ShowGraphic();
}

void Toggle::ShowGraphic() const {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& event) {
  if (event.button != PointerButton::Left || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnSubmit() {
  if (IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace platform
