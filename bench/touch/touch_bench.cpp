// The touch panel's controls in the house level with five fingers down: one dragging on the
// movement stick, one on the look-and-fire stick, three moving over free screen. One
// iteration is one frame's share of the touch layer: the input update that applies the
// fingers and last frame's sends, then every touch control's per-frame step and send.
// Heap allocations per frame are reported as "allocs/frame" (counted by the replaced global
// operator new of every benchmark binary).

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/alloc_counter.h"
#include "bench/support/house_level.h"
#include "platform/engine/engine.h"
#include "platform/input/input_system.h"
#include "touch/ad_joystick.h"
#include "touch/touch_rotate.h"

namespace {

// The house level as `duckhouse play` runs it, with its touch panel placed.
struct TouchHouse {
  bench::HouseLevel level;
  platform::InputSystem* input = nullptr;
  std::vector<platform::Component*> controls;  // sticks, then drag-look
  int frame = 0;

  TouchHouse() {
    if (!level.Loaded()) return;
    platform::Engine& engine = level.Engine();
    input = engine.Service<platform::InputSystem>();
    for (AdJoystick* stick : engine.FindComponents<AdJoystick>())
      controls.push_back(stick);
    for (TouchRotate* rotate : engine.FindComponents<TouchRotate>())
      controls.push_back(rotate);
    // Five fingers down: movement stick, look stick, three on free screen.
    const platform::Vec2 down[] = {{250, 250}, {1670, 250}, {700, 600}, {960, 700}, {1200, 500}};
    for (int f = 0; f < 5; ++f)
      input->QueueTouch(f, platform::TouchPhase::Began, down[f]);
    level.Tick();
  }

  // Every finger moves a little, back and forth.
  void MoveFingers() {
    const float step = (++frame % 2 == 0) ? 4.0f : -4.0f;
    const platform::Vec2 at[] = {{250, 330}, {1700, 260}, {700, 600}, {960, 700}, {1200, 500}};
    for (int f = 0; f < 5; ++f)
      input->QueueTouch(f, platform::TouchPhase::Moved, at[f] + platform::Vec2(step, step));
  }
};

void BM_TouchPanelFrameFiveFingers(benchmark::State& state) {
  TouchHouse house;
  if (house.controls.size() != 3 || !house.input) {
    state.SkipWithError("the level's touch panel was not placed");
    return;
  }
  // Warm up: buffers reach their size.
  for (int i = 0; i < 10; ++i) {
    house.MoveFingers();
    house.input->InputUpdate();
    for (platform::Component* c : house.controls) {
      c->Update();
      c->LateUpdate();
    }
  }
  const long before = bench::Allocations();
  for (auto _ : state) {
    house.MoveFingers();
    house.input->InputUpdate();
    for (platform::Component* c : house.controls) {
      c->Update();
      c->LateUpdate();
    }
  }
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TouchPanelFrameFiveFingers)->Unit(benchmark::kMicrosecond);

// Whole frames of the level (UI pointers, physics and all) with the five fingers moving,
// against the same frames with no finger down: what the touches cost a frame in all.
void BM_HouseFrame(benchmark::State& state) {
  TouchHouse house;
  if (!house.input) {
    state.SkipWithError("Level_1_House did not load");
    return;
  }
  const bool fingers = state.range(0) != 0;
  if (!fingers) {
    for (int f = 0; f < 5; ++f)
      house.input->QueueTouch(f, platform::TouchPhase::Ended, platform::Vec2(0));
    house.level.Tick();
  }
  for (int i = 0; i < 10; ++i) {
    if (fingers) house.MoveFingers();
    house.level.Tick();
  }
  const long before = bench::Allocations();
  for (auto _ : state) {
    if (fingers) house.MoveFingers();
    house.level.Tick();
  }
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HouseFrame)->ArgName("fingers")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same input update without the controls, to tell their share apart.
void BM_InputUpdateFiveFingers(benchmark::State& state) {
  TouchHouse house;
  if (!house.input) {
    state.SkipWithError("Level_1_House did not load");
    return;
  }
  for (auto _ : state) {
    house.MoveFingers();
    house.input->InputUpdate();
  }
}
BENCHMARK(BM_InputUpdateFiveFingers)->Unit(benchmark::kMicrosecond);

}  // namespace
