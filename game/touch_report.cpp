// The report's "touch" section: the fingers down at the end of the run, each touch control
// of the loaded scenes with its value (and its handle and followed finger where it has
// them), keyed by its object's path (" #2", ... for a second one on the same path), and where
// the main camera looks.
//
//   "touch": {"touches": 1,
//             "controls": {"Canvas - Gameplay/JoystickPanel/MoveStick":
//                              {"type": "AdJoystick", "input": [0, 0.5], "handle": [0, 80]},
//                          "Canvas - Gameplay/JoystickPanel/LookStick":
//                              {"type": "ShootJoystick", "input": [0, 0], "handle": [0, 0],
//                               "finger": null}, ...},
//             "view": [0, 0, 1]}

#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/report.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/input/input_system.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_layout.h"
#include "touch/ad_joystick.h"
#include "touch/shoot_joystick.h"
#include "touch/touch_rotate.h"

namespace {

using nlohmann::ordered_json;

double Rounded(float v) {
  return std::round(static_cast<double>(v) * 1e4) / 1e4;
}
ordered_json Pair(platform::Vec2 v) {
  return ordered_json::array({Rounded(v.x), Rounded(v.y)});
}

std::string PathOf(const platform::Object& object) {
  std::string path = object.Name();
  for (const platform::Object* o = object.Parent(); o; o = o->Parent())
    path = o->Name() + "/" + path;
  return path;
}

// Two controls on one path (two panels in one canvas) are kept apart: "<path> #2", ...
std::string KeyFor(const ordered_json& controls, const platform::Object& object) {
  const std::string path = PathOf(object);
  std::string key = path;
  for (int n = 2; controls.contains(key); ++n)
    key = path + " #" + std::to_string(n);
  return key;
}

std::optional<ordered_json> WriteTouch(const duckhouse::ReportContext& context) {
  const platform::Engine& engine = context.engine;
  ordered_json controls = ordered_json::object();
  for (const AdJoystick* stick : engine.FindComponents<AdJoystick>()) {
    ordered_json entry;
    const auto* shoot = dynamic_cast<const ShootJoystick*>(stick);
    entry["type"] = shoot ? "ShootJoystick" : "AdJoystick";
    entry["input"] = Pair(stick->input);
    const platform::RectLayout* handle = stick->handle.Get();
    entry["handle"] = handle ? Pair(handle->anchoredPosition) : ordered_json();
    if (shoot) entry["finger"] = shoot->fingerId ? ordered_json(*shoot->fingerId) : ordered_json();
    controls[KeyFor(controls, stick->GetObject())] = entry;
  }
  for (const TouchRotate* rotate : engine.FindComponents<TouchRotate>())
    controls[PathOf(rotate->GetObject())] = {{"type", "TouchRotate"},
                                             {"input", Pair(rotate->input)}};
  if (controls.empty()) return std::nullopt;

  ordered_json touch;
  const auto* input = engine.Service<platform::InputSystem>();
  touch["touches"] = input ? input->GetTouchscreen().TouchCount() : 0;
  touch["controls"] = controls;
  if (const platform::Camera* camera = platform::Camera::Main(engine)) {
    const platform::Vec3 f = camera->GetObject().Forward();
    touch["view"] = ordered_json::array({Rounded(f.x), Rounded(f.y), Rounded(f.z)});
  }
  return touch;
}

const bool registered = duckhouse::ReportSections::Register(
    {.name = "touch", .order = 1200, .phase = duckhouse::ReportPhase::Live, .write = WriteTouch});

}  // namespace
