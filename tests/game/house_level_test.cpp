// The house level as shipped, loaded the way `duckhouse play` loads it: what the player sees
// from where the level puts them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "core/duck_collection.h"
#include "core/save_store.h"
#include "game/runner.h"
#include "game/runner_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/scene_loader.h"

namespace {

using platform::Vec3;

struct HouseLevel : ::testing::Test {
  duckhouse::PlayOptions options;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  std::unique_ptr<platform::SceneLoader> loader;
  std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
  std::vector<std::unique_ptr<duckhouse::RunnerService>> services;

  void SetUp() override {
    const char* data = std::getenv("DH_DATA_DIR");
    ASSERT_NE(data, nullptr);
    options.data = data;
    loader = std::make_unique<platform::SceneLoader>(options.data);
    SaveStore::SetStore(store.get());
    engine->SetService<platform::PreferenceStore>(store.get());
    engine->SetSceneSource(loader.get());
    duckhouse::RunSetup setup{*engine, options, *store};
    for (const duckhouse::RunnerServiceFactory* factory : duckhouse::RunnerServices::All()) {
      if (!factory->create) continue;
      if (auto service = factory->create(setup)) services.push_back(std::move(service));
    }
    engine->RunStartupHooks();
    ASSERT_TRUE(engine->LoadSceneNow("Level_1_House"));
    engine->Tick(options.frameTime);
  }
  void TearDown() override {
    engine->Quit();
    while (!services.empty())
      services.pop_back();
    engine.reset();
    SaveStore::SetStore(nullptr);
  }
};

// The spawn view: ducks whose centre lies on the screen and whose line from the eye meets
// nothing before the duck itself.
TEST_F(HouseLevel, DucksOfThreeColoursAreInPlainSightFromTheSpawn) {
  const platform::Camera* camera = platform::Camera::Main(*engine);
  auto* physics = engine->Service<platform::PhysicsWorld>();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(physics, nullptr);
  const Vec3 eye = camera->GetObject().Position();
  const platform::Screen& screen = platform::Screen::Of(*engine);

  std::set<S_Duck::DuckColor> colours;
  for (const S_Duck* duck : engine->FindComponents<S_Duck>()) {
    const platform::Object* model = duck->DuckModel.Get();
    const platform::Collider* collider = duck->_collider.Get();
    if (!model || !model->ActiveInHierarchy() || !collider || !collider->InWorld()) continue;
    const Vec3 centre = collider->GetBounds().Center();
    const Vec3 onScreen = camera->WorldToScreenPoint(centre);
    if (onScreen.z <= 0 || onScreen.x < 0 || onScreen.x >= static_cast<float>(screen.Width()) ||
        onScreen.y < 0 || onScreen.y >= static_cast<float>(screen.Height())) {
      continue;
    }
    const auto hit = physics->Raycast(platform::Ray{eye, glm::normalize(centre - eye)});
    if (hit && hit->collider == collider) colours.insert(duck->duckColor);
  }
  EXPECT_GE(colours.size(), 3u);
}

// The weapon in the player's hand leans forwards while the player walks forwards (the stick) and
// settles back when they stop; the H key hides it and shows it again.
TEST_F(HouseLevel, TheWeaponLeansWithTheWalkAndHTogglesIt) {
  auto* input = engine->Service<platform::InputSystem>();
  const platform::Object* camera = engine->FindObject("Main Camera");
  ASSERT_NE(input, nullptr);
  ASSERT_NE(camera, nullptr);
  platform::Object* weapon = camera->FindChild("Weapon");
  ASSERT_NE(weapon, nullptr);
  const auto angleTo = [&](const platform::Quat& q) {
    return glm::degrees(2.0f *
                        std::acos(std::min(1.0f, std::fabs(glm::dot(weapon->LocalRotation(), q)))));
  };
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i)
      engine->Tick(options.frameTime);
  };
  const platform::Quat forward = platform::QuatFromEuler(Vec3(3, 0, 0));
  input->QueueConnect(platform::DeviceKind::Gamepad, true);
  input->QueueValue("<Gamepad>/leftStick", platform::Vec2(0, 1));
  frames(120);
  // Angles are read from a float dot product: a tenth of a degree is its resolution here.
  EXPECT_LT(angleTo(forward), 0.2f);
  input->QueueValue("<Gamepad>/leftStick", platform::Vec2(0, 0));
  frames(120);
  EXPECT_LT(angleTo(platform::Quat(1, 0, 0, 0)), 0.2f);

  input->QueueValue("<Keyboard>/h", platform::Vec2(1, 0));
  frames(1);
  EXPECT_FALSE(weapon->ActiveSelf());
  input->QueueValue("<Keyboard>/h", platform::Vec2(0, 0));
  input->QueueValue("<Keyboard>/h", platform::Vec2(1, 0));
  frames(1);
  EXPECT_TRUE(weapon->ActiveSelf());
}

}  // namespace
