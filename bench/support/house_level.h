#pragma once

// The house level as `duckhouse play` runs it, for the benchmarks that measure it: a
// duckhouse::GameSession over the real data with the store in memory (every runner service,
// the start-up hooks), "Level_1_House" loaded and its first frame run, so that its components
// have started.
//
//   bench::HouseLevel house;
//   if (!house.Loaded()) { state.SkipWithError("Level_1_House did not load"); return; }
//   for (auto _ : state) house.Tick();

#include <memory>

#include "game/game_session.h"
#include "game/runner.h"
#include "platform/prefs/preference_store.h"
#include "platform/scene/scene_loader.h"

namespace platform {
class Engine;
}

namespace bench {

class HouseLevel {
 public:
  // `options` as the command line would give them (screen size, touch, frame time, ...).
  explicit HouseLevel(duckhouse::PlayOptions options = {});
  HouseLevel(const HouseLevel&) = delete;
  HouseLevel& operator=(const HouseLevel&) = delete;

  [[nodiscard]] bool Loaded() const { return loaded_; }
  [[nodiscard]] platform::Engine& Engine() { return game_.GetEngine(); }
  [[nodiscard]] const duckhouse::PlayOptions& Options() const { return options_; }
  // One frame of the options' frame time.
  void Tick() { game_.RunFrames(1); }

 private:
  duckhouse::PlayOptions options_;
  std::unique_ptr<platform::PreferenceStore> store_ = platform::PreferenceStore::OpenInMemory();
  platform::SceneLoader loader_{options_.data};
  duckhouse::GameSession game_{options_, *store_, loader_};
  bool loaded_ = false;
};

}  // namespace bench
