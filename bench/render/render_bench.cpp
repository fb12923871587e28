// Drawing the house level off screen at 1280 × 720 on the software rasteriser: frames per
// second, draw calls and instances per frame, and C++ allocations per frame once the first
// frame has sized every buffer. The draw-list pass alone is measured beside it.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "bench/support/house_level.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/kits/walker_controller.h"
#include "platform/render/draw_list.h"
#include "platform/render/gpu_device.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/scene_renderer.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

duckhouse::PlayOptions ScreenOptions() {
  duckhouse::PlayOptions options;
  options.screenWidth = kWidth;
  options.screenHeight = kHeight;
  return options;
}

// The house level on a screen of the drawn size, the player turned to a duck so that it glows.
struct House {
  bench::HouseLevel level{ScreenOptions()};

  House() {
    if (!level.Loaded()) return;
    platform::Engine& engine = level.Engine();
    auto* walker = engine.FindComponent<platform::WalkerController>();
    const platform::Object* duck = engine.FindObject("Duck_Living_02");
    if (walker && duck) walker->LookAt(duck->Position());
    level.Tick();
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
  if (!house.level.Loaded()) {
    state.SkipWithError("Level_1_House did not load");
    return;
  }
  platform::GpuDevice gpu;
  platform::SceneRenderer renderer(house.level.Engine(), gpu);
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
  if (!house.level.Loaded()) {
    state.SkipWithError("Level_1_House did not load");
    return;
  }
  platform::DrawList list;
  std::vector<platform::Scene*> scenes;
  platform::CollectDrawList(house.level.Engine(), 0, list, scenes);
  const long before = bench::Allocations();
  for (auto _ : state)
    platform::CollectDrawList(house.level.Engine(), 0, list, scenes);
  state.counters["instances"] = static_cast<double>(list.InstanceCount());
  state.counters["allocsPerFrame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CollectHouseDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
