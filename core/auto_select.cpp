/*
 * Selects a default menu entry and restores it when the selection is lost while a gamepad stick is
 * in use. OnEnable fills the two references, selects the default and then starts Watch, which
 * polls in an endless loop. Watch calls AutoSelectDefault only when nothing is selected and
 * IsJoystickMoving agrees, so a selection the player made is kept.
 */
#include "core/auto_select.h"

#include <glm/glm.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/input/input_system.h"
#include "platform/input/player_input.h"
#include "platform/reflect/registration.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"

DH_COMPONENT(S_AutoSelect, platform::Component, defaultSelectable, eventSystem, playerInput,
             AutoSelectDefault, IsJoystickMoving)

void S_AutoSelect::AutoSelectDefault() {
  platform::Selectable* selectable = defaultSelectable.Get();
  if (!selectable) return;
  platform::EventSystem* events = eventSystem.Get();
  // Covers a call made before OnEnable has filled the reference, or after the stored event system
  // is gone.
  if (!events) events = platform::EventSystem::Current(GetEngine());
  if (events) events->SetSelectedGameObject(&selectable->GetObject());
}

bool S_AutoSelect::IsJoystickMoving() {
  platform::PlayerInput* input = playerInput.Get();
  if (!input) return false;
  const auto* system = GetEngine().Service<platform::InputSystem>();
  if (!system || !system->GamepadConnected()) return false;
  platform::InputActionAsset* asset = input->Actions();
  const platform::InputAction* move = asset ? asset->FindAction("Move") : nullptr;
  if (!move) return false;
  // The length joins both axes: (0.08, 0.08) gives about 0.113 and counts as moving, though
  // neither axis passes 0.1 alone.
  return glm::length(move->ReadVector2()) > 0.1f;
}

void S_AutoSelect::OnEnable() {
  // Both references are looked up again on each enable, replacing any value set before.
  eventSystem = platform::Ref<platform::EventSystem>(platform::EventSystem::Current(GetEngine()));
  playerInput =
      platform::Ref<platform::PlayerInput>(GetEngine().FindComponent<platform::PlayerInput>());
  // Without a default the watch does nothing; say so once rather than every 0.1 seconds.
  if (!defaultSelectable) {
    platform::Log::Warning("S_AutoSelect: no default selectable; nothing is selected",
                           &GetObject());
  }
  AutoSelectDefault();
  StartSequence(Watch());
}

platform::Sequence S_AutoSelect::Watch() {
  for (;;) {
    platform::EventSystem* events = eventSystem.Get();
    if (events && !events->CurrentSelectedGameObject() && IsJoystickMoving()) AutoSelectDefault();
    co_await platform::WaitSeconds{0.1};
  }
}
