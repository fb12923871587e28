#pragma once

// Platform parts that a headless run sets up besides the preference store and the scene
// loader: the input system, the physics world, the screen, the publisher SDK stand-in...
//
// A part registers a factory from its own file in game/ (linked whole into the executable):
//
//   namespace {
//   class PhysicsService final : public duckhouse::RunnerService {
//    public:
//     explicit PhysicsService(platform::Engine& engine) : engine_(engine) {
//       engine_.SetService<platform::PhysicsWorld>(&world_);
//       engine_.AddSubsystem(&world_);
//     }
//     ~PhysicsService() override {
//       engine_.RemoveSubsystem(&world_);
//       engine_.SetService<platform::PhysicsWorld>(nullptr);
//     }
//    private:
//     platform::Engine& engine_;
//     platform::PhysicsWorld world_;
//   };
//   const bool registered = duckhouse::RunnerServices::Register(
//       {.name = "physics", .order = 200, .create = [](duckhouse::RunSetup& setup) {
//          return std::make_unique<PhysicsService>(setup.engine);
//        }});
//   }  // namespace
//
// Factories run in order of `order` (then name) after the store and the loader are set and
// before the start-up hooks. Services are destroyed in the reverse order after the engine has
// quit (every component disabled and destroyed) and before the engine itself is destroyed.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
class Engine;
class PreferenceStore;
}  // namespace platform

namespace duckhouse {

struct PlayOptions;

struct RunSetup {
  platform::Engine& engine;
  const PlayOptions& options;
  platform::PreferenceStore& prefs;
};

// What a factory hands back: owns the part for the length of the run.
class RunnerService {
 public:
  RunnerService() = default;
  virtual ~RunnerService() = default;
  RunnerService(const RunnerService&) = delete;
  RunnerService& operator=(const RunnerService&) = delete;

  // Called between frames, before the steps due are applied (a window reads its events
  // here). Returning false ends the run as a "quit" step does.
  virtual bool BetweenFrames() { return true; }
  // Whether a run with no script and no frame count goes on until this service ends it
  // (a window, until it is closed) instead of stopping at the default frame limit.
  [[nodiscard]] virtual bool RunsUntilEnded() const { return false; }
  // The game time the next frame advances by when this service follows a real clock (a
  // window played without a script); none keeps the run's fixed frame time. Asked after
  // BetweenFrames.
  [[nodiscard]] virtual std::optional<double> FrameSeconds() const { return std::nullopt; }
  // Called once the run has ended, before the report is written: false when something this
  // service owed the run was not done (a screenshot not taken), with `why` saying what.
  virtual bool Finish(std::string& /*why*/) { return true; }
};

// Thrown by a factory that cannot provide its part: the run is refused with `status` and
// the message on the error stream (a window or GL context that cannot be made: status 3).
class RunRefused : public std::runtime_error {
 public:
  RunRefused(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  [[nodiscard]] int Status() const { return status_; }

 private:
  int status_;
};

struct RunnerServiceFactory {
  std::string name;
  int order = 0;
  std::function<std::unique_ptr<RunnerService>(RunSetup& setup)> create;
};

// Says what is wrong with the options a service reads, or gives an empty text.
using RunnerOptionCheck = std::function<std::string(const PlayOptions& options)>;

class RunnerServices {
 public:
  // Adds a factory, or replaces the one of the same name.
  static bool Register(RunnerServiceFactory factory);
  // Every factory, in the order they run.
  [[nodiscard]] static std::vector<const RunnerServiceFactory*> All();
  // Checks asked before anything runs, in the order added; a complaint refuses the run as a
  // bad argument (exit status 2) with the store left unopened.
  static bool AddOptionCheck(RunnerOptionCheck check);
  [[nodiscard]] static const std::vector<RunnerOptionCheck>& OptionChecks();
};

}  // namespace duckhouse
