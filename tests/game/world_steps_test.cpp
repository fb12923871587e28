// The "aim" and "teleport" steps and the "player" and "particles" report sections, applied
// to scenes built in code.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "game/report.h"
#include "game/script.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/kits/particle_effect.h"
#include "platform/kits/walker_controller.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "tests/support/harness.h"

namespace {

using nlohmann::json;
using platform::Object;
using platform::Vec3;

// Members are built in order, so the engine in h exists before physics, which is constructed from
// it, and before target, which h makes. Destruction runs the other way, so the physics world goes
// before the engine it refers to.
struct WorldStepsTest : ::testing::Test {
  testing_support::EngineHarness h;
  platform::Screen screen;
  platform::PhysicsWorld physics{h.engine};
  Object& target = h.Make("Duck_Kitchen_01");

  WorldStepsTest() {
    h.engine.SetService<platform::Screen>(&screen);
    Object& floor = h.Make("floor");
    floor.SetPosition(Vec3(0, -0.5f, 0));
    // The box is 1 high and centred at y = -0.5, so its top lies at y = 0, the level the falling
    // player is measured against.
    floor.AddComponent<platform::BoxCollider>().size = Vec3(100, 1, 100);
    // The collider's centre is off the object's own position: the aim goes to the centre.
    target.SetPosition(Vec3(6, 0.4f, 9));
    // The sphere is centred at (6, 0.9, 9) with radius 0.2, so its lowest point is at y = 0.7. A
    // ray aimed at the object's own position, at y = 0.4, would pass below it.
    auto& sphere = target.AddComponent<platform::SphereCollider>();
    sphere.radius = 0.2f;
    sphere.center = Vec3(0, 0.5f, 0);
  }

  // The camera is a child set 0.6 above the player's origin at y = 1, so the view starts at a
  // height of 1.6 and moves with the player.
  platform::WalkerController& MakePlayer() {
    Object& player = h.Make("Player");
    player.SetPosition(Vec3(0, 1, 0));
    Object& eye = player.CreateChild("Main Camera");
    eye.SetLocalPosition(Vec3(0, 0.6f, 0));
    eye.SetTag("MainCamera");
    eye.AddComponent<platform::Camera>();
    return player.AddComponent<platform::WalkerController>();
  }

  // A step without an "aim" key is taken as a teleport. The step has to pass validation before it
  // is applied, and a failed ASSERT here leaves only this helper, so the calling test goes on.
  void Apply(const json& step) {
    const std::string kind = step.contains("aim") ? "aim" : "teleport";
    const duckhouse::ScriptStepHandler* handler = duckhouse::ScriptSteps::Find(kind);
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(handler->apply) << kind << " is not served";
    ASSERT_EQ(handler->validate(step, duckhouse::StepCheck{}), "");
    duckhouse::StepContext context{h.engine, 7, false, {}};
    handler->apply(step, context);
  }

  // What the centre of the screen shows.
  const Object* UnderAim() {
    // The scene needs a main camera by now, because the pointer is used without a check.
    platform::Camera* camera = platform::Camera::Main(h.engine);
    const platform::Ray ray =
        camera->ScreenPointToRay(platform::Vec2(screen.Width() / 2, screen.Height() / 2));
    auto hit = physics.Raycast(ray);
    return hit ? hit->object : nullptr;
  }

  // Each call gathers into a new builder, so nothing carries over from an earlier report. Going
  // through text and back compares what a reader of the written JSON would get.
  json Report() {
    duckhouse::ReportBuilder builder;
    builder.Gather(duckhouse::ReportPhase::Live,
                   duckhouse::ReportContext{h.engine, nullptr, 0, 0, {}});
    return json::parse(builder.Finish().dump());
  }
};

TEST_F(WorldStepsTest, AimTurnsThePlayerToTheColliderCentre) {
  MakePlayer();
  h.Frames(2);
  ASSERT_EQ(UnderAim(), nullptr);  // looking level along +Z: over the floor at nothing
  Apply(json{{"aim", "Duck_Kitchen_01"}});
  EXPECT_EQ(UnderAim(), &target);
  h.Frames(5);  // the player keeps looking there
  EXPECT_EQ(UnderAim(), &target);
}

TEST_F(WorldStepsTest, AimTurnsTheMainCameraWhenThereIsNoPlayer) {
  Object& eye = h.Make("camera");
  eye.SetPosition(Vec3(-3, 4, 2));
  eye.AddComponent<platform::Camera>();
  screen.SetSize(1081, 721);  // the centre pixel is then just off the middle
  Apply(json{{"aim", "Duck_Kitchen_01"}});
  EXPECT_EQ(UnderAim(), &target);
}

TEST_F(WorldStepsTest, AimAtAMissingObjectOrWithNothingToTurnLogsAnError) {
  // There is no player or camera either at this point, but the error expected is the one about the
  // name. The second step names an object that exists, which leaves the lack of anything to turn
  // as the reason.
  Apply(json{{"aim", "Duck_Nowhere"}});
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Error,
                             "script line 7: aim: no active object named \"Duck_Nowhere\""));
  Apply(json{{"aim", "Duck_Kitchen_01"}});
  EXPECT_TRUE(h.log.Contains(platform::LogLevel::Error,
                             "script line 7: aim: no player and no camera to turn"));
}

TEST_F(WorldStepsTest, TeleportMovesThePlayerAndTheReportShowsIt) {
  json report = Report();
  EXPECT_FALSE(report.contains("player"));  // no player, no section
  Apply(json{{"teleport", {1.0, 0.0, 2.5}}});
  EXPECT_TRUE(
      h.log.Contains(platform::LogLevel::Error, "script line 7: teleport: no player to move"));

  platform::WalkerController& walker = MakePlayer();
  h.Frames(1);
  Apply(json{{"teleport", {4.0, 3.0, -2.5}}});
  report = Report();
  // No frame has run since the teleport, so the player has not started to fall and the position
  // can be compared exactly. The three numbers also have exact float values.
  EXPECT_EQ(report["player"], (json{{"position", {4.0, 3.0, -2.5}}, {"grounded", false}}));
  h.Frames(90);  // falls to the floor
  report = Report();
  EXPECT_EQ(report["player"]["grounded"], true);
  // The player comes to rest with its origin about 1 above the floor's top at y = 0, having
  // dropped from y = 3. The fall is straight down, so x is still exactly 4.
  EXPECT_NEAR(report["player"]["position"][1].get<double>(), 1.0, 0.01);
  EXPECT_EQ(report["player"]["position"][0], 4.0);
  EXPECT_TRUE(walker.IsGrounded());
}

TEST_F(WorldStepsTest, TeleportShapesAreChecked) {
  const duckhouse::ScriptStepHandler* handler = duckhouse::ScriptSteps::Find("teleport");
  ASSERT_NE(handler, nullptr);
  // The position must be an array of three numbers: two entries, a text entry and a plain string
  // are refused. 1e31 is a number but is refused for its size. Only validate is called, so no
  // player is needed.
  const struct {
    json step;
    bool ok;
  } cases[] = {
      {json{{"teleport", {1, 2, 3}}}, true},    {json{{"teleport", {1, 2}}}, false},
      {json{{"teleport", {1, "2", 3}}}, false}, {json{{"teleport", {1, 2, 1e31}}}, false},
      {json{{"teleport", "Kitchen"}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(handler->validate(c.step, duckhouse::StepCheck{}).empty(), c.ok) << c.step.dump();
  }
}

TEST_F(WorldStepsTest, ParticlePlaysAreReported) {
  // The totals belong to the class and not to one effect, so they outlive a test. They are cleared
  // here for a known start and again at the end for whichever test runs next.
  platform::ParticleEffect::ResetTotals();
  // Before the first play the section holds the count alone, with no lastPosition.
  EXPECT_EQ(Report()["particles"], (json{{"played", 0}}));
  auto& fx = h.Make("BazookaHit").AddComponent<platform::ParticleEffect>();
  fx.GetObject().SetPosition(Vec3(1, 2, 3));
  // Playing the same effect twice counts as two plays, and the position reported is that of the
  // effect's object.
  fx.Play();
  fx.Play();
  EXPECT_EQ(Report()["particles"], (json{{"played", 2}, {"lastPosition", {1.0, 2.0, 3.0}}}));
  platform::ParticleEffect::ResetTotals();
}

}  // namespace
