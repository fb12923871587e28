// The "kill" script step: {"t": 5, "kill": true} ends the process at once with SIGKILL, as a
// phone's system ends an application it has sent to the background: nothing is disabled,
// saved, flushed or reported after it. Scenarios use it to show what survives such an end.

#include <csignal>
#include <string>

#include <nlohmann/json.hpp>

#include "game/script.h"

namespace {

const bool registered = duckhouse::ScriptSteps::Register(
    {.name = "kill",
     .extraMembers = {},
     .validate = [](const nlohmann::json& step, const duckhouse::StepCheck&) -> std::string {
       return step["kill"] == true ? "" : "\"kill\" must be true";
     },
     .apply = [](const nlohmann::json&, duckhouse::StepContext&) { std::raise(SIGKILL); }});

}  // namespace
