// Trigger entries, contact begins and simulated bodies.

#include <algorithm>

#include "tests/platform/physics/physics_test_support.h"

namespace physics_test {
namespace {

using platform::CapsuleCollider;
using platform::Rigidbody;
using platform::SphereCollider;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Scenes are built from boxes, capsules and bodies, then stepped, and the trigger and contact
// callbacks that arrive are checked. Recorders on different objects append to the one shared list,
// so its order is the order of delivery across objects. Listeners go on before the steps whose
// events they should catch, and the list is cleared between phases that are judged apart. The list
// is destroyed before the engine in the base class, so nothing may record during teardown.
struct NotificationsTest : PhysicsFixture {
  std::vector<std::string> lines;

  // Each call adds another Recorder, even on an object that has one. The list pointer is set here
  // because the callbacks dereference it unchecked.
  Recorder& Listen(Object& o) {
    auto& r = o.AddComponent<Recorder>();
    r.lines = &lines;
    return r;
  }
  // A trigger pad at the origin and a capsule moved by code, 5 units away.
  Object& Pad() {
    Object& pad = MakeBox("pad", Vec3(0), Vec3(2, 0.5f, 2));
    pad.GetComponent<BoxCollider>()->isTrigger = true;
    return pad;
  }
  Object& Walker(const Vec3& at) {
    Object& w = h.Make("walker");
    w.SetPosition(at);
    // There is no Rigidbody here, so this flag is what sets the capsule apart from a static
    // collider, which would not report against the pad.
    w.AddComponent<CapsuleCollider>().SetMovedByCode(true);
    return w;
  }
};

TEST_F(NotificationsTest, TriggerEntryReachesBothSidesOncePerEntry) {
  Object& pad = Pad();
  Object& walker = Walker(Vec3(5, 0, 0));
  Listen(pad);
  Listen(walker);
  Steps(2);
  EXPECT_THAT(lines, IsEmpty());

  walker.SetPosition(Vec3(0.5f, 0.5f, 0));
  Steps(1);
  EXPECT_THAT(lines, ElementsAre("pad trigger walker", "walker trigger pad"));
  lines.clear();
  walker.SetPosition(Vec3(-0.5f, 0.5f, 0));  // still inside
  Steps(5);
  EXPECT_THAT(lines, IsEmpty());

  // The step outside matters: with both moves before a single step, the overlap would not be seen
  // to end and no second entry would be due.
  walker.SetPosition(Vec3(5, 0, 0));
  Steps(1);
  walker.SetPosition(Vec3(0, 0.5f, 0));
  Steps(1);
  EXPECT_THAT(lines, ElementsAre("pad trigger walker", "walker trigger pad"));
}

TEST_F(NotificationsTest, StaticCollidersDoNotReportToEachOther) {
  Object& pad = Pad();
  // This box spans x from 0 to 1 and the pad from -1 to 1, so they do overlap; the silence comes
  // from both being static, not from distance.
  Object& box = MakeBox("static box", Vec3(0.5f, 0, 0));
  Listen(pad);
  Listen(box);
  Steps(3);
  EXPECT_THAT(lines, IsEmpty());
}

TEST_F(NotificationsTest, OnlyEnabledComponentsOfActiveObjectsHearIt) {
  Object& pad = Pad();
  Object& walker = Walker(Vec3(0, 0.5f, 0));
  Recorder& off = Listen(pad);
  Recorder& on = Listen(pad);
  off.SetEnabled(false);
  int count = 0;
  // Counts into a local variable instead of the shared list, which keeps the walker's side apart
  // from the two recorders on the pad.
  struct Counter : platform::Component {
    int* count = nullptr;
    void OnTriggerEnter(Collider&) override { ++*count; }
  };
  walker.AddComponent<Counter>().count = &count;
  Steps(1);
  EXPECT_THAT(lines, ElementsAre("pad trigger walker"));
  EXPECT_EQ(count, 1);
  (void)on;
}

TEST_F(NotificationsTest, DisablingAndEnablingInsideEntersAgain) {
  Object& pad = Pad();
  Object& walker = Walker(Vec3(0, 0.5f, 0));
  Listen(pad);
  Steps(1);
  // The walker never moves; the step with its collider off ends the overlap, so enabling it again
  // counts as a new entry.
  walker.GetComponent<CapsuleCollider>()->SetEnabled(false);
  Steps(1);
  walker.GetComponent<CapsuleCollider>()->SetEnabled(true);
  Steps(1);
  EXPECT_THAT(lines, ElementsAre("pad trigger walker", "pad trigger walker"));
}

// Handlers run after the step, so they may take colliders away, destroy objects or move
// things without upsetting the world.
TEST_F(NotificationsTest, HandlersMayChangeTheWorld) {
  struct Destroyer : platform::Component {
    void OnTriggerEnter(Collider& other) override {
      other.SetEnabled(false);
      GetEngine().Destroy(other.GetObject());
      GetObject().GetComponent<BoxCollider>()->size = Vec3(10);
    }
  };
  Object& pad = Pad();
  pad.AddComponent<Destroyer>();
  Listen(pad);  // after the destroyer: the other collider is gone by then
  Object& a = Walker(Vec3(0, 0.5f, 0));
  a.SetName("a");
  Object& b = Walker(Vec3(0.5f, 0.5f, 0));
  b.SetName("b");
  Steps(3);
  EXPECT_THAT(lines, IsEmpty());
  // Both walkers' colliders are gone and only the pad's, resized inside the handler, is left.
  EXPECT_EQ(physics.ColliderCount(), 1);
}

TEST_F(NotificationsTest, FallingBodyLandsWithOneContactOnEachSide) {
  // The top face lies at y = -0.5 + 0.5 = 0, so a ball of radius 0.5 rests with its centre at y =
  // 0.5.
  Object& ground = MakeBox("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  Object& ball = h.Make("ball");
  ball.SetPosition(Vec3(0, 2, 0));
  ball.AddComponent<Rigidbody>();
  ball.AddComponent<SphereCollider>().radius = 0.5f;
  Listen(ground);
  Listen(ball);
  Steps(150);  // 3 s: falls, bounces at most a little, comes to rest
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "ground contact ball");
  EXPECT_EQ(lines[1], "ball contact ground");
  EXPECT_NEAR(ball.Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(glm::length(ball.GetComponent<Rigidbody>()->Velocity()), 0.0f, 0.05f);
  // Resting contact is one contact, not one per step.
  EXPECT_LE(std::count(lines.begin(), lines.end(), "ball contact ground"), 2);
}

TEST_F(NotificationsTest, CollisionNamesTheOtherBodysObject) {
  struct Seen : platform::Component {
    platform::Collision last;
    int count = 0;
    void OnCollisionEnter(const platform::Collision& c) override {
      // Copied, so the details can be checked after the steps have finished.
      last = c;
      ++count;
    }
  };
  MakeBox("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  Seen& seen = h.Make("probe").AddComponent<Seen>();
  seen.GetObject().AddComponent<BoxCollider>().size = Vec3(20, 1, 20);
  seen.GetObject().SetPosition(Vec3(0, -0.5f, 30));  // away; only the ground is listened to
  Object& body = h.Make("body");
  body.SetPosition(Vec3(0, 1, 0));
  body.AddComponent<Rigidbody>();
  // The collider sits on a child of the object with the Rigidbody, so the reported object (the
  // body) and the reported collider (the part's) belong to different objects.
  Object& part = body.CreateChild("part");
  part.AddComponent<BoxCollider>();
  Seen& ground = h.engine.FindObject("ground")->AddComponent<Seen>();
  Steps(100);
  ASSERT_GE(ground.count, 1);
  EXPECT_EQ(ground.last.object, &body);
  EXPECT_EQ(ground.last.collider, part.GetComponent<Collider>());
  EXPECT_EQ(ground.last.rigidbody, body.GetComponent<Rigidbody>());
  EXPECT_LT(ground.last.normal.y, -0.9f);  // from the body above towards the ground
  EXPECT_EQ(seen.count, 0);
}

TEST_F(NotificationsTest, BodiesFollowGravityAndCodeMoves) {
  Object& ball = h.Make("ball");
  ball.SetPosition(Vec3(0, 10, 0));
  auto& rb = ball.AddComponent<Rigidbody>();
  ball.AddComponent<SphereCollider>();
  Steps(50);  // 1 s of free fall
  // The formula gives a drop of 4.905. Adding up 50 steps of 0.02 s with velocity updated first
  // gives about 5.00, which the tolerance allows for.
  EXPECT_NEAR(ball.Position().y, 10 - 0.5f * 9.81f, 0.3f);
  EXPECT_NEAR(rb.Velocity().y, -9.81f, 0.1f);

  ball.SetPosition(Vec3(3, 20, 0));  // code moves it: it jumps there, keeping its velocity
  Steps(1);
  EXPECT_NEAR(ball.Position().x, 3, 1e-4f);
  // Keeping about 9.9 units/s moves it 0.198 down in one step. Had the jump reset the velocity, it
  // would drop only about 0.004 and miss the tolerance.
  EXPECT_NEAR(ball.Position().y, 20 - 9.9f * 0.02f, 0.05f);

  rb.isKinematic = true;  // now code alone moves it
  Steps(10);
  const Vec3 held = ball.Position();
  Steps(10);
  EXPECT_EQ(ball.Position(), held);

  rb.isKinematic = false;
  rb.useGravity = false;
  // Replaces whatever velocity the body had, so with gravity off y must hold still while x gains 1
  // unit/s * 50 * 0.02 s = 1.
  rb.SetVelocity(Vec3(1, 0, 0));
  Steps(50);
  EXPECT_NEAR(ball.Position().x, held.x + 1, 0.05f);
  EXPECT_NEAR(ball.Position().y, held.y, 1e-3f);
}

TEST_F(NotificationsTest, RemovingARigidbodyMakesItsCollidersStatic) {
  Object& body = h.Make("body");
  body.SetPosition(Vec3(0, 0, 5));
  auto& rb = body.AddComponent<Rigidbody>();
  rb.useGravity = false;
  auto& box = body.CreateChild("part").AddComponent<BoxCollider>();
  const platform::Ray ray{Vec3(0), Vec3(0, 0, 1)};
  EXPECT_EQ(physics.Raycast(ray)->object, &body);
  // Disabled rather than removed: the box stays in the world and can still be hit, but the hit now
  // names its own object. No step runs between these changes and the ray casts, so the switch must
  // show at once in both directions.
  rb.SetEnabled(false);
  auto hit = physics.Raycast(ray);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, &box.GetObject());
  EXPECT_EQ(box.AttachedRigidbody(), nullptr);
  rb.SetEnabled(true);
  EXPECT_EQ(physics.Raycast(ray)->object, &body);
  EXPECT_EQ(box.AttachedRigidbody(), &rb);
}

}  // namespace
}  // namespace physics_test
