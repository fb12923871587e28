#include "world/weapon_tilt.h"

#include <gtest/gtest.h>

#include <cmath>

#include "input/character_input.h"
#include "platform/engine/math.h"
#include "platform/input/input_system.h"
#include "tests/support/harness.h"
#include "world/object_toggle.h"

namespace {

using platform::Quat;
using platform::Vec2;
using platform::Vec3;

float AngleBetween(const Quat& a, const Quat& b) {
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(a, b)))));
}

// A weapon model under a tilt that reads a character input whose movement the test sets.
struct WeaponTiltTest : testing::Test {
  testing_support::EngineHarness h;
  platform::InputSystem input{&h.engine};
  CharacterKeyboardInput_InputSystem* chara = nullptr;
  platform::Object* weapon = nullptr;
  S_WeaponTilt* tilt = nullptr;

  void SetUp() override {
    platform::Object& player = h.Make("Player");
    chara = &player.AddComponent<CharacterKeyboardInput_InputSystem>();
    weapon = &player.CreateChild("Weapon");
    tilt = &player.AddComponent<S_WeaponTilt>();
    tilt->weaponTransform = weapon;
    tilt->InputSystem = chara;
  }
  void TearDown() override { h.engine.Quit(); }
};

TEST_F(WeaponTiltTest, MovementSetsTheTargetTilt) {
  const struct {
    Vec2 movement;
    Vec3 euler;
  } cases[] = {
      {{0, 1}, {3, 0, 0}},          // forward: about x
      {{1, 1}, {3, 3, 0}},          // forward and right
      {{-1, 0}, {0, -3, 0}},        // left
      {{0.000001f, 0}, {0, 0, 0}},  // below the threshold: no movement
  };
  for (const auto& c : cases) {
    chara->movementInput = c.movement;
    weapon->SetLocalRotation(Quat(1, 0, 0, 0));
    h.Frames(1, 0.2);  // 5 x 0.2 s: the whole way in one frame
    EXPECT_LT(AngleBetween(weapon->LocalRotation(), platform::QuatFromEuler(c.euler)), 1e-3f)
        << c.movement.x << "," << c.movement.y;
  }
}

TEST_F(WeaponTiltTest, StandingStillEasesBackByAShareOfTheRemainingAngle) {
  const Quat tilted = platform::QuatFromEuler(Vec3(3, 3, 0));
  const float start = AngleBetween(tilted, Quat(1, 0, 0, 0));
  chara->movementInput = Vec2(0);
  weapon->SetLocalRotation(tilted);
  h.Frames(1, 1.0 / 60.0);
  // 5 x 1/60 of the angle is closed: one twelfth.
  EXPECT_NEAR(AngleBetween(weapon->LocalRotation(), Quat(1, 0, 0, 0)), start * (11.0f / 12.0f),
              1e-3f);
  h.Frames(1, 0.5);  // a share above 1 is held to all of it
  EXPECT_LT(AngleBetween(weapon->LocalRotation(), Quat(1, 0, 0, 0)), 1e-3f);
}

TEST_F(WeaponTiltTest, MissingReferencesSkipTheStepWithOneWarning) {
  tilt->InputSystem = nullptr;
  weapon->SetLocalEuler(Vec3(3, 0, 0));
  h.Frames(3);
  EXPECT_LT(AngleBetween(weapon->LocalRotation(), platform::QuatFromEuler(Vec3(3, 0, 0))), 1e-4f);
  EXPECT_EQ(h.log.Count("S_WeaponTilt: InputSystem is not set"), 1);
}

TEST(ToggleObjectEnable, EachPressOfHSwitchesTheObjectStartingWithHide) {
  testing_support::EngineHarness h;
  platform::InputSystem input{&h.engine};
  platform::Object& target = h.Make("Overlay");
  target.SetActive(false);  // the first press hides, whatever the state was
  auto& toggle = h.Make("Debug").AddComponent<ToggleObjectEnable>();
  toggle._go = &target;
  const auto press = [&](const char* key) {
    input.QueueValue(std::string("<Keyboard>/") + key, Vec2(1, 0));
    h.Frames(1);
    input.QueueValue(std::string("<Keyboard>/") + key, Vec2(0, 0));
    h.Frames(1);
  };
  press("h");
  EXPECT_FALSE(toggle._enabled);
  EXPECT_FALSE(target.ActiveSelf());
  press("h");
  EXPECT_TRUE(target.ActiveSelf());
  press("g");
  h.Frames(5);  // holding or other keys change nothing
  EXPECT_TRUE(target.ActiveSelf());
  press("h");
  EXPECT_FALSE(target.ActiveSelf());
}

}  // namespace
