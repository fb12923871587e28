// Input scripts: any text is either a script whose every step has a handler and a frame, or
// a list of errors with their lines.

#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in{std::string(fuzz::Text(data, size))};
  const duckhouse::Script script =
      duckhouse::ParseScript(in, 1.0 / 60.0, duckhouse::StepCheck{DH_DATA_DIR});
  if (script.Ok()) {
    std::uint64_t previous = 0;
    for (const duckhouse::ScriptStep& step : script.steps) {
      if (!step.handler || step.frame < previous || step.frame > duckhouse::kMaxStepFrame)
        __builtin_trap();
      previous = step.frame;
    }
  } else {
    for (const duckhouse::ScriptError& e : script.errors)
      if (e.line < 1 || e.message.empty()) __builtin_trap();
  }
  return 0;
}
