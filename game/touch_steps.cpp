// The "touch" script step: one finger's touch on the real touch screen; and the run's shared
// UI hits under the fingers (touch/touch_hits.h).
//
// Positions are screen pixels from the lower-left corner. A touch that begins off the screen
// cannot happen on a device: it is logged and ignored. A finger that moves, rests or lifts
// off the screen is held at the screen's edge (logged), so that it is never left down.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "game/runner_services.h"
#include "game/script.h"
#include "game/script_steps.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/input_system.h"
#include "platform/render/screen.h"
#include "touch/touch_hits.h"

namespace {

using nlohmann::json;

std::string CheckTouch(const json& step, const duckhouse::StepCheck& check) {
  if (std::string e = duckhouse::step_shapes::Touch(step, check); !e.empty()) return e;
  const json& t = step["touch"];
  if (t["finger"].get<std::uint64_t>() >
      static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
    return fmt::format("\"finger\" must be at most {}", std::numeric_limits<int>::max());
  for (const char* member : {"position", "delta"}) {
    if (!t.contains(member)) continue;
    for (const json& v : t[member]) {
      if (std::fabs(v.get<double>()) > std::numeric_limits<float>::max())
        return fmt::format("\"{}\" values must lie within the float range", member);
    }
  }
  return {};
}

void ApplyTouch(const json& step, duckhouse::StepContext& context) {
  auto* input = context.engine.Service<platform::InputSystem>();
  if (!input) {
    platform::Log::Error(fmt::format("script line {}: touch: no input system", context.line));
    return;
  }
  const json& t = step["touch"];
  const int finger = t["finger"].get<int>();
  platform::TouchPhase phase{};
  platform::ParseTouchPhase(t["phase"].get<std::string>(), phase);
  const platform::Vec2 asked(t["position"][0].get<float>(), t["position"][1].get<float>());

  const platform::Screen& screen = platform::Screen::Of(context.engine);
  const platform::Vec2 size(static_cast<float>(screen.Width()),
                            static_cast<float>(screen.Height()));
  const platform::Vec2 position = glm::clamp(asked, platform::Vec2(0), size);
  if (position != asked) {
    const std::string where = fmt::format(
        "script line {}: touch: finger {} {} off the screen at "
        "({}, {})",
        context.line, finger, platform::TouchPhaseName(phase), asked.x, asked.y);
    if (phase == platform::TouchPhase::Began) {
      platform::Log::Warning(where + "; ignored");
      return;
    }
    platform::Log::Warning(
        fmt::format("{}; held at the edge ({}, {})", where, position.x, position.y));
  }
  std::optional<platform::Vec2> delta;
  if (t.contains("delta"))
    delta = platform::Vec2(t["delta"][0].get<float>(), t["delta"][1].get<float>());
  input->QueueTouch(finger, phase, position, false, delta);
}

// Shares the UI hits under the fingers among the touch controls of a frame.
class TouchHitsService final : public duckhouse::RunnerService {
 public:
  explicit TouchHitsService(platform::Engine& engine) : hits_(engine) {}

 private:
  TouchHits hits_;
};

const bool registered = [] {
  duckhouse::ScriptSteps::Register(
      {.name = "touch", .extraMembers = {}, .validate = CheckTouch, .apply = ApplyTouch});
  duckhouse::RunnerServices::Register(
      {.name = "touch", .order = 160, .create = [](duckhouse::RunSetup& setup) {
         return std::make_unique<TouchHitsService>(setup.engine);
       }});
  return true;
}();

}  // namespace
