// Frame-loop and timed-sequence costs. Heap allocations per frame are reported as the
// "allocs/frame" counter (counted by the benchmarks' replaced global operator new).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/alloc_counter.h"
#include "platform/engine/engine.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Empty : platform::Component {
  void Update() override {}
};

// The peer scene's component: its update adds one to its own counter.
struct Counting : platform::Component {
  long count = 0;
  void Update() override { ++count; }
};

struct Sleeper : platform::Component {
  platform::Sequence Sleep(double seconds) { co_await platform::WaitSeconds{seconds}; }
  platform::Sequence Loop() {
    for (;;)
      co_await platform::NextFrame{};
  }
};

void BM_EmptyFrame(benchmark::State& state) {
  platform::Engine engine;
  engine.CreateScene("Bench");
  for (auto _ : state)
    engine.Tick(kFrame);
}
BENCHMARK(BM_EmptyFrame);

// Per-component cost of an Update: frame time divided by the component count (items/s are
// component updates per second). A type's updates run in one loop with the call inlined, so
// an empty Update costs little more than stepping over its list entry.
template <class T>
void BM_FrameWithUpdates(benchmark::State& state) {
  platform::Engine engine;
  engine.CreateScene("Bench");
  const auto count = state.range(0);
  for (int64_t i = 0; i < count; ++i)
    engine.CreateObject("o").AddComponent<T>();
  engine.Tick(kFrame);
  for (auto _ : state)
    engine.Tick(kFrame);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithUpdates<Empty>)->Name("BM_FrameWithEmptyUpdates")->Arg(10000);
BENCHMARK(BM_FrameWithUpdates<Counting>)
    ->Name("BM_FrameWithCountingUpdates")
    ->Arg(1000)
    ->Arg(10000);

// Quitting with `range` updating components on as many objects: every one disabled,
// destroyed and dropped from the frame's lists. Should grow in proportion to the count.
void BM_QuitWithComponents(benchmark::State& state) {
  const auto count = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<platform::Engine>();
    engine->CreateScene("Bench");
    for (int64_t i = 0; i < count; ++i)
      engine->CreateObject("o").AddComponent<Counting>();
    engine->Tick(kFrame);
    state.ResumeTiming();
    engine->Quit();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_QuitWithComponents)->Arg(1000)->Arg(10000)->Arg(100000);

// Destroying `range` root objects with one updating component each in one frame.
void BM_DestroyObjectsWithComponents(benchmark::State& state) {
  const auto count = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<platform::Engine>();
    platform::Scene& scene = engine->CreateScene("Bench");
    for (int64_t i = 0; i < count; ++i)
      engine->CreateObject("o", &scene).AddComponent<Counting>();
    engine->Tick(kFrame);
    state.ResumeTiming();
    // Torn down and deleted at the end of the frame.
    for (const auto& root : scene.Roots())
      engine->Destroy(*root);
    engine->Tick(kFrame);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DestroyObjectsWithComponents)->Arg(1000)->Arg(10000)->Arg(100000);

// A frame in which none of `range` sleeping sequences is due; compare with BM_EmptyFrame.
void BM_FrameWithSleepingSequences(benchmark::State& state) {
  platform::Engine engine;
  engine.CreateScene("Bench");
  auto& s = engine.CreateObject("o").AddComponent<Sleeper>();
  for (int64_t i = 0; i < state.range(0); ++i)
    s.StartSequence(s.Sleep(1e9));
  engine.Tick(kFrame);
  const long before = bench::Allocations();
  for (auto _ : state)
    engine.Tick(kFrame);
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(bench::Allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameWithSleepingSequences)->Arg(0)->Arg(10000);

// One resumption: `range` sequences each resumed once per frame.
void BM_SequenceResumption(benchmark::State& state) {
  platform::Engine engine;
  engine.CreateScene("Bench");
  auto& s = engine.CreateObject("o").AddComponent<Sleeper>();
  for (int64_t i = 0; i < state.range(0); ++i)
    s.StartSequence(s.Loop());
  engine.Tick(kFrame);
  for (auto _ : state)
    engine.Tick(kFrame);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SequenceResumption)->Arg(10000);

}  // namespace
