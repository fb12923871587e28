// The game's local wall clock for a run: from `--local-time` when given, advancing with the
// run's game time; otherwise the device's clock.

#include <memory>
#include <optional>

#include "game/runner.h"
#include "game/runner_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/local_clock.h"

namespace {

class ClockService final : public duckhouse::RunnerService {
 public:
  ClockService(platform::Engine& engine, const std::optional<platform::LocalDateTime>& start)
      : engine_(engine),
        clock_(start ? platform::LocalClock(engine, *start) : platform::LocalClock()) {
    engine_.SetService<platform::LocalClock>(&clock_);
  }
  ~ClockService() override { engine_.SetService<platform::LocalClock>(nullptr); }

 private:
  platform::Engine& engine_;
  platform::LocalClock clock_;
};

[[maybe_unused]] const bool registered = duckhouse::RunnerServices::Register(
    {.name = "clock",
     .order = 100,
     .create = [](duckhouse::RunSetup& setup) -> std::unique_ptr<duckhouse::RunnerService> {
       return std::make_unique<ClockService>(setup.engine, setup.options.localTime);
     }});

}  // namespace
