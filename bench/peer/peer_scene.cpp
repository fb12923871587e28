// The workload measured on the peer engine, in ours: N components whose Update adds one to a
// counter, 64 unit static boxes on an 8 x 8 grid spaced 2 apart at z = -10, and R ray casts
// per physics step from (0, 0, 5), even rays at a box centre, odd ones 1 unit to the side
// (between two boxes). 120 warm-up frames, then 2,000 frames of 1/60 s with one physics step
// each. N and R come from the environment (default 0); the one line printed has the peer
// script's form:
//   RESULT N=1000 R=1 frame_us=<mean frame> ray_us_per_frame=<mean time in ray casts>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/physics/physics_world.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::Vec3;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWarmUpFrames = 120;
constexpr int kFrames = 2000;
constexpr int kGrid = 8;
constexpr float kRayLength = 1000.0f;
const Vec3 kRayOrigin(0, 0, 5);

struct Counter final : platform::Component {
  long count = 0;
  void Update() override { ++count; }
};

Vec3 BoxCentre(int i) {
  return Vec3(static_cast<float>(i % kGrid) * 2.0f - 7.0f,
              static_cast<float>(i / kGrid % kGrid) * 2.0f - 7.0f, -10.0f);
}

// Casts the step's rays and keeps the time they took.
struct RayCaster final : platform::Component {
  platform::PhysicsWorld* physics = nullptr;
  int rays = 0;
  long hits = 0;
  Clock::duration spent{};

  void FixedUpdate() override {
    if (rays == 0) return;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < rays; ++i) {
      Vec3 target = BoxCentre(i / 2);
      if (i % 2 == 1) target.x += 1.0f;
      const platform::Ray ray{kRayOrigin, glm::normalize(target - kRayOrigin)};
      if (physics->Raycast(ray, kRayLength)) ++hits;
    }
    spent += Clock::now() - start;
  }
};

int FromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : 0;
}

}  // namespace

int main() {
  const int n = FromEnvironment("N");
  const int r = FromEnvironment("R");

  platform::Engine engine;
  engine.CreateScene("Peer");
  engine.SetFixedDeltaTime(kFrame);
  auto physics = std::make_unique<platform::PhysicsWorld>(engine);
  for (int i = 0; i < kGrid * kGrid; ++i) {
    platform::Object& box = engine.CreateObject("Box");
    box.SetPosition(BoxCentre(i));
    box.AddComponent<platform::BoxCollider>();
  }
  for (int i = 0; i < n; ++i)
    engine.CreateObject("Counter").AddComponent<Counter>();
  auto& caster = engine.CreateObject("Rays").AddComponent<RayCaster>();
  caster.physics = physics.get();
  caster.rays = r;

  for (int i = 0; i < kWarmUpFrames; ++i)
    engine.Tick(kFrame);
  caster.spent = {};
  caster.hits = 0;
  const std::uint64_t stepsBefore = physics->StepCount();
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kFrames; ++i)
    engine.Tick(kFrame);
  const double total = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  const double rays = std::chrono::duration<double, std::micro>(caster.spent).count();

  if (physics->StepCount() - stepsBefore != kFrames) {
    std::fprintf(stderr, "peer_scene: %llu physics steps in %d frames\n",
                 static_cast<unsigned long long>(physics->StepCount() - stepsBefore), kFrames);
    return 1;
  }
  // Every even ray hits its box, every odd one passes between two.
  if (caster.hits != static_cast<long>(kFrames) * ((r + 1) / 2)) {
    std::fprintf(stderr, "peer_scene: %ld hits, expected %ld\n", caster.hits,
                 static_cast<long>(kFrames) * ((r + 1) / 2));
    return 1;
  }
  std::printf("RESULT N=%d R=%d frame_us=%.3f ray_us_per_frame=%.3f\n", n, r, total / kFrames,
              rays / kFrames);
  physics.reset();
  return 0;
}
