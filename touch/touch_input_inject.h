#pragma once

#include "platform/engine/engine.h"

// Places the touch panel into the level: at start-up (a start-up hook) it loads the template
// "JoystickPanel" and subscribes to the engine's scene-loaded notification; every load of
// the scene named exactly "Level_1_House" then gets a fresh copy of the panel under its
// active "Canvas - Gameplay", laid out by its local layout. Other scenes are left alone.
//
// Without the template, or in a level without that canvas, an error is logged when the level
// loads and it plays with desktop input only (a template that fails to load also logs its
// own errors at start-up).
class TouchInputInject {
 public:
  TouchInputInject() = delete;

  // The panel template, loaded by Init; empty when it could not be loaded.
  static platform::ObjectBuilder JoystickPanel;

  // Runs once per engine, before its first scene loads (registered as a start-up hook).
  static void Init(platform::Engine& engine);

  static constexpr const char* kTemplateName = "JoystickPanel";
  static constexpr const char* kLevelName = "Level_1_House";
  static constexpr const char* kCanvasName = "Canvas - Gameplay";

 private:
  static void OnSceneLoaded(platform::Engine& engine, platform::Scene& scene);
};
