#pragma once

#include "platform/engine/component.h"

// Translates the texts of its own scene object once the object's other components are set
// up (it is created after them), then removes itself; the object and its other components
// stay. At most one per scene object: a second one removes itself without translating.
class Translator : public platform::Component {
 public:
  static constexpr int executionOrder = 100000000;

  // Translates the own scene object, then destroys this component.
  void Tran();

  void Awake() override;
};
