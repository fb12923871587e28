// UI ray casts over the house level's gameplay canvas, as the pointer handling and the touch
// controls make them, and the UI subsystem's share of a frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/house_level.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_system.h"

namespace {

// The house level as `duckhouse play` runs it, the tabs panel opened or not.
struct House {
  bench::HouseLevel level;
  platform::EventSystem* events = nullptr;

  explicit House(bool tabsOpen) {
    if (!level.Loaded()) return;
    platform::Engine& engine = level.Engine();
    if (tabsOpen) {
      platform::Object* canvas = engine.FindObject("Canvas - Gameplay");
      if (platform::Object* tabs = canvas ? canvas->FindChild("Tabs") : nullptr) {
        tabs->SetActive(true);
      }
    }
    events = platform::EventSystem::Current(engine);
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
  auto* ui = house.level.Engine().Service<platform::UiSystem>();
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
    house.level.Tick();
}
BENCHMARK(BM_HouseFrameWithTabs)
    ->ArgName("tabsOpen")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
