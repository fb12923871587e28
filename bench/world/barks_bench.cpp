// Speech bubbles: a frame in which many bubbles type their lines into rich-text labels, and
// the letter split of a long line with markup when a text is set.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/kits/text_animator.h"
#include "platform/ui/text.h"
#include "world/barks.h"

namespace {

std::string LongLine(int letters) {
  std::string line;
  for (int i = 0; i < letters; ++i) {
    if (i % 20 == 0) line += "<color=#FF8000>";
    line += (i % 7 == 0) ? "é" : "a";
    if (i % 20 == 19) line += "</color>";
  }
  return line;
}

// `count` bubbles start a line each; every frame each typewriter types about one letter.
void BM_TypingFrame(benchmark::State& state) {
  platform::Engine engine;
  engine.CreateScene("Bench");
  std::vector<S_BarkObject*> bubbles;
  for (int i = 0; i < state.range(0); ++i) {
    platform::Object& o = engine.CreateObject("Bubble" + std::to_string(i));
    o.AddComponent<platform::RichText>();
    auto& label = o.AddComponent<platform::TextAnimator>();
    auto& writer = o.AddComponent<platform::Typewriter>();
    writer.lettersPerSecond = 60;
    auto& bark = o.AddComponent<S_BarkObject>();
    bark.textLabel = &label;
    bark.writer = &writer;
    bubbles.push_back(&bark);
  }
  const std::string line = LongLine(120);
  engine.Tick(1.0 / 60);
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 120 == 0) {
      for (S_BarkObject* bubble : bubbles)
        bubble->Bark(line);
    }
    engine.Tick(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TypingFrame)->Arg(3)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_SetText(benchmark::State& state) {
  platform::Engine engine;
  engine.CreateScene("Bench");
  platform::Object& o = engine.CreateObject("Label");
  auto& label = o.AddComponent<platform::TextAnimator>();
  const std::string line = LongLine(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    label.SetText(line);
    benchmark::DoNotOptimize(label.LetterCount());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_SetText)->Arg(100)->Arg(2000);

}  // namespace
