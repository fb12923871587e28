// UI ray casts over the house level's gameplay canvas, as the pointer handling and the touch
// controls make them, and the UI subsystem's share of a frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/save_store.h"
#include "game/runner.h"
#include "game/runner_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/prefs/preference_store.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_system.h"

namespace {

// The house level with every runner service, as `duckhouse play` runs it.
struct House {
  duckhouse::PlayOptions options;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  platform::SceneLoader loader{options.data};
  std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
  std::vector<std::unique_ptr<duckhouse::RunnerService>> services;
  platform::EventSystem* events = nullptr;

  explicit House(bool tabsOpen) {
    SaveStore::SetStore(store.get());
    engine->SetService<platform::PreferenceStore>(store.get());
    engine->SetSceneSource(&loader);
    duckhouse::RunSetup setup{*engine, options, *store};
    for (const duckhouse::RunnerServiceFactory* factory : duckhouse::RunnerServices::All()) {
      if (!factory->create) continue;
      if (auto service = factory->create(setup)) services.push_back(std::move(service));
    }
    engine->RunStartupHooks();
    if (!engine->LoadSceneNow("Level_1_House")) return;
    engine->Tick(options.frameTime);
    if (tabsOpen) {
      platform::Object* canvas = engine->FindObject("Canvas - Gameplay");
      if (platform::Object* tabs = canvas ? canvas->FindChild("Tabs") : nullptr) {
        tabs->SetActive(true);
      }
    }
    events = platform::EventSystem::Current(*engine);
  }
  ~House() {
    engine->Quit();
    while (!services.empty())
      services.pop_back();
    engine.reset();
    SaveStore::SetStore(nullptr);
  }
};

// Every hit under a point: the screen centre (nothing of the HUD there; the open tabs panel
// and its counters when open), and the status panel in the upper-left corner.
void BM_UiRaycastAll(benchmark::State& state) {
  House house(state.range(0) != 0);
  if (!house.events) {
    state.SkipWithError("the house has no event system");
    return;
  }
  const platform::Vec2 point =
      state.range(1) == 0 ? platform::Vec2(960, 540) : platform::Vec2(100, 1000);
  std::vector<platform::RaycastResult> hits;
  for (auto _ : state) {
    house.events->RaycastAll(point, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_UiRaycastAll)
    ->ArgNames({"tabsOpen", "atStatusPanel"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);

// The UI subsystem's part of one frame: the mouse's ray cast and event dispatch, navigation.
void BM_UiSubsystemUpdate(benchmark::State& state) {
  House house(false);
  auto* ui = house.engine->Service<platform::UiSystem>();
  if (!ui || !house.events) {
    state.SkipWithError("the house has no UI subsystem");
    return;
  }
  for (auto _ : state)
    ui->InputUpdate();
}
BENCHMARK(BM_UiSubsystemUpdate)->Unit(benchmark::kMicrosecond);

// A whole frame of the level with the tabs panel (the per-colour counters and the total
// completion) closed and open: the displays refresh only when enabled, so the difference is
// the UI's own per-frame work over more objects.
void BM_HouseFrameWithTabs(benchmark::State& state) {
  House house(state.range(0) != 0);
  if (!house.events) {
    state.SkipWithError("the house has no event system");
    return;
  }
  for (auto _ : state)
    house.engine->Tick(house.options.frameTime);
}
BENCHMARK(BM_HouseFrameWithTabs)
    ->ArgName("tabsOpen")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
