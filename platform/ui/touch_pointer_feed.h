#pragma once

#include <vector>

#include "platform/ui/ui_system.h"

namespace platform {

class InputSystem;

// The fingers of an input system's real touch screen as pointers, one per finger with the
// finger id as pointer id: down from its touch-down, released at its position in the frame
// it ends or is cancelled.
class TouchPointerFeed final : public PointerFeed {
 public:
  explicit TouchPointerFeed(const InputSystem& input) : input_(input) {}
  void Collect(std::vector<PointerState>& out) override;

 private:
  const InputSystem& input_;
};

}  // namespace platform
