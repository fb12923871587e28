/*
 * Holds an enabled action set from Awake to OnDestroy and settles on each enable whether the
 * panel's own event system stays on.
 */
#include "touch/one_es.h"

#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/input/input_system.h"
#include "platform/reflect/registration.h"
#include "platform/ui/event_system.h"

DH_COMPONENT(OneES, platform::Component, es)

void OneES::Awake() {
  m_Input = std::make_unique<InputControls>(GetEngine().Service<platform::InputSystem>());
  m_Input->Enable();
}

void OneES::OnEnable() {
  platform::EventSystem* own = es.Get();
  if (!own) return;
  int active = 0;
  for (const platform::EventSystem* events : GetEngine().FindComponents<platform::EventSystem>())
    active += events->IsActiveAndEnabled() ? 1 : 0;
  // The count includes `es` itself when active: alone it makes 1 and stays on, with one other it
  // makes 2 and goes off.
  own->GetObject().SetActive(active < 2);
}

void OneES::OnDestroy() {
  if (m_Input) m_Input->Disable();
}
