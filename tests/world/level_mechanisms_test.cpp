/*
 * Checks hit points, trigger areas and trampolines, each in a fresh engine. The hit point and area
 * tests are driven by tables: they call the component's methods directly and compare a string that
 * records what was raised and in which order. The first two trampoline tests let a player fall
 * through simulated physics onto a pad and collect the launch speeds from the jump notification,
 * while the last calls the contact handler itself.
 */
#include "world/level_mechanisms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/kits/walker_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "tests/support/harness.h"

namespace {

using testing_support::EngineHarness;

// ---- S_HP ----

struct HitCase {
  const char* name;
  int hp;
  int hits;
  // Each hit is noted with the hit points the listener sees, which are those before the loss.
  // Starting from 3, the listeners see 3, 2 and 1, and death follows the hit that was noted as 1.
  const char* events;  // what the listeners saw, in order
  int finalHp;
};

// Death comes as soon as the hit leaves nothing above zero, and the count then rests at exactly 0,
// even from 0 or -4. Further hits on a dead target raise neither event. With INT_MIN a plain
// subtraction of one would overflow a signed int, so that row must also end at 0.
const HitCase kHitCases[] = {
    {"three hits kill at the third", 3, 3, "hit3 hit2 hit1 dead", 0},
    {"a fourth hit raises nothing", 3, 4, "hit3 hit2 hit1 dead", 0},
    {"one hit point", 1, 2, "hit1 dead", 0},
    {"no hit points at the start", 0, 2, "hit0 dead", 0},
    {"negative hit points", -4, 1, "hit-4 dead", 0},
    {"the lowest int does not overflow", INT_MIN, 1, "hit-2147483648 dead", 0},
};

TEST(HitPoints, RaiseOneHitPerHitAndDeathOnce) {
  for (const HitCase& c : kHitCases) {
    SCOPED_TRACE(c.name);
    EngineHarness h;
    auto& hp = h.Make("Target").AddComponent<S_HP>();
    hp.hp = c.hp;
    std::string events;
    auto note = [&](const std::string& what) { events += (events.empty() ? "" : " ") + what; };
    // The listener reads hp.hp while the event is being raised, so the text captures the order of
    // notification and loss, not just the final value.
    hp.OnHit.AddListener(&hp, [&] { note("hit" + std::to_string(hp.hp)); });
    hp.OnDead.AddListener(&hp, [&] { note("dead"); });
    for (int i = 0; i < c.hits; ++i)
      hp.Hit();
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(hp.hp, c.finalHp);
    EXPECT_TRUE(hp.dead);
  }
}

// ---- S_TriggerArea ----

enum class Touch { Solid, Trigger };

// One contact to play back: touch picks the handler that is called, and tagged picks the player's
// collider or the crate's.
struct Contact {
  Touch touch;
  bool tagged;
};

struct AreaCase {
  const char* name;
  CollisionType type;
  int countDown;
  bool onlyOnce;
  std::vector<Contact> contacts;
  const char* raised;  // per contact: 'x' raised OnTriggered, '.' did not
  // The count stops at 0 and does not go negative, however many contacts follow.
  int finalCountDown;
};

const Contact kTrig{Touch::Trigger, true};
const Contact kSolid{Touch::Solid, true};
const Contact kTrigOther{Touch::Trigger, false};
const Contact kSolidOther{Touch::Solid, false};

// A matching contact lowers the count while it is above zero and raises nothing, even when it
// reaches zero; the next one raises. With a count of 2 the contacts give 2 to 1, 1 to 0, then a
// raise, and onlyOnce silences the last two: "..x..". Contacts of the wrong kind or tag leave the
// count alone.
const AreaCase kAreaCases[] = {
    {"count down two, once",
     CollisionType::Trigger,
     2,
     true,
     {kTrig, kTrig, kTrig, kTrig, kTrig},
     "..x..",
     0},
    {"armed, every time", CollisionType::Trigger, 0, false, {kTrig, kTrig, kTrig}, "xxx", 0},
    {"solid area, every time", CollisionType::Collision, 0, false, {kSolid, kSolid}, "xx", 0},
    {"trigger area ignores solid contacts",
     CollisionType::Trigger,
     1,
     false,
     {kSolid, kSolid, kTrig, kTrig},
     "...x",
     0},
    {"solid area ignores trigger entries",
     CollisionType::Collision,
     1,
     false,
     {kTrig, kTrig, kSolid, kSolid},
     "...x",
     0},
    {"other tags do not count down",
     CollisionType::Trigger,
     1,
     true,
     {kTrigOther, kTrigOther, kTrig, kTrigOther, kTrig, kTrig},
     "....x.",
     0},
    {"other tags on solid contacts",
     CollisionType::Collision,
     0,
     false,
     {kSolidOther, kSolid, kSolidOther},
     ".x.",
     0},
};

TEST(TriggerArea, CountsDownThenRaises) {
  for (const AreaCase& c : kAreaCases) {
    SCOPED_TRACE(c.name);
    // No physics world is created, so the sole contacts are the handler calls made below, one per
    // table entry.
    EngineHarness h;
    auto& area = h.Make("Area").AddComponent<S_TriggerArea>();
    area.colliderTag = "Player";
    area.collisionType = c.type;
    area.CountDown = c.countDown;
    area.onlyonce = c.onlyOnce;
    int raises = 0;
    area.OnTriggered.AddListener(&area, [&] { ++raises; });

    platform::Object& player = h.Make("Player");
    player.SetTag("Player");
    auto& playerCollider = player.AddComponent<platform::CapsuleCollider>();
    platform::Object& other = h.Make("Crate");
    other.SetTag("Crate");
    auto& otherCollider = other.AddComponent<platform::BoxCollider>();

    std::string raised;
    for (const Contact& contact : c.contacts) {
      const int before = raises;
      // The cast gives both branches the common base type; a capsule and a box reference could not
      // otherwise be combined in one conditional expression.
      platform::Collider& collider =
          contact.tagged ? static_cast<platform::Collider&>(playerCollider) : otherCollider;
      if (contact.touch == Touch::Trigger) {
        area.OnTriggerEnter(collider);
      } else {
        platform::Collision collision;
        collision.collider = &collider;
        collision.object = &collider.GetObject();
        area.OnCollisionEnter(collision);
      }
      // Comparing with the count from before the call ties each raise to the contact that caused
      // it, which a total at the end could not do.
      raised += raises > before ? 'x' : '.';
    }
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(area.CountDown, c.finalCountDown);
  }
}

TEST(TriggerArea, SolidContactUsesTheOtherBodysObject) {
  // The tag that counts is the one of the body's object (the rigid body's), not the one of
  // the collider's own child object.
  EngineHarness h;
  // The collision type, count and once flag keep their defaults, with which a first solid contact
  // is expected to raise at once.
  auto& area = h.Make("Area").AddComponent<S_TriggerArea>();
  area.colliderTag = "Player";
  int raises = 0;
  area.OnTriggered.AddListener(&area, [&] { ++raises; });
  platform::Object& body = h.Make("Body");
  body.SetTag("Player");
  // The child is not given the Player tag, so reading the collider's own object would leave raises
  // at 0.
  platform::Object& part = body.CreateChild("Part");
  auto& collider = part.AddComponent<platform::BoxCollider>();
  platform::Collision collision;
  collision.collider = &collider;
  collision.object = &body;
  area.OnCollisionEnter(collision);
  EXPECT_EQ(raises, 1);
}

// ---- trampolines ----

// A player with a walker controller falling from 1.5 units onto a pad (a trigger volume);
// the pad is a trampoline or not.
struct PadDrop {
  // The physics world is built on this engine, so the engine must be declared first and destroyed
  // last.
  EngineHarness h;
  platform::PhysicsWorld physics{h.engine};
  platform::WalkerController* walker = nullptr;
  std::vector<float> launches;  // vertical speed at each jump notification

  // The floor's top is at y = 0: its centre is at -0.5 and it is one unit high. The pad fills y 0
  // to 0.2 above it, so the falling player enters the pad's volume before or as it reaches the
  // floor.
  explicit PadDrop(bool trampoline, float force = 10.0f) {
    platform::Object& floor = h.Make("Floor");
    floor.SetPosition(platform::Vec3(0, -0.5f, 0));
    floor.AddComponent<platform::BoxCollider>().size = platform::Vec3(20, 1, 20);
    platform::Object& pad = h.Make("Pad");
    pad.SetPosition(platform::Vec3(0, 0.1f, 0));
    auto& volume = pad.AddComponent<platform::BoxCollider>();
    volume.size = platform::Vec3(2, 0.2f, 2);
    volume.isTrigger = true;
    if (trampoline) pad.AddComponent<S_Trampoline>().Force = force;

    // Batching lets the controller reference be set before the player's components come to life.
    h.engine.BeginBatch();
    platform::Object& player = h.Make("Player");
    player.SetPosition(platform::Vec3(0, 1.5f, 0));
    walker = &player.AddComponent<platform::WalkerController>();
    player.AddComponent<S_InteractWithTrampoline>().controller = walker;
    h.engine.EndBatch();
    // The callback captures this and is registered under it, so a PadDrop has to stay at the
    // address where it was built. The speed is read during the notification, before later frames
    // of gravity can reduce it.
    walker->onJump.Add(
        this, [this](const platform::Vec3&) { launches.push_back(walker->VerticalSpeed()); });
  }
};

TEST(Trampoline, LandingOnThePadLaunchesThePlayerUpwards) {
  PadDrop drop(/*trampoline=*/true);
  // Starts above the drop height of 1.5, so the first frame replaces it.
  float lowest = 10;
  // Stops at the first launch, with 60 frames as the limit so that a missing launch fails the test
  // instead of hanging it.
  for (int i = 0; i < 60 && drop.launches.empty(); ++i) {
    drop.h.Frames(1);
    lowest = std::min(lowest, drop.walker->GetObject().Position().y);
  }
  // A fatal check, because the next line reads the first element.
  ASSERT_EQ(drop.launches.size(), 1u);
  // The launch speed equals Force itself; the speed of the fall is not added or subtracted.
  EXPECT_FLOAT_EQ(drop.launches[0], 10.0f);
  EXPECT_EQ(drop.h.log.Count("Trampoline Detected"), 1);
  EXPECT_FALSE(drop.walker->IsGrounded());
  drop.h.Frames(10);
  EXPECT_GT(drop.walker->GetObject().Position().y, lowest + 0.5f);
}

TEST(Trampoline, PlainTriggerVolumeDoesNotLaunch) {
  PadDrop drop(/*trampoline=*/false);
  // Sixty frames give the player time to fall and settle, so IsGrounded describes a finished
  // landing.
  drop.h.Frames(60);
  EXPECT_TRUE(drop.launches.empty());
  EXPECT_EQ(drop.h.log.Count("Trampoline Detected"), 0);
  EXPECT_TRUE(drop.walker->IsGrounded());
}

TEST(Trampoline, MissingControllerIsSkipped) {
  EngineHarness h;
  platform::Object& pad = h.Make("Pad");
  pad.AddComponent<S_Trampoline>();
  auto& volume = pad.AddComponent<platform::BoxCollider>();
  auto& feet = h.Make("Player").AddComponent<S_InteractWithTrampoline>();
  // The controller was not assigned. The pad is still recognised and logged, and the launch is
  // left out without dereferencing null.
  feet.OnTriggerEnter(volume);
  EXPECT_EQ(h.log.Count("Trampoline Detected"), 1);
}

}  // namespace
