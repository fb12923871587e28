// Drawing the house level off screen at 1280 × 720 on the software rasteriser: frames per
// second, draw calls and instances per frame, and C++ allocations per frame once the first
// frame has sized every buffer. The draw-list pass alone is measured beside it.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "core/save_store.h"
#include "game/runner.h"
#include "game/runner_services.h"
#include "platform/engine/engine.h"
#include "platform/kits/walker_controller.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/draw_list.h"
#include "platform/render/gpu_device.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/scene_renderer.h"
#include "platform/scene/scene_loader.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// The house level with the runner's services, the player turned to a duck so that it glows.
struct House {
  duckhouse::PlayOptions options;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  platform::SceneLoader loader{options.data};
  std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
  std::vector<std::unique_ptr<duckhouse::RunnerService>> services;
  bool loaded = false;

  House() {
    options.screenWidth = kWidth;
    options.screenHeight = kHeight;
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
    engine->Tick(options.frameTime);
    auto* walker = engine->FindComponent<platform::WalkerController>();
    const platform::Object* duck = engine->FindObject("Duck_Living_02");
    if (walker && duck) walker->LookAt(duck->Position());
    engine->Tick(options.frameTime);
  }
  ~House() {
    engine->Quit();
    while (!services.empty())
      services.pop_back();
    engine.reset();
    SaveStore::SetStore(nullptr);
  }
};

void BM_DrawHouse(benchmark::State& state) {
  std::string why;
  auto context = platform::OffscreenContext::Create(why);
  if (!context) {
    state.SkipWithError(why.c_str());
    return;
  }
  House house;
  if (!house.loaded) {
    state.SkipWithError("Level_1_House did not load");
    return;
  }
  platform::GpuDevice gpu;
  platform::SceneRenderer renderer(*house.engine, gpu);
  renderer.Draw(kWidth, kHeight);  // the first frame sizes every buffer and bakes glyphs
  glFinish();
  const long before = bench::Allocations();
  for (auto _ : state) {
    renderer.Draw(kWidth, kHeight);
    glFinish();
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = renderer.Stats().drawCalls;
  state.counters["instances"] = static_cast<double>(renderer.Stats().instances);
  state.counters["allocsPerFrame"] = static_cast<double>(bench::Allocations() - before) / frames;
}
BENCHMARK(BM_DrawHouse)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scene read into the draw list, with no GL at all.
void BM_CollectHouseDrawList(benchmark::State& state) {
  House house;
  if (!house.loaded) {
    state.SkipWithError("Level_1_House did not load");
    return;
  }
  platform::DrawList list;
  std::vector<platform::Scene*> scenes;
  platform::CollectDrawList(*house.engine, 0, list, scenes);
  const long before = bench::Allocations();
  for (auto _ : state)
    platform::CollectDrawList(*house.engine, 0, list, scenes);
  state.counters["instances"] = static_cast<double>(list.InstanceCount());
  state.counters["allocsPerFrame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CollectHouseDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
