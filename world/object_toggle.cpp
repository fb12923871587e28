/*
 * Polls for the H key each frame and pushes its own flag to the object, without reading the
 * object's active state back.
 */
#include "world/object_toggle.h"

#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/input/input_system.h"
#include "platform/reflect/registration.h"

void ToggleObjectEnable::Update() {
  const auto* input = GetEngine().Service<platform::InputSystem>();
  if (!input || !input->GetKeyboard().WasKeyPressedThisFrame("h")) return;
  _enabled = !_enabled;
  if (platform::Object* go = _go.Get()) go->SetActive(_enabled);
}

DH_COMPONENT(ToggleObjectEnable, platform::Component, _go, _enabled)
