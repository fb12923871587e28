#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace platform {
class Object;
}

// The menu's start, continue and reset buttons. When created it shows continue and reset
// instead of start while a saved run is unfinished (a saved collection of fewer than 100
// ducks); ResetData erases that run but keeps the best time.
class S_SaveMenuManager : public platform::Component {
 public:
  static constexpr int kFullCollection = 100;

  platform::Ref<platform::Object> StartBtn;
  platform::Ref<platform::Object> ContinueBtn;
  platform::Ref<platform::Object> ResetBtn;

  // A button that is not set is logged and skipped; the others still change.
  void LoadButtons();
  // Deletes the current time and the duck collection. The buttons are left as they are.
  void ResetData();

  void Awake() override { LoadButtons(); }
};
