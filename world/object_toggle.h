#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace platform {
class Object;
}

// A debug switch: each press of the keyboard's H key hides or shows `_go`. The first press
// hides it, whatever its state was.
class ToggleObjectEnable : public platform::Component {
 public:
  platform::Ref<platform::Object> _go;
  bool _enabled = true;

  // Without an input system or an object to switch, a press only flips `_enabled`.
  void Update() override;
};
