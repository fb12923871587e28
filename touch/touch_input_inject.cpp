#include "touch/touch_input_inject.h"

#include <string>

#include "platform/engine/log.h"

platform::ObjectBuilder TouchInputInject::JoystickPanel;

void TouchInputInject::Init(platform::Engine& engine) {
  JoystickPanel = {};
  // A data folder without the template (one holding no level) stays quiet until the level
  // loads; a template that is there but does not load says why now.
  platform::SceneSource* source = engine.GetSceneSource();
  if (source && source->HasTemplate(kTemplateName))
    JoystickPanel = source->PrepareTemplate(kTemplateName);
  // One handler per engine, kept for the engine's whole life: Init runs once per engine.
  engine.sceneLoaded.Add(&engine, [&engine](platform::Scene& scene, platform::LoadSceneMode) {
    OnSceneLoaded(engine, scene);
  });
}

void TouchInputInject::OnSceneLoaded(platform::Engine& engine, platform::Scene& scene) {
  if (scene.Name() != kLevelName) return;
  if (!JoystickPanel) {
    platform::Log::Error(std::string("TouchInputInject: no template \"") + kTemplateName +
                         "\"; the level gets no touch controls");
    return;
  }
  platform::Object* canvas = engine.FindObject(kCanvasName);
  if (!canvas) {
    platform::Log::Error(std::string("TouchInputInject: \"") + kLevelName + "\" has no active \"" +
                         kCanvasName + "\"; the level gets no touch controls");
    return;
  }
  engine.Instantiate(JoystickPanel, canvas);
}

namespace {
const bool registered = [] {
  platform::StartupHooks::Add("TouchInputInject", &TouchInputInject::Init);
  return true;
}();
}  // namespace
