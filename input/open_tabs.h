#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

class CharacterKeyboardInput_InputSystem;

namespace platform {
class Object;
}

// Shows and hides the tabs panel each time the character input reports the info action.
class S_OpenTabs final : public platform::Component {
 public:
  platform::Ref<CharacterKeyboardInput_InputSystem> charaInput;
  platform::Ref<platform::Object> TabsObj;

  void OnTabs();

  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Ref<CharacterKeyboardInput_InputSystem> subscribed_;
};
