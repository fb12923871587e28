// Member access through the type registry: what the loader and the translation engine pay
// per field.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/reflect/registration.h"

// A small component with a number, a float, a text and a list is registered by member name, then
// read and written through the resulting MemberInfo. Fixture creates one on an engine object and
// wraps it as an Instance, whose type gives the member look-up. The benchmarks differ in the
// member's kind and in whether the look-up is timed.
class BenchTarget : public platform::Component {
 public:
  int count = 0;
  float speed = 0;
  std::string label;
  std::vector<std::string> lines{"a", "b", "c", "d"};
};
DH_COMPONENT(BenchTarget, platform::Component, count, speed, label, lines)

namespace {

struct Fixture {
  platform::Engine engine;
  // Points at the component created through the engine, so it is valid just while that engine
  // lives.
  BenchTarget* target;
  platform::Instance self;
  Fixture() {
    engine.CreateScene("Bench");
    target = &engine.CreateObject("o").AddComponent<BenchTarget>();
    self = platform::Instance::Of(static_cast<platform::Trackable*>(target));
  }
};

void BM_SetIntField(benchmark::State& state) {
  Fixture f;
  // Found once outside the loop, so the timing covers Set alone.
  const platform::MemberInfo* m = f.self.type->FindMember("count");
  const platform::Value v(5);
  std::string why;
  for (auto _ : state)
    benchmark::DoNotOptimize(m->Set(f.self, v, why));
}
BENCHMARK(BM_SetIntField);

void BM_SetTextField(benchmark::State& state) {
  Fixture f;
  const platform::MemberInfo* m = f.self.type->FindMember("label");
  const platform::Value v("a label of moderate length");
  std::string why;
  for (auto _ : state)
    benchmark::DoNotOptimize(m->Set(f.self, v, why));
}
BENCHMARK(BM_SetTextField);

// Look-up by name included, as scene loading and token paths do.
void BM_FindAndSetFloatField(benchmark::State& state) {
  Fixture f;
  const platform::Value v(2.5);
  std::string why;
  for (auto _ : state) {
    const platform::MemberInfo* m = f.self.type->FindMember("speed");
    benchmark::DoNotOptimize(m->Set(f.self, v, why));
  }
}
BENCHMARK(BM_FindAndSetFloatField);

void BM_ReadListElementThroughView(benchmark::State& state) {
  Fixture f;
  const platform::MemberInfo* m = f.self.type->FindMember("lines");
  for (auto _ : state) {
    // The list value stays in a local because the view pointer is obtained from it.
    const platform::Value list = m->Get(f.self);
    const auto* view = list.AsView();
    benchmark::DoNotOptimize(view->type->Element(view->address, 2, f.self));
  }
}
BENCHMARK(BM_ReadListElementThroughView);

}  // namespace
