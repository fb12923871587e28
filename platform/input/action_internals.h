/*
 * Holds the parsed value processors and the per-binding lookup results that InputAction fills when
 * it resolves its bindings and reads when it evaluates them.
 */
#pragma once
// Definitions behind InputAction that its .cpp files share; not for other users.

#include <memory>
#include <vector>

#include "platform/input/actions.h"
#include "platform/input/composites.h"

namespace platform {

struct InputAction::Processor {
  enum class Kind { Invert, InvertVector2, Scale, ScaleVector2, NormalizeVector2 };
  Kind kind = Kind::Invert;
  float x = 1;
  float y = 1;
  bool invertX = true;
  bool invertY = true;

  [[nodiscard]] Vec2 Apply(Vec2 v) const {
    switch (kind) {
      case Kind::Invert:
        return -v;
      case Kind::InvertVector2:
        return Vec2(invertX ? -v.x : v.x, invertY ? -v.y : v.y);
      case Kind::Scale:
        return v * x;
      case Kind::ScaleVector2:
        return Vec2(v.x * x, v.y * y);
      case Kind::NormalizeVector2: {
        const float len = glm::length(v);
        // A zero vector has no direction and is returned as it is, avoiding a division by zero.
        return len > 0 ? v / len : v;
      }
    }
    return v;
  }
};

// Kept at the same index as its binding; composite may be null.
struct InputAction::Resolved {
  std::vector<Control*> controls;
  std::vector<Processor> processors;
  std::unique_ptr<InputBindingComposite> composite;
};

}  // namespace platform
