/*
 * Sends left clicks and submits through one Press, which raises onClick only while the button is
 * interactable; other pointer buttons are ignored.
 */
#include "platform/ui/button.h"

#include "platform/reflect/registration.h"

DH_COMPONENT(platform::Button, platform::Selectable, onClick, Press)

namespace platform {

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& event) {
  if (event.button != PointerButton::Left) return;
  Press();
}

void Button::OnSubmit() {
  Press();
}

}  // namespace platform
