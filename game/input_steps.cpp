// The input system of a run, the "key", "mouse" and "gamepad" script steps that drive its
// devices, and the report's "inputState".

#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/input_states.h"
#include "game/report.h"
#include "game/runner.h"
#include "game/runner_services.h"
#include "game/script.h"
#include "game/script_steps.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/input_system.h"

namespace {

using nlohmann::json;

// Owns the input system for as long as the service lives. The script steps don't go through this
// class: they look the system up among the engine's services.
class InputService final : public duckhouse::RunnerService {
 public:
  explicit InputService(duckhouse::RunSetup& setup)
      : input_(&setup.engine, setup.options.data / "input") {}

 private:
  platform::InputSystem input_;
};

// Script button names: "south" … as well as the control names themselves ("buttonSouth").
std::string GamepadControl(const std::string& button) {
  // Only the four compass names are rewritten: "south" becomes "button" + "S" + "outh", that is
  // "buttonSouth". Other names pass through unchanged.
  if (button == "south" || button == "north" || button == "east" || button == "west") {
    return "button" + std::string(1, static_cast<char>(button[0] - 'a' + 'A')) + button.substr(1);
  }
  return button;
}

// Expects an array of at least two numbers; the step checks have to establish that before a step
// is applied.
platform::Vec2 Pair(const json& value) {
  return platform::Vec2(value[0].get<float>(), value[1].get<float>());
}

// Returns null after marking the step as failed, so each caller must stop on null.
platform::InputSystem* Input(duckhouse::StepContext& context, const char* step) {
  auto* input = context.engine.Service<platform::InputSystem>();
  if (!input) {
    context.Fail(fmt::format("{}: no input system", step));
  }
  return input;
}

// The shape check comes first because get_ref throws when "key" is not a string.
std::string CheckKey(const json& step, const duckhouse::StepCheck& check) {
  if (std::string e = duckhouse::step_shapes::Key(step, check); !e.empty()) return e;
  const auto& key = step["key"].get_ref<const std::string&>();
  platform::ControlType type{};
  // The key is pasted into a control path, so a slash in it would add a further path segment; such
  // a name is refused even if the path resolves.
  if (!platform::ControlTypeOfPath("<Keyboard>/" + key, type) ||
      key.find('/') != std::string::npos) {
    return "no key \"" + key + "\" on the keyboard";
  }
  return {};
}

std::string CheckGamepad(const json& step, const duckhouse::StepCheck& check) {
  if (std::string e = duckhouse::step_shapes::Gamepad(step, check); !e.empty()) return e;
  const json& g = step["gamepad"];
  // Steps without a button, such as stick moves and connection changes, need no more than the
  // shape check.
  if (!g.contains("button")) return {};
  const std::string control = GamepadControl(g["button"].get<std::string>());
  platform::ControlType type{};
  // The control must also be a button, since ApplyGamepad sends just 1 or 0 for it; the name of a
  // stick is refused here.
  if (!platform::ControlTypeOfPath("<Gamepad>/" + control, type) ||
      type != platform::ControlType::Button) {
    return "no button \"" + g["button"].get<std::string>() + "\" on the gamepad";
  }
  return {};
}

// A mouse delta or position beyond the float range would not convert to the device's floats.
std::string CheckMouse(const json& step, const duckhouse::StepCheck& check) {
  if (std::string e = duckhouse::step_shapes::Mouse(step, check); !e.empty()) return e;
  for (const char* member : {"delta", "position"}) {
    const json& m = step["mouse"];
    if (!m.contains(member)) continue;
    for (const json& v : m[member]) {
      // The comparison is made in double, before any narrowing: 1e39 and -1e39 are both refused,
      // as the largest float is about 3.4e38.
      if (std::fabs(v.get<double>()) > std::numeric_limits<float>::max())
        return fmt::format("\"{}\" values must lie within the float range", member);
    }
  }
  return {};
}

void ApplyKey(const json& step, duckhouse::StepContext& context) {
  platform::InputSystem* input = Input(context, "key");
  if (!input) return;
  // A button's state travels in the x component, 1 for down and 0 for up; y stays 0.
  input->QueueValue("<Keyboard>/" + step["key"].get<std::string>(),
                    platform::Vec2(step["down"].get<bool>() ? 1.0F : 0.0F, 0));
}

void ApplyMouse(const json& step, duckhouse::StepContext& context) {
  platform::InputSystem* input = Input(context, "mouse");
  if (!input) return;
  const json& m = step["mouse"];
  // One step queues one value: delta wins over position, and the last branch relies on the
  // validated shape for "button" and "down".
  if (m.contains("delta")) {
    input->QueueValue("<Mouse>/delta", Pair(m["delta"]));
  } else if (m.contains("position")) {
    input->QueueValue("<Mouse>/position", Pair(m["position"]));
  } else {
    // The script's short name gets the suffix here: "left" gives "<Mouse>/leftButton".
    input->QueueValue("<Mouse>/" + m["button"].get<std::string>() + "Button",
                      platform::Vec2(m["down"].get<bool>() ? 1.0F : 0.0F, 0));
  }
}

void ApplyGamepad(const json& step, duckhouse::StepContext& context) {
  platform::InputSystem* input = Input(context, "gamepad");
  if (!input) return;
  const json& g = step["gamepad"];
  // Handled before the connection test below, which would otherwise drop the very step that
  // connects a gamepad.
  if (g.contains("connected")) {
    input->QueueConnect(platform::DeviceKind::Gamepad, g["connected"].get<bool>());
    return;
  }
  // Asks for the state once the queued events are taken in, so a button step can directly follow
  // the step that connects the gamepad. Without a gamepad the step is skipped with a warning and
  // does not count as failed.
  if (!input->ConnectedAfterQueue(input->GetGamepad())) {
    platform::Log::Warning(
        fmt::format("script line {}: gamepad: no gamepad connected; step ignored", context.line));
    return;
  }
  if (g.contains("button")) {
    input->QueueValue("<Gamepad>/" + GamepadControl(g["button"].get<std::string>()),
                      platform::Vec2(g["down"].get<bool>() ? 1.0F : 0.0F, 0));
  } else {
    // With both sticks present the left one is used; with neither "button" nor "leftStick",
    // "rightStick" must be there.
    const char* stick = g.contains("leftStick") ? "leftStick" : "rightStick";
    input->QueueValue(std::string("<Gamepad>/") + stick, Pair(g[stick]));
  }
}

// One static initialiser makes all the registrations; the returned true merely gives the constant
// a value.
const bool registered = [] {
  duckhouse::RunnerServices::Register(
      {.name = "input", .order = 100, .create = [](duckhouse::RunSetup& setup) {
         return std::make_unique<InputService>(setup);
       }});
  duckhouse::ScriptSteps::Register(
      {.name = "key", .extraMembers = {"down"}, .validate = CheckKey, .apply = ApplyKey});
  duckhouse::ScriptSteps::Register(
      {.name = "mouse", .extraMembers = {}, .validate = CheckMouse, .apply = ApplyMouse});
  duckhouse::ScriptSteps::Register(
      {.name = "gamepad", .extraMembers = {}, .validate = CheckGamepad, .apply = ApplyGamepad});
  duckhouse::ReportSections::Register(
      {.name = "inputState",
       .order = 400,
       .phase = duckhouse::ReportPhase::Live,
       .write = [](const duckhouse::ReportContext&) -> std::optional<nlohmann::ordered_json> {
         // The state is a static member, so the context is not needed and this writer always
         // returns a value.
         return nlohmann::ordered_json(InputStateName(S_GameState::currentState));
       }});
  return true;
}();

}  // namespace
