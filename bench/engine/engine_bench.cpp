// Frame-loop and timed-sequence costs. Heap allocations per frame are reported as the
// "allocs/frame" counter (counted by the benchmarks' replaced global operator new).
#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "platform/engine/engine.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Empty : platform::Component {
  void Update() override {}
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

// Per-component cost of an empty Update: frame time divided by the component count.
void BM_FrameWithEmptyUpdates(benchmark::State& state) {
  platform::Engine engine;
  engine.CreateScene("Bench");
  const auto count = state.range(0);
  for (int64_t i = 0; i < count; ++i)
    engine.CreateObject("o").AddComponent<Empty>();
  engine.Tick(kFrame);
  for (auto _ : state)
    engine.Tick(kFrame);
  // items/s here are component updates per second.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithEmptyUpdates)->Arg(10000);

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
