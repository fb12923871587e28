#pragma once

#include "platform/engine/component.h"
#include "platform/engine/level_event.h"
#include "platform/engine/ref.h"

namespace platform {
class RectLayout;
}

// On a UI element: raises OnOutEvent when its anchored position leaves `range`'s rectangle
// (in `range`'s local space) and OnEnterEvent when it comes back, once per change. Left and
// lower edges are inside, right and upper edges outside.
class MoveLimit final : public platform::Component {
 public:
  platform::Ref<platform::RectLayout> range;
  platform::LevelEvent<> OnOutEvent;
  platform::LevelEvent<> OnEnterEvent;
  bool inside = false;

  void Awake() override;
  void Update() override;

 private:
  [[nodiscard]] bool IsInside() const;
};
