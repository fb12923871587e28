// The "focus" script step: {"focus": false} tells the engine the application lost the focus
// (went to the background), {"focus": true} that it has it again, as a window's focus change
// does.

#include <string>

#include <nlohmann/json.hpp>

#include "game/script.h"
#include "platform/engine/engine.h"

namespace {

const bool registered = duckhouse::ScriptSteps::Register(
    {.name = "focus",
     .extraMembers = {},
     .validate = [](const nlohmann::json& step, const duckhouse::StepCheck&) -> std::string {
       return step["focus"].is_boolean() ? "" : "\"focus\" must be true or false";
     },
     .apply =
         [](const nlohmann::json& step, duckhouse::StepContext& context) {
           context.engine.SetApplicationFocus(step["focus"].get<bool>());
         }});

}  // namespace
