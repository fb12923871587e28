// The duck registry's percentage over small and large levels, one whole headless frame of
// the house level with the runner's services (also with and without the level's displays at
// work, and the steady frame with everything on, counting its allocations), and the level's
// per-frame aim ray beside a bare Bullet ray test on the same
// colliders.

#include <btBulletCollisionCommon.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "bench/support/house_level.h"
#include "core/duck_collection.h"
#include "core/player_info.h"
#include "core/save_store.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/input/input_system.h"
#include "platform/kits/text_animator.h"
#include "platform/kits/walker_controller.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/reflect/type_info.h"
#include "platform/render/camera.h"
#include "world/barks.h"
#include "world/interaction.h"

namespace {

// `count` ducks with a registry, every other duck collected.
struct DuckField {
  platform::Engine engine;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  S_DucksCounter* counter = nullptr;

  explicit DuckField(int count) {
    SaveStore::SetStore(store.get());
    engine.CreateScene("Bench");
    engine.BeginBatch();
    for (int i = 0; i < count; ++i) {
      platform::Object& object = engine.CreateObject("Duck_" + std::to_string(i));
      auto& id = object.AddComponent<S_ID>();
      id.uniqueID = "Duck_Room_" + std::to_string(i);
      auto& duck = object.AddComponent<S_Duck>();
      duck.duckID = &id;
      duck.duckColor = static_cast<S_Duck::DuckColor>(i % S_Duck::kColorCount);
    }
    counter = &engine.CreateObject("DucksCounter").AddComponent<S_DucksCounter>();
    engine.EndBatch();
    for (std::size_t i = 0; i < counter->allDucks.size(); i += 2) {
      counter->collectedDucks.emplace(counter->allDucks[i]->ID(), true);
    }
  }
  ~DuckField() { SaveStore::SetStore(nullptr); }
};

void BM_GetCollectionPercentage(benchmark::State& state) {
  DuckField field(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(field.counter->GetCollectionPercentage());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetCollectionPercentage)->Arg(100)->Arg(10000)->Complexity(benchmark::oN);

// With the engine's own fixed step (0.02 s against 1/60 s frames) five frames in six hold a
// physics step; with `stepEveryFrame` each one does.
void BM_HouseFrame(benchmark::State& state) {
  bench::HouseLevel run;
  if (!run.Loaded()) {
    state.SkipWithError("Level_1_House did not load");
    return;
  }
  if (state.range(0) != 0) run.Engine().SetFixedDeltaTime(run.Options().frameTime);
  for (auto _ : state)
    run.Tick();
}
BENCHMARK(BM_HouseFrame)->ArgName("stepEveryFrame")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The house with the player turned to a duck of the first room, as a player aiming at it.
struct AimedHouse {
  bench::HouseLevel level;
  S_Interact* interact = nullptr;
  platform::Camera* camera = nullptr;
  platform::PhysicsWorld* physics = nullptr;

  explicit AimedHouse(duckhouse::PlayOptions options = {}) : level(std::move(options)) {
    if (!level.Loaded()) return;
    platform::Engine& engine = level.Engine();
    interact = engine.FindComponent<S_Interact>();
    physics = engine.Service<platform::PhysicsWorld>();
    auto* walker = engine.FindComponent<platform::WalkerController>();
    const platform::Object* duck = engine.FindObject("Duck_Living_01");
    if (!interact || !physics || !walker || !duck) return;
    walker->LookAt(duck->Position());
    level.Tick();
    camera = interact->mainCamera.Get();
  }

  [[nodiscard]] platform::Ray AimRay() const {
    return camera->ScreenPointToRay(platform::Vec2(static_cast<float>(camera->PixelWidth() / 2),
                                                   static_cast<float>(camera->PixelHeight() / 2)));
  }
};

// A plain Bullet collision world holding the same shapes at the same places as the house's
// physics world (every box, sphere and capsule collider in it), to measure Bullet's own ray
// test on the level.
struct BareCopy {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  bool complete = true;  // false when the level holds a collider this copy cannot mirror

  explicit BareCopy(const platform::Engine& engine) {
    for (const platform::Collider* collider : engine.FindComponents<platform::Collider>()) {
      if (!collider->InWorld()) continue;
      const platform::Object& object = collider->GetObject();
      const platform::Vec3 s = glm::abs(object.LossyScale());
      std::unique_ptr<btCollisionShape> shape;
      switch (collider->GetKind()) {
        case platform::Collider::Kind::Box: {
          const platform::Vec3 half =
              glm::abs(static_cast<const platform::BoxCollider*>(collider)->size) * s * 0.5f;
          shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
          break;
        }
        case platform::Collider::Kind::Sphere:
          shape = std::make_unique<btSphereShape>(
              static_cast<const platform::SphereCollider*>(collider)->radius *
              std::max({s.x, s.y, s.z}));
          break;
        case platform::Collider::Kind::Capsule: {
          // The walker's upright capsule is the only one the level has.
          const auto* c = static_cast<const platform::CapsuleCollider*>(collider);
          const float r = c->radius * std::max(s.x, s.z);
          shape = std::make_unique<btCapsuleShape>(r, std::max(c->height * s.y - 2 * r, 0.0f));
          complete = complete && c->direction == 1;
          break;
        }
        case platform::Collider::Kind::Mesh:
          complete = false;
          continue;
      }
      const platform::Quat q = object.Rotation();
      const platform::Vec3 p = object.Position() + q * (collider->center * object.LossyScale());
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shape.get());
      o->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)));
      world.addCollisionObject(o.get());
      shapes.push_back(std::move(shape));
      objects.push_back(std::move(o));
    }
    world.updateAabbs();
  }
  ~BareCopy() {
    for (auto& o : objects)
      world.removeCollisionObject(o.get());
  }
};

// The aim step's ray cast as S_Interact makes it every frame: the camera's ray through the
// screen centre, unlimited, on the default layers.
void BM_HouseAimRay(benchmark::State& state) {
  AimedHouse house;
  if (!house.camera) {
    state.SkipWithError("the house has no aiming player");
    return;
  }
  const auto hit = house.physics->Raycast(house.AimRay());
  if (!hit || hit->object->Name() != "Duck_Living_01") {
    state.SkipWithError("the aim does not rest on Duck_Living_01");
    return;
  }
  for (auto _ : state) {
    auto aimHit = house.physics->Raycast(house.AimRay());
    benchmark::DoNotOptimize(aimHit);
  }
}
BENCHMARK(BM_HouseAimRay);

// The whole per-frame aim and highlight step of S_Interact, aim resting on the duck.
void BM_HouseAimStep(benchmark::State& state) {
  AimedHouse house;
  if (!house.camera) {
    state.SkipWithError("the house has no aiming player");
    return;
  }
  for (auto _ : state)
    house.interact->CheckForHighlightableObject();
}
BENCHMARK(BM_HouseAimStep);

// The fire ray: the same ray limited to 1000 units.
void BM_HouseFireRay(benchmark::State& state) {
  AimedHouse house;
  if (!house.camera) {
    state.SkipWithError("the house has no aiming player");
    return;
  }
  for (auto _ : state) {
    auto fireHit = house.physics->Raycast(house.AimRay(), S_Interact::kFireDistance);
    benchmark::DoNotOptimize(fireHit);
  }
}
BENCHMARK(BM_HouseFireRay);

// Where a ray leaves the box [lo, hi], as a distance from its origin (the origin inside).
float ExitDistance(const btVector3& origin, const btVector3& dir, const btVector3& lo,
                   const btVector3& hi) {
  float exit = 1e30f;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::fabs(dir[axis]) < 1e-12f) continue;
    const float t0 = (lo[axis] - origin[axis]) / dir[axis];
    const float t1 = (hi[axis] - origin[axis]) / dir[axis];
    exit = std::min(exit, std::max(t0, t1));
  }
  return exit;
}

// Bullet's own closest-hit ray test of the same ray on a copy of the house's colliders: the
// floor under the figures above. With `toWorldEdge` the segment ends just past the world's
// bounds, as the unlimited aim ray does; without, it is 1000 units long, as the fire ray.
void BM_HouseBareBulletRayTest(benchmark::State& state) {
  AimedHouse house;
  if (!house.camera) {
    state.SkipWithError("the house has no aiming player");
    return;
  }
  BareCopy bare(house.level.Engine());
  const platform::Ray ray = house.AimRay();
  const platform::Vec3 dir = glm::normalize(ray.direction);
  const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
  float length = S_Interact::kFireDistance;
  if (state.range(0) != 0) {
    btVector3 lo, hi;
    bare.broadphase.getBroadphaseAabb(lo, hi);
    length = ExitDistance(from, btVector3(dir.x, dir.y, dir.z), lo, hi) + 1.0f;
  }
  const platform::Vec3 end = ray.origin + dir * length;
  const btVector3 to(end.x, end.y, end.z);
  // Both worlds must see the same first hit, or the comparison says nothing.
  btCollisionWorld::ClosestRayResultCallback check(from, to);
  bare.world.rayTest(from, to, check);
  const auto ours = house.physics->Raycast(ray);
  if (!bare.complete || !check.hasHit() || !ours ||
      glm::distance(ours->point,
                    platform::Vec3(check.m_hitPointWorld.x(), check.m_hitPointWorld.y(),
                                   check.m_hitPointWorld.z())) > 1e-3f) {
    state.SkipWithError("the bare copy does not match the house's physics world");
    return;
  }
  for (auto _ : state) {
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    bare.world.rayTest(from, to, cb);
    benchmark::DoNotOptimize(cb.m_collisionObject);
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
  }
  state.counters["colliders"] = static_cast<double>(bare.objects.size());
  state.counters["length"] = length;
}
BENCHMARK(BM_HouseBareBulletRayTest)->ArgName("toWorldEdge")->Arg(1)->Arg(0);

// Every display component of the level (status panel, chronometer display, per-colour
// counters, total completion), for the modes of BM_HouseFrameDisplays: 0 their panels shown
// and the components removed, 1 shown and at work, 2 their objects hidden. Returns how many.
std::size_t ShowDisplays(platform::Engine& engine, int mode) {
  static const std::set<std::string, std::less<>> kDisplays = {
      "S_PlayerInfo", "S_ChronometerDisplayer", "S_DucksCounterDisplayerByType",
      "S_TotalCompletionDisplayer"};
  std::vector<platform::Component*> displays;
  for (const platform::Scene* scene : engine.LoadedScenes()) {
    std::vector<platform::Object*> stack;
    for (const auto& root : scene->Roots())
      stack.push_back(root.get());
    while (!stack.empty()) {
      platform::Object* object = stack.back();
      stack.pop_back();
      for (const auto& c : object->Components()) {
        const platform::TypeInfo* type = platform::TypeRegistry::TypeOf(*c);
        if (type && kDisplays.contains(type->Name())) displays.push_back(c.get());
      }
      for (const auto& child : object->Children())
        stack.push_back(child.get());
    }
  }
  for (platform::Component* display : displays) {
    platform::Object& object = display->GetObject();
    if (mode == 2) {
      object.SetActive(false);
      continue;
    }
    for (platform::Object* up = &object; up; up = up->Parent())
      up->SetActive(true);
    if (mode == 0) engine.Destroy(*display);
  }
  return displays.size();
}

// The house frame with every display of the level at work (status panel, chronometer
// display, per-colour counters and total completion) against the same frame without them.
//   displays:0  every display's panel shown (the tabs and the pause menu opened), the display
//               components themselves removed: the widgets stay, nothing writes to them;
//   displays:1  the same with every display component at work;
//   displays:2  every display's object hidden, for reference: what showing the panels costs
//               the UI's per-frame pointer pass besides the displays.
void BM_HouseFrameDisplays(benchmark::State& state) {
  bench::HouseLevel run;
  if (!run.Loaded()) {
    state.SkipWithError("Level_1_House did not load");
    return;
  }
  const std::size_t displays = ShowDisplays(run.Engine(), static_cast<int>(state.range(0)));
  run.Tick();
  for (auto _ : state)
    run.Tick();
  state.counters["displays"] = static_cast<double>(displays);
}
BENCHMARK(BM_HouseFrameDisplays)
    ->ArgName("displays")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

// The player of BM_LevelFrame walks forward and back by turns of a second, so that it stays
// in its room: on the gamepad's left stick, or with a finger held on the touch panel's
// movement stick and dragged up and down.
class Walk {
 public:
  static constexpr int kTurn = 60;  // frames

  Walk(platform::InputSystem& input, bool byTouch) : input_(input), byTouch_(byTouch) {
    if (byTouch_) {
      input_.QueueTouch(kFinger, platform::TouchPhase::Began, kStickCentre);
    } else {
      input_.QueueConnect(platform::DeviceKind::Gamepad, true);
    }
  }
  [[nodiscard]] bool Ready() const { return byTouch_ || input_.FindControl("<Gamepad>/leftStick"); }

  // Before the frame `frame` of the walk.
  void Step(long frame) {
    if (frame % kTurn != 0) return;
    const float way = frame / kTurn % 2 == 0 ? 1.0f : -1.0f;
    if (byTouch_) {
      input_.QueueTouch(kFinger, platform::TouchPhase::Moved,
                        kStickCentre + platform::Vec2(0, 150 * way));
    } else {
      input_.QueueValue(*input_.FindControl("<Gamepad>/leftStick"), platform::Vec2(0, way));
    }
  }

 private:
  static constexpr int kFinger = 0;
  static constexpr platform::Vec2 kStickCentre{250, 250};  // the movement stick's centre
  platform::InputSystem& input_;
  bool byTouch_;
};

// The dog's speech bubble kept showing a line: its feedback hides the bubble six seconds after
// a line starts, so the line is spoken again every five.
class DogSpeaking {
 public:
  static constexpr int kEvery = 300;  // frames

  explicit DogSpeaking(platform::Engine& engine) {
    if (auto* caller = engine.FindComponent<S_BarksCaller>()) {
      bubble_ = caller->barker.Get();
      if (!caller->dogoDialogues.empty()) line_ = caller->dogoDialogues.front();
    }
  }
  [[nodiscard]] bool Ready() const { return bubble_ && !line_.empty(); }
  [[nodiscard]] bool Due(long frame) const { return frame % kEvery == 0; }
  void Speak() { bubble_->Bark(line_); }
  // Whether the bubble shows its line now.
  [[nodiscard]] bool Showing() const {
    const platform::TextAnimator* label = bubble_->textLabel.Get();
    return label && label->GetObject().ActiveInHierarchy() && label->Text() == line_;
  }

 private:
  S_BarkUI* bubble_ = nullptr;
  std::string line_;
};

// The steady level frame with everything on, headless: the player walks (class Walk), aims at a
// duck of the first room, every display is at work, the touch panel polls the touch screen,
// the dog's bubble shows a line, and each frame holds one physics step.
//   touch:0  walking on the gamepad, no finger on the touch panel;
//   touch:1  as a phone plays (`--touch`): walking with a finger on the movement stick.
// "allocs/frame" is the heap allocations per frame once every buffer has grown (after two whole
// walking turns and a line spoken); the goal is none. Speaking a line starts the bubble's
// feedback sequence, which allocates: that is an event of the level, not part of its steady
// frame, so it happens outside the timed frames and its allocations are not counted.
void BM_LevelFrame(benchmark::State& state) {
  const bool byTouch = state.range(0) != 0;
  duckhouse::PlayOptions options;
  options.touch = byTouch;
  AimedHouse house(options);
  auto* input =
      house.level.Loaded() ? house.level.Engine().Service<platform::InputSystem>() : nullptr;
  if (!house.camera || !input) {
    state.SkipWithError("the house has no aiming player");
    return;
  }
  platform::Engine& engine = house.level.Engine();
  Walk walk(*input, byTouch);
  house.level.Tick();
  DogSpeaking dog(engine);
  if (!walk.Ready() || !dog.Ready()) {
    state.SkipWithError("the house has no way to walk or no dog's line to show");
    return;
  }
  ShowDisplays(engine, 1);
  // The pause menu, the chronometer display's panel, covers the movement stick: a finger on the
  // stick walks only while it is closed.
  platform::Object* pauseMenu = engine.FindObject("Pause Menu");
  if (byTouch && pauseMenu) pauseMenu->SetActive(false);
  engine.SetFixedDeltaTime(house.level.Options().frameTime);
  long frame = 0;
  long spoken = 0;  // allocations of the lines spoken
  auto tick = [&] {
    walk.Step(frame);
    ++frame;
    house.level.Tick();
  };
  auto speak = [&] {
    const long before = bench::Allocations();
    dog.Speak();
    spoken += bench::Allocations() - before;
  };
  speak();
  while (frame < 4 * Walk::kTurn)
    tick();
  const platform::Object& player = engine.FindComponent<platform::WalkerController>()->GetObject();
  const platform::Vec3 start = player.Position();
  bool showing = true;
  spoken = 0;
  const long before = bench::Allocations();
  for (auto _ : state) {
    if (dog.Due(frame)) {
      state.PauseTiming();
      showing = showing && dog.Showing();  // still up after its five seconds
      speak();
      state.ResumeTiming();
    }
    tick();
  }
  showing = showing && dog.Showing();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::Allocations() - before - spoken),
                         benchmark::Counter::kAvgIterations);
  // A walk that went nowhere would measure a standing player, a hidden bubble no bark.
  state.counters["walked"] = glm::distance(start, player.Position());
  if (!showing) state.SkipWithError("the dog's bubble stopped showing its line");
}
BENCHMARK(BM_LevelFrame)->ArgName("touch")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The level load in the game: from the menu into the house as the start button does it, up to
// the end of the level's first frame (its components started). Both scenes have been loaded
// once before, as on any visit after the first.
void BM_LevelLoadFromMenu(benchmark::State& state) {
  bench::HouseLevel run;
  if (!run.Loaded()) {
    state.SkipWithError("Level_1_House did not load");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const bool menu = run.Engine().LoadSceneNow("Menu");
    run.Tick();
    state.ResumeTiming();
    const bool level = run.Engine().LoadSceneNow("Level_1_House");
    run.Tick();
    if (!menu || !level) {
      state.SkipWithError("a scene did not load");
      break;
    }
  }
}
BENCHMARK(BM_LevelLoadFromMenu)->Unit(benchmark::kMillisecond);

// What the status panel does twice a second: read the local clock and write the clock and
// am/pm labels. Spread over the 30 frames of half a second at 60 frames per second.
void BM_StatusPanelClock(benchmark::State& state) {
  bench::HouseLevel run;
  S_PlayerInfo* info = run.Loaded() ? run.Engine().FindComponent<S_PlayerInfo>() : nullptr;
  if (!info) {
    state.SkipWithError("Level_1_House has no status panel");
    return;
  }
  for (auto _ : state)
    info->HandleClock();
}
BENCHMARK(BM_StatusPanelClock);

}  // namespace
