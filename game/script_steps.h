#pragma once

// Shape checks of the script steps the runner knows, for the handlers that serve them.
// Each takes the whole step object and returns what is wrong with it, or an empty text.
// A platform part that serves one of these kinds registers its handler with the check
// given here, so every script is read the same way before and after the part arrives.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/script.h"

namespace duckhouse::step_shapes {

// {"key": "<control name after <Keyboard>/>", "down": bool}
std::string Key(const nlohmann::json& step, const StepCheck& check);
// {"mouse": {"delta": [x, y]}} | {"mouse": {"position": [x, y]}} |
// {"mouse": {"button": "left" | "right" | "middle", "down": bool}}
std::string Mouse(const nlohmann::json& step, const StepCheck& check);
// {"gamepad": {"connected": bool}} | {"gamepad": {"leftStick" | "rightStick": [x, y]}} with
// x and y in [-1, 1] | {"gamepad": {"button": "<name>", "down": bool}}
std::string Gamepad(const nlohmann::json& step, const StepCheck& check);
// {"touch": {"finger": n >= 0, "phase": "began" | "moved" | "stationary" | "ended" |
// "cancelled", "position": [x, y], optional "delta": [x, y]}}
std::string Touch(const nlohmann::json& step, const StepCheck& check);
// {"aim": "<object name>"}
std::string Aim(const nlohmann::json& step, const StepCheck& check);
// {"teleport": [x, y, z]}
std::string Teleport(const nlohmann::json& step, const StepCheck& check);
// {"sdk": {"id": "<reward id>"}}
std::string Sdk(const nlohmann::json& step, const StepCheck& check);
// {"message": "<text>"}
std::string Message(const nlohmann::json& step, const StepCheck& check);
// {"load": "<scene name>"}: a plain name (letters, digits, '_', '-', ' ', '.'; not starting
// with '.') of a scene file present in the data folder's scenes/.
std::string Load(const nlohmann::json& step, const StepCheck& check);
// {"quit": true}
std::string Quit(const nlohmann::json& step, const StepCheck& check);
// {"call": {"component": "<Type>", "method": "<Name>", optional "object": "<name>",
// optional "arg": bool | number | text, or "args": a list of them for a method taking several}}.
// Checks the shape only; the call handler also checks the type and method against the type
// registry.
std::string CallShape(const nlohmann::json& step, const StepCheck& check);

// Helpers for checks written elsewhere.
// Whether `value` is an array of `count` finite numbers.
bool IsNumberArray(const nlohmann::json& value, std::size_t count);
// Checks that `object` is a JSON object holding every member of `required`, and no member
// outside `required` and `optional`; returns what is wrong, naming `what`.
std::string CheckMembers(const nlohmann::json& object, std::string_view what,
                         std::initializer_list<std::string_view> required,
                         std::initializer_list<std::string_view> optional);

}  // namespace duckhouse::step_shapes

namespace duckhouse {

// The kinds of step present in ScriptSteps from the start: the runner's own ("load", "call",
// "quit") and the known ones no platform part serves yet (no apply function).
std::vector<ScriptStepHandler> BuiltInSteps();
// The "call" step (game/script_call.cpp).
ScriptStepHandler CallStep();

}  // namespace duckhouse
