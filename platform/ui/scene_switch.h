#pragma once

#include <string>

#include "platform/engine/component.h"

namespace platform {

// The target of a level-bound call that changes scene, such as a menu button's onClick:
// `LoadScene("Level_1_House")`, or `Load()` for `sceneName`. The load happens at the end of
// the frame and replaces the loaded scenes; a scene whose data has errors is not loaded (the
// loader logs why) and the current one stays.
class SceneSwitch final : public Component {
 public:
  std::string sceneName;

  void Load();
  void LoadScene(std::string name);
};

}  // namespace platform
