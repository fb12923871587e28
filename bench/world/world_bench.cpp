// The duck registry's percentage over small and large levels, and one whole headless frame
// of the house level with the runner's services.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/duck_collection.h"
#include "core/save_store.h"
#include "game/runner.h"
#include "game/runner_services.h"
#include "platform/engine/engine.h"
#include "platform/prefs/preference_store.h"
#include "platform/scene/scene_loader.h"

namespace {

// `count` ducks with a registry, every other duck collected.
struct DuckField {
  platform::Engine engine;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  S_DucksCounter* counter = nullptr;

  explicit DuckField(int count) {
    SaveStore::SetStore(store.get());
    engine.CreateScene("Bench");
    engine.BeginBatch();
    for (int i = 0; i < count; ++i) {
      platform::Object& object = engine.CreateObject("Duck_" + std::to_string(i));
      auto& id = object.AddComponent<S_ID>();
      id.uniqueID = "Duck_Room_" + std::to_string(i);
      auto& duck = object.AddComponent<S_Duck>();
      duck.duckID = &id;
      duck.duckColor = static_cast<S_Duck::DuckColor>(i % S_Duck::kColorCount);
    }
    counter = &engine.CreateObject("DucksCounter").AddComponent<S_DucksCounter>();
    engine.EndBatch();
    for (std::size_t i = 0; i < counter->allDucks.size(); i += 2) {
      counter->collectedDucks.emplace(counter->allDucks[i]->ID(), true);
    }
  }
  ~DuckField() { SaveStore::SetStore(nullptr); }
};

void BM_GetCollectionPercentage(benchmark::State& state) {
  DuckField field(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(field.counter->GetCollectionPercentage());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetCollectionPercentage)->Arg(100)->Arg(10000)->Complexity(benchmark::oN);

// The house level as `duckhouse play` runs it: the store in memory, the scene loader over the
// real data, every runner service (input, screen, physics, achievements), the start-up hooks.
struct HouseRun {
  duckhouse::PlayOptions options;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  platform::SceneLoader loader{options.data};
  std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
  std::vector<std::unique_ptr<duckhouse::RunnerService>> services;
  bool loaded = false;

  HouseRun() {
    SaveStore::SetStore(store.get());
    engine->SetService<platform::PreferenceStore>(store.get());
    engine->SetSceneSource(&loader);
    duckhouse::RunSetup setup{*engine, options, *store};
    for (const duckhouse::RunnerServiceFactory* factory : duckhouse::RunnerServices::All()) {
      if (!factory->create) continue;
      if (auto service = factory->create(setup)) services.push_back(std::move(service));
    }
    engine->RunStartupHooks();
    loaded = engine->LoadSceneNow("Level_1_House");
    engine->Tick(options.frameTime);  // starts the level's components
  }
  ~HouseRun() {
    engine->Quit();
    while (!services.empty())
      services.pop_back();
    engine.reset();
    SaveStore::SetStore(nullptr);
  }
};

// With the engine's own fixed step (0.02 s against 1/60 s frames) five frames in six hold a
// physics step; with `stepEveryFrame` each one does.
void BM_HouseFrame(benchmark::State& state) {
  HouseRun run;
  if (!run.loaded) {
    state.SkipWithError("Level_1_House did not load");
    return;
  }
  if (state.range(0) != 0) run.engine->SetFixedDeltaTime(run.options.frameTime);
  for (auto _ : state)
    run.engine->Tick(run.options.frameTime);
}
BENCHMARK(BM_HouseFrame)->ArgName("stepEveryFrame")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
