// The per-frame aim ray: a bare Bullet ray test against 64 static boxes, and the same ray
// through PhysicsWorld (and through the camera, as the aim does) on the same layout.

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"

namespace {

using platform::Vec3;

// Both worlds hold the same 64 boxes and are shot at with a ray from the origin towards the same
// target box, so the timings can be compared. One world calls Bullet directly; the other goes
// through Engine, PhysicsWorld and, for the aim ray, Camera. Worlds are built before the timed
// loops, leaving just the queries measured.
constexpr int kBoxes = 64;
// An 8 x 8 wall of unit boxes in front of the origin, at staggered depths.
Vec3 BoxPosition(int i) {
  // Box 27 has column 3, row 3 and depth step 0, which puts it at (-1, -1, 10).
  return Vec3(static_cast<float>(i % 8) * 2.0f - 7.0f, static_cast<float>(i / 8) * 2.0f - 7.0f,
              10.0f + static_cast<float>(i % 3));
}
const Vec3 kTarget = BoxPosition(27);  // near the middle
constexpr float kLength = 1000.0f;

struct BareWorld {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  // The world keeps pointers to the members above, so they must be declared before it and outlive
  // it.
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  btBoxShape shape{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  BareWorld() {
    for (int i = 0; i < kBoxes; ++i) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(&shape);
      const Vec3 p = BoxPosition(i);
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      // Static boxes skip each other but still accept the ray, whose callback uses Bullet's
      // default filter group.
      world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      objects.push_back(std::move(o));
    }
    world.updateAabbs();
  }
  // The objects vector is declared last and so is destroyed first; without this loop the world
  // would be left holding pointers to freed objects.
  ~BareWorld() {
    for (auto& o : objects)
      world.removeCollisionObject(o.get());
  }
};

struct OurWorld {
  platform::Engine engine;
  std::unique_ptr<platform::PhysicsWorld> physics;
  platform::Camera* camera = nullptr;

  OurWorld() {
    engine.CreateScene("Bench");
    physics = std::make_unique<platform::PhysicsWorld>(engine);
    for (int i = 0; i < kBoxes; ++i) {
      platform::Object& o = engine.CreateObject("box");
      o.SetPosition(BoxPosition(i));
      o.AddComponent<platform::BoxCollider>();
    }
    platform::Object& eye = engine.CreateObject("camera");
    camera = &eye.AddComponent<platform::Camera>();
    const Vec3 d = glm::normalize(kTarget);
    // Turns the eye so its +z axis points at box 27, making the screen-centre ray match the direct
    // ones.
    eye.SetRotation(glm::quatLookAtLH(d, Vec3(0, 1, 0)));
    engine.Tick(1.0 / 60.0);
  }
  // The physics world was built on the engine, so it goes while the engine still exists.
  ~OurWorld() { physics.reset(); }
};

void BM_BareBulletRayTest(benchmark::State& state) {
  BareWorld bare;
  // Bullet takes two end points, so the direction is scaled to the full ray length.
  const Vec3 d = glm::normalize(kTarget) * kLength;
  const btVector3 from(0, 0, 0), to(d.x, d.y, d.z);
  for (auto _ : state) {
    // A fresh callback per ray is needed: it stores the closest hit fraction, and a reused one
    // would cut the next ray short.
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    bare.world.rayTest(from, to, cb);
    benchmark::DoNotOptimize(cb.m_collisionObject);
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
  }
}
BENCHMARK(BM_BareBulletRayTest);

void BM_RaycastLimited(benchmark::State& state) {
  OurWorld ours;
  const platform::Ray ray{Vec3(0), glm::normalize(kTarget)};
  for (auto _ : state) {
    auto hit = ours.physics->Raycast(ray, kLength);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_RaycastLimited);

void BM_RaycastUnlimited(benchmark::State& state) {
  OurWorld ours;
  const platform::Ray ray{Vec3(0), glm::normalize(kTarget)};
  for (auto _ : state) {
    auto hit = ours.physics->Raycast(ray);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_RaycastUnlimited);

// The aim step's ray: through the screen centre of the camera, unlimited.
void BM_AimRay(benchmark::State& state) {
  OurWorld ours;
  for (auto _ : state) {
    // (960, 540) is the centre of a 1920 x 1080 screen.
    const platform::Ray ray = ours.camera->ScreenPointToRay(platform::Vec2(960, 540));
    auto hit = ours.physics->Raycast(ray);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_AimRay);

}  // namespace
