/*
 * Drives the walker through whole engine frames with physics, a floor and scripted input, then
 * measures where the player ends up. Each test spawns the walker, sets fields on the fake input
 * and look sources, steps time and compares position, grounding and jump notifications with values
 * worked out from speed and gravity. The walker takes its preferences from an engine service when
 * it starts, so anything it reads then has to be in place before it is spawned.
 */
#include "platform/kits/walker_controller.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "platform/engine/object.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/camera.h"
#include "tests/support/harness.h"

namespace {

using platform::Object;
using platform::Vec3;
using platform::WalkerController;

// Holds its values until a test changes them, so a jump left true is still asked for on the next
// frame.
struct FakeCharacterInput : platform::CharacterInputSource {
  float horizontal = 0, vertical = 0;
  bool jump = false;
  float GetHorizontalInput() const override { return horizontal; }
  float GetVerticalInput() const override { return vertical; }
  bool GetJumpInput() const override { return jump; }
};

struct FakeLook : platform::CameraInputSource {
  float horizontal = 0, vertical = 0;
  float GetHorizontalLook() const override { return horizontal; }
  float GetVerticalLook() const override { return vertical; }
};

// A floor, a player (capsule of height 2 standing on it, camera 0.8 above its centre) and
// the two input roles.
struct WalkerTest : ::testing::Test {
  // The order matters: the physics world is built on the harness engine, and the references below
  // point at objects made by that harness.
  testing_support::EngineHarness h;
  std::unique_ptr<platform::PreferenceStore> prefs = platform::PreferenceStore::OpenInMemory();
  platform::PhysicsWorld physics{h.engine};
  Object& player = h.Make("Player");
  Object& eye = player.CreateChild("Camera");
  FakeCharacterInput& input = h.Make("input").AddComponent<FakeCharacterInput>();
  FakeLook& look = h.Make("look").AddComponent<FakeLook>();
  WalkerController* walker = nullptr;
  std::vector<Vec3> jumps;

  WalkerTest() {
    h.engine.SetService<platform::PreferenceStore>(prefs.get());
    Object& floor = h.Make("floor");
    // A box one unit thick centred at -0.5 has its top at zero, so the player's centre stands at
    // 1. It starts at 1.01, slightly above the floor, and settles during the first frames.
    floor.SetPosition(Vec3(0, -0.5f, 0));
    floor.AddComponent<platform::BoxCollider>().size = Vec3(200, 1, 200);
    player.SetPosition(Vec3(0, 1.01f, 0));
    eye.SetLocalPosition(Vec3(0, 0.8f, 0));
    eye.AddComponent<platform::Camera>();
  }
  // Kept apart from the constructor so that a test can store preferences or move the camera before
  // the walker exists. The sources are attached before any frame has run.
  void Spawn() {
    walker = &player.AddComponent<WalkerController>();
    walker->characterInput = &input;
    walker->cameraInput = &look;
    walker->onJump.Add(this, [this](const Vec3& v) { jumps.push_back(v); });
  }
  // Turns seconds into frames at 60 a second, rounded to the nearest: 0.3 becomes 18.
  void Seconds(double s) { h.Frames(static_cast<int>(std::lround(s * 60))); }
};

TEST_F(WalkerTest, AddsItsCapsuleAndFindsItsCamera) {
  Spawn();
  ASSERT_NE(walker->Capsule(), nullptr);
  EXPECT_EQ(player.GetComponent<platform::CapsuleCollider>(), walker->Capsule());
  EXPECT_TRUE(walker->Capsule()->MovedByCode());
  // No camera was assigned; the walker found the one on its child object.
  EXPECT_EQ(walker->cameraTransform.Get(), &eye);
}

TEST_F(WalkerTest, StandsOnTheFloorWithoutInput) {
  walker = &player.AddComponent<WalkerController>();  // no input sources at all
  Seconds(1);
  EXPECT_TRUE(walker->IsGrounded());
  // The tolerance leaves room for the small gap kept between capsule and floor.
  EXPECT_NEAR(player.Position().y, 1.0f, 0.02f);
  EXPECT_NEAR(player.Position().x, 0, 1e-4f);
}

TEST(WalkerSpeed, DiscordFlagMultipliesTheSpeedAtStart) {
  struct Case {
    const char* name;
    void (*store)(platform::PreferenceStore&);
    float expected;  // distance walked in one second
  };
  const Case cases[] = {
      {"absent", [](platform::PreferenceStore&) {}, 5.0f},
      {"on", [](platform::PreferenceStore& p) { p.SetInt("DISCORD_Activated", 1); }, 7.5f},
      {"any int but 0", [](platform::PreferenceStore& p) { p.SetInt("DISCORD_Activated", 2); },
       7.5f},
      {"off", [](platform::PreferenceStore& p) { p.SetInt("DISCORD_Activated", 0); }, 5.0f},
      {"not an int", [](platform::PreferenceStore& p) { p.SetString("DISCORD_Activated", "1"); },
       5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh world and preference store, so the fixture is built by hand in the
    // loop. The empty TestBody is there only because the base class is abstract without it.
    struct Run : WalkerTest {
      void TestBody() override {}
    } t;
    // Must come before Spawn, because the flag is read once at the start. Any integer but zero
    // turns 5 into 5 * 1.5 = 7.5; a string "1" is not an integer and changes nothing.
    c.store(*t.prefs);
    t.Spawn();
    t.Seconds(0.5);  // settle on the floor
    // Distance is measured from here, so the settling time does not count.
    const float z0 = t.player.Position().z;
    t.input.vertical = 1;
    t.Seconds(1);
    EXPECT_NEAR(t.player.Position().z - z0, c.expected, 0.1f);
    EXPECT_TRUE(t.walker->IsGrounded());
  }
}

TEST_F(WalkerTest, LookTurnsTheBodyAndPitchesTheCamera) {
  Spawn();
  look.horizontal = 10;  // 2 degrees a frame at the default camera speed
  // 45 frames of 2 degrees make a quarter turn, which sends the forward input along +X instead of
  // +Z.
  h.Frames(45);
  look.horizontal = 0;
  EXPECT_NEAR(walker->Yaw(), 90, 1e-3f);
  input.vertical = 1;  // forward is now +X
  Seconds(1);
  EXPECT_NEAR(player.Position().x, 5, 0.1f);
  EXPECT_NEAR(player.Position().z, 0, 0.01f);

  look.vertical = 1000;  // far past the limit
  h.Frames(1);
  // Pitch is held within the limit on both sides, however large the input of a single frame.
  EXPECT_FLOAT_EQ(walker->Pitch(), walker->pitchLimit);
  EXPECT_LT(eye.Forward().y, -0.99f);  // positive pitch looks down
  look.vertical = -1000;
  h.Frames(1);
  EXPECT_FLOAT_EQ(walker->Pitch(), -walker->pitchLimit);
  EXPECT_GT(eye.Forward().y, 0.99f);
}

TEST_F(WalkerTest, JumpLeavesTheGroundOnceAndLands) {
  Spawn();
  Seconds(0.5);
  ASSERT_TRUE(walker->IsGrounded());
  input.jump = true;
  h.Frames(1);
  // Released after one frame; a held jump could start another on landing and spoil the count.
  input.jump = false;
  EXPECT_FALSE(walker->IsGrounded());
  ASSERT_EQ(jumps.size(), 1u);
  float top = 0;
  // Two seconds cover the whole flight: at 6 up and gravity 20 it lasts about 2 * 6 / 20 = 0.6 s.
  for (int i = 0; i < 120; ++i) {
    h.Frames(1);
    top = std::max(top, player.Position().y);
  }
  // v^2 / 2g = 36 / 40 above the standing height.
  EXPECT_NEAR(top - 1.0f, 0.9f, 0.1f);
  EXPECT_TRUE(walker->IsGrounded());
  EXPECT_EQ(jumps.size(), 1u);
}

TEST_F(WalkerTest, TrampolineStartLaunchesWithTheGivenSpeed) {
  Spawn();
  input.vertical = 1;
  Seconds(0.5);
  // Taken before the launch, because that is the velocity the notification has to report.
  const Vec3 walking = walker->LastVelocity();
  ASSERT_NEAR(walking.z, 5, 0.05f);
  walker->TrampolineStart(10);
  // Grounding and vertical speed change inside the call, before any frame runs.
  EXPECT_FALSE(walker->IsGrounded());
  EXPECT_FLOAT_EQ(walker->VerticalSpeed(), 10);
  ASSERT_EQ(jumps.size(), 1u);
  EXPECT_EQ(jumps[0], walking);  // the notification carries the last velocity
  input.vertical = 0;
  float top = 0;
  for (int i = 0; i < 120; ++i) {
    h.Frames(1);
    top = std::max(top, player.Position().y);
  }
  // The same formula as for a jump, with a start speed of 10: 100 / 40 = 2.5 above the standing
  // height.
  EXPECT_NEAR(top - 1.0f, 100.0f / 40.0f, 0.15f);
  EXPECT_TRUE(walker->IsGrounded());
}

// The pad is a trigger volume: walking onto it enters it through the walker's capsule.
TEST_F(WalkerTest, WalkingIntoATriggerPadReportsTheEntry) {
  // Launches whoever owns the entering collider, provided that object has a walker.
  struct Pad : platform::Component {
    int entries = 0;
    void OnTriggerEnter(platform::Collider& other) override {
      ++entries;
      if (auto* w = other.GetObject().GetComponent<WalkerController>()) w->TrampolineStart(10);
    }
  };
  Object& padObject = h.Make("pad");
  padObject.SetPosition(Vec3(0, 0.1f, 3));
  auto& box = padObject.AddComponent<platform::BoxCollider>();
  box.size = Vec3(2, 0.2f, 2);
  box.isTrigger = true;
  Pad& pad = padObject.AddComponent<Pad>();
  Spawn();
  input.vertical = 1;
  // At 5 a second the walker's centre is near z = 1.5 here, short of the pad's edge at 2. After
  // the next 0.3 s it is near 3 and on the pad.
  Seconds(0.3);
  EXPECT_EQ(pad.entries, 0);
  Seconds(0.3);
  input.vertical = 0;
  EXPECT_EQ(pad.entries, 1);
  // One entry gives one launch, even though the walker spends several frames over the pad.
  EXPECT_EQ(jumps.size(), 1u);
  Seconds(0.3);
  EXPECT_GT(player.Position().y, 2.0f);
}

TEST_F(WalkerTest, TeleportMovesThePlayerWhoThenFallsToTheFloor) {
  Spawn();
  Seconds(0.3);
  walker->Teleport(Vec3(10, 5, -4));
  // The move is exact and immediate, and grounding is cleared with it. The fall of 4 units at
  // gravity 20 takes about 0.63 s, well within the two seconds that follow.
  EXPECT_EQ(player.Position(), Vec3(10, 5, -4));
  EXPECT_FALSE(walker->IsGrounded());
  Seconds(2);
  EXPECT_TRUE(walker->IsGrounded());
  EXPECT_NEAR(player.Position().y, 1.0f, 0.02f);
  EXPECT_NEAR(player.Position().x, 10, 1e-3f);
}

TEST_F(WalkerTest, LookAtPutsThePointUnderTheScreenCentre) {
  // With this offset, turning the body also moves the camera, so aiming from the camera's old
  // position would miss near targets.
  eye.SetLocalPosition(Vec3(0.2f, 0.8f, 0.3f));  // off the turning axis
  Spawn();
  auto* camera = eye.GetComponent<platform::Camera>();
  for (const Vec3 target : {Vec3(4, 1, 9), Vec3(-6, 0.2f, -3), Vec3(0.5f, 3, 2)}) {
    walker->LookAt(target);
    // The ray is taken right after LookAt with no frame between, so the new angles must already
    // have reached the camera's transform.
    const platform::Ray ray = camera->ScreenPointToRay(platform::Vec2(960, 540));
    const Vec3 toTarget = target - ray.origin;
    // Removes the part of the vector that lies along the ray; the length of the rest is the
    // distance from the target to the ray.
    const Vec3 off = toTarget - ray.direction * glm::dot(toTarget, ray.direction);
    EXPECT_LT(glm::length(off), 0.02f) << target.x << "," << target.y << "," << target.z;
  }
}

}  // namespace
