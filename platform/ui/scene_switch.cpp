/*
 * Passes a scene name, the component's own or one given by the caller, to the engine; an empty
 * name stops here with a warning.
 */
#include "platform/ui/scene_switch.h"

#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/reflect/registration.h"

DH_COMPONENT(platform::SceneSwitch, platform::Component, sceneName, Load, LoadScene)

namespace platform {

void SceneSwitch::Load() {
  LoadScene(sceneName);
}

void SceneSwitch::LoadScene(std::string name) {
  if (name.empty()) {
    Log::Warning("SceneSwitch: no scene name", &GetObject());
    return;
  }
  GetEngine().LoadScene(std::move(name));
}

}  // namespace platform
