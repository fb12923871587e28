#pragma once

// One game in-process, wired as `duckhouse play` wires it: an engine whose services are the
// preference store (also bound to the game's SaveStore), a scene source, then every
// registered runner service (game/runner_services.h), with the start-up hooks run. The
// runner plays its scripts through one; a test or a fuzz target can build a level from any
// scene source and run frames of it the same way.
//
//   auto store = platform::PreferenceStore::OpenInMemory();
//   platform::SceneLoader loader(options.data);
//   duckhouse::GameSession game(options, *store, loader);
//   if (game.LoadScene("Level_1_House")) game.RunFrames(300);
//
// Quit() quits the engine: every component of every loaded scene is disabled and destroyed,
// so what the game saves on quit is saved. End() (also the destructor, on the way out of an
// exception too) quits, then drops the services newest first, then the engine. A factory
// that refuses the run (RunRefused) leaves the constructor with everything made so far
// ended.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {
class Engine;
class PreferenceStore;
class SceneSource;
}  // namespace platform

namespace duckhouse {

struct PlayOptions;
class RunnerService;

class GameSession {
 public:
  // `options` (frame time, screen, local time, ...) is read by the runner services; it, the
  // store and the scene source must outlive the session.
  GameSession(const PlayOptions& options, platform::PreferenceStore& store,
              platform::SceneSource& scenes);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  [[nodiscard]] platform::Engine& GetEngine() { return *engine_; }
  // The runner services, in the order they were made.
  [[nodiscard]] const std::vector<std::unique_ptr<RunnerService>>& Services() const {
    return services_;
  }

  // Loads `scene` in place of every loaded scene, at once. False when the source cannot
  // build it (the log says why).
  bool LoadScene(std::string_view scene);
  // Runs `frames` frames of the options' frame time.
  void RunFrames(std::uint64_t frames);
  // Runs one frame that advances game time by `seconds`.
  void RunFrame(double seconds);

  void Quit();
  void End();

 private:
  const PlayOptions& options_;
  std::unique_ptr<platform::Engine> engine_;
  std::vector<std::unique_ptr<RunnerService>> services_;
};

}  // namespace duckhouse
