#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {

// The rectangle geometry of a UI object as scene data gives it (`rect`): anchors and pivot
// as fractions of the parent rectangle, the pivot's offset from the anchors, and the size
// difference to the anchored area. The loader adds it to every object written with `rect`;
// the UI reads it.
class RectLayout final : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
};

}  // namespace platform
