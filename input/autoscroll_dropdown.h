#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/ui/pointer_events.h"

namespace platform {
class Dropdown;
}

// On a dropdown: when it is clicked and its list is open, scrolls the list so that the
// chosen entry is in view.
class AutoscrollDropdown final : public platform::Component, public platform::PointerClickHandler {
 public:
  platform::Ref<platform::Dropdown> target;

  void OnPointerClick(platform::PointerEventData& event) override;
};
