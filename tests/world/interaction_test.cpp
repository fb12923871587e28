/*
 * Fires shots and steps frames against box targets, then reads the outcome from play counts,
 * highlight flags and the log. The camera keeps facing +Z and is moved sideways, so a target is
 * hit when the camera's x lies within its box. Each frame the component under test stores an aim
 * ray. A shot casts a fresh ray for its hit, while the shot feedback reads the stored one, so
 * tests run a frame through AimFrom before Fire. The bazooka tests must write the stored cheat
 * flag before the player is created, because it is read at that moment and not again.
 */
#include "world/interaction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/duck_collection.h"
#include "core/save_keys.h"
#include "core/save_store.h"
#include "input/character_input.h"
#include "platform/kits/feedback_player.h"
#include "platform/kits/highlight_effect.h"
#include "platform/kits/particle_effect.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "tests/support/harness.h"

namespace {

using platform::Vec3;
using testing_support::EngineHarness;

// A camera at the origin looking along +Z, a player with character input and S_Interact,
// and targets placed in front of it. The aim is moved by moving the camera sideways.
struct Range : ::testing::Test {
  // The engine is declared before the physics world built on it. Members are destroyed in reverse
  // order, so the world goes while its engine still exists.
  EngineHarness h;
  std::unique_ptr<platform::PreferenceStore> store = platform::PreferenceStore::OpenInMemory();
  platform::Screen screen;
  platform::PhysicsWorld physics{h.engine};
  platform::Object* cameraObject = nullptr;
  CharacterKeyboardInput_InputSystem* input = nullptr;
  S_Interact* interact = nullptr;
  platform::FeedbackPlayer* onFire = nullptr;
  platform::FeedbackPlayer* onBazooka = nullptr;
  platform::ParticleEffect* hitEffect = nullptr;

  Range() {
    // The fixture keeps ownership of the store; SaveStore and the engine service get a raw pointer
    // to it.
    SaveStore::SetStore(store.get());
    h.engine.SetService<platform::PreferenceStore>(store.get());
    h.engine.SetService<platform::Screen>(&screen);
  }
  // This body runs before the members are destroyed, so the static SaveStore pointer is cleared
  // while the store is still alive and does not leak into the next test.
  ~Range() override { SaveStore::SetStore(nullptr); }

  // Builds the camera, player and feedback objects in one batch. charaInput and AllowBazookaMode
  // are assigned after AddComponent, yet the component uses them as it comes to life, so the
  // assignments must stay ahead of EndBatch. Outside a batch it could start with a null input and
  // the default mode.
  void MakePlayer(bool allowBazooka = false) {
    h.engine.BeginBatch();
    cameraObject = &h.Make("Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<platform::Camera>();
    platform::Object& player = h.Make("Player");
    input = &player.AddComponent<CharacterKeyboardInput_InputSystem>();
    onFire = &h.Make("FB_OnFire").AddComponent<platform::FeedbackPlayer>();
    onBazooka = &h.Make("FB_OnBazookaFire").AddComponent<platform::FeedbackPlayer>();
    hitEffect = &h.Make("BazookaHitEffect").AddComponent<platform::ParticleEffect>();
    interact = &player.AddComponent<S_Interact>();
    interact->charaInput = input;
    interact->FB_OnFire = onFire;
    interact->FB_OnBazookaFire = onBazooka;
    interact->BazookaHitEffect = hitEffect;
    interact->AllowBazookaMode = allowBazooka;
    h.engine.EndBatch();
  }

  void AimFrom(float x, float y = 0) {
    cameraObject->SetPosition(Vec3(x, y, 0));
    h.Frames(1);  // the per-frame highlight step stores the aim ray
  }
  // Invokes the event directly, so listeners run inside this call and no frame passes. The stored
  // aim ray is still the one from the last frame.
  void Fire() { input->fireInput.Invoke(); }

  // A 1x1x1 box at `position`, optionally tagged, with a reaction and a highlight.
  struct Target {
    platform::Object* object;
    S_Interactible* interactible;
    platform::FeedbackPlayer* feedback;
    platform::HighlightEffect* highlight;
  };
  // With interactible set to false, both interactible and feedback stay null in the result; with
  // highlight set to false, so does highlight.
  Target AddTarget(const std::string& name, const Vec3& position, const std::string& tag,
                   bool interactible = true, bool highlight = true) {
    platform::Object& object = h.Make(name);
    object.SetTag(tag);
    object.SetPosition(position);
    object.AddComponent<platform::BoxCollider>();
    Target t{&object, nullptr, nullptr, nullptr};
    if (interactible) {
      t.interactible = &object.AddComponent<S_Interactible>();
      t.feedback = &object.AddComponent<platform::FeedbackPlayer>();
      t.interactible->FB_OnInteracted = t.feedback;
    }
    if (highlight) t.highlight = &object.AddComponent<platform::HighlightEffect>();
    return t;
  }
  // Needs a target made with interactible left true, since feedback is dereferenced unchecked.
  static int Plays(const Target& t) { return t.feedback->PlayCount(); }
};

// ---- the per-frame highlight ----

TEST_F(Range, HighlightFollowsTheAim) {
  MakePlayer();
  // The boxes are one unit wide: A covers x -0.5 to 0.5, B 0.5 to 1.5 and the wall -3.5 to -2.5.
  // Aims from 0, 1 and -3 therefore hit their centres, and 20 misses all three.
  Target a = AddTarget("A", Vec3(0, 0, 10), "Interactible");
  Target b = AddTarget("B", Vec3(1, 0, 10), "Interactible");
  AddTarget("Wall", Vec3(-3, 0, 10), "Untagged", false, false);

  AimFrom(0);
  EXPECT_TRUE(a.highlight->highlighted);
  EXPECT_EQ(interact->highlightTarget.Get(), a.highlight);

  AimFrom(20);  // the sky: the highlight stays
  EXPECT_TRUE(a.highlight->highlighted);

  AimFrom(1);  // straight from A to B
  EXPECT_FALSE(a.highlight->highlighted);
  EXPECT_TRUE(b.highlight->highlighted);
  EXPECT_EQ(interact->highlightTarget.Get(), b.highlight);

  AimFrom(-3);  // a wall switches it off
  EXPECT_FALSE(b.highlight->highlighted);
  EXPECT_FALSE(interact->highlightTarget);
}

// Moving onto a tagged target that has no HighlightEffect must still switch the previous highlight
// off and leave the stored target empty.
TEST_F(Range, InteractibleWithoutHighlightIsNeverHighlighted) {
  MakePlayer();
  Target a = AddTarget("A", Vec3(0, 0, 10), "Interactible");
  AddTarget("Plain", Vec3(3, 0, 10), "Interactible", true, false);
  AimFrom(0);
  AimFrom(3);
  EXPECT_FALSE(a.highlight->highlighted);
  EXPECT_FALSE(interact->highlightTarget);
  // The missing effect has to be handled quietly: an error logged at any point in the test fails
  // it.
  for (const auto& entry : h.log.Entries())
    EXPECT_NE(entry.level, platform::LogLevel::Error);
}

TEST_F(Range, AimColumnIsHalvedInIntegers) {
  // The odd width separates the two ways of halving: 1081 / 2 is 540 in integers and 540.5 in
  // floats. The height of 1080 halves to 540 either way, so the difference can show in x alone.
  screen.SetSize(1081, 1080);
  MakePlayer();
  h.Frames(1);
  const auto* camera = cameraObject->GetComponent<platform::Camera>();
  const platform::Ray expected = camera->ScreenPointToRay(platform::Vec2(540, 540));
  EXPECT_FLOAT_EQ(interact->ray.direction.x, expected.direction.x);
  EXPECT_FLOAT_EQ(interact->ray.direction.y, expected.direction.y);
  EXPECT_LT(interact->ray.direction.x, 0.0f);  // left of the true centre, 540.5
}

// ---- normal fire ----

TEST_F(Range, NormalShotInteractsWithWhatTheAimHits) {
  MakePlayer();
  // The near box's face is at z = 9.5, well within the fire range.
  Target near = AddTarget("Near", Vec3(0, 0, 10), "Interactible");
  // The ray starts on the near plane (z = 0.3); the face at z = 1000.4 is 1000.1 away.
  Target far = AddTarget("Far", Vec3(5, 0, 1000.9f), "Interactible");
  AimFrom(0);
  Fire();
  EXPECT_EQ(Plays(near), 1);
  EXPECT_EQ(onFire->PlayCount(), 1);

  AimFrom(5);  // beyond 1000 units: no interaction, the shot feedback still plays
  Fire();
  EXPECT_EQ(Plays(far), 0);
  EXPECT_EQ(onFire->PlayCount(), 2);

  // A hit, a target out of range and the empty sky each add one shot feedback, which is why the
  // count goes 1, 2, 3.
  AimFrom(30);  // into the sky
  Fire();
  EXPECT_EQ(onFire->PlayCount(), 3);
  // MakePlayer leaves bazooka mode disallowed by default, so its feedback must stay silent through
  // the three shots.
  EXPECT_EQ(onBazooka->PlayCount(), 0);
}

TEST_F(Range, ShotAtTheDogInteractsWithoutShotFeedback) {
  MakePlayer();
  // The dog's tag sits on its body's object; the collider and reaction on a child.
  platform::Object& dog = h.Make("Dog");
  dog.SetTag("Dogo");
  dog.SetPosition(Vec3(0, 0, 10));
  auto& body = dog.AddComponent<platform::Rigidbody>();
  // A kinematic body is not pulled down by gravity, so the dog is still in the aim after the frame
  // that AimFrom runs.
  body.isKinematic = true;
  platform::Object& part = dog.CreateChild("Body");
  part.AddComponent<platform::BoxCollider>();
  auto& reaction = part.AddComponent<S_Interactible>();
  auto& feedback = part.AddComponent<platform::FeedbackPlayer>();
  reaction.FB_OnInteracted = &feedback;

  AimFrom(0);
  Fire();
  EXPECT_EQ(feedback.PlayCount(), 1);
  EXPECT_EQ(onFire->PlayCount(), 0);
  // ShootFX uses the ray stored by the last frame, which still rests on the dog, so a direct call
  // also reports that no shot feedback was due.
  EXPECT_FALSE(interact->ShootFX());
}

TEST_F(Range, ShotFeedbackLooksAlongTheLatestFramesAimWithoutLimit) {
  MakePlayer();
  // At 1500 units the dog is past the 1000-unit fire range, so interaction and feedback give
  // different answers for the same aim.
  Target farDog = AddTarget("FarDog", Vec3(0, 0, 1500), "Dogo");
  Target side = AddTarget("Side", Vec3(5, 0, 10), "Interactible");

  AimFrom(0);  // the dog lies beyond the fire range, not beyond the feedback's ray
  Fire();
  EXPECT_EQ(Plays(farDog), 0);
  EXPECT_EQ(onFire->PlayCount(), 0);

  // Turned onto Side since the last frame: the shot takes a fresh ray, the feedback the
  // frame's stored one, which still rests on the dog.
  cameraObject->SetPosition(Vec3(5, 0, 0));
  Fire();
  EXPECT_EQ(Plays(side), 1);
  EXPECT_EQ(onFire->PlayCount(), 0);

  // The new frame moves the stored ray onto Side. Both rays now agree, so this shot brings the
  // interaction and also the first shot feedback.
  h.Frames(1);
  Fire();
  EXPECT_EQ(Plays(side), 2);
  EXPECT_EQ(onFire->PlayCount(), 1);
}

TEST_F(Range, OnlyOnceReactsOnceAndStopsGlowing) {
  MakePlayer();
  Target t = AddTarget("Once", Vec3(0, 0, 10), "Interactible");
  t.interactible->OnlyOnce = true;
  AimFrom(0);
  // The glow is checked before the first shot, so the later false values prove that the shot
  // switched it off.
  EXPECT_TRUE(t.highlight->IsGlowing());
  Fire();
  Fire();
  EXPECT_EQ(Plays(t), 1);
  EXPECT_TRUE(t.interactible->didOnce);
  EXPECT_FALSE(t.highlight->Enabled());
  EXPECT_FALSE(t.highlight->IsGlowing());
  // The second shot no longer triggers the target but is still a shot, so its feedback plays
  // again.
  EXPECT_EQ(onFire->PlayCount(), 2);
}

TEST_F(Range, FireIsHeardFromCreationToDestruction) {
  MakePlayer();
  // No frame has run yet: the listener is already in place when the creation batch ends.
  EXPECT_EQ(input->fireInput.Count(), 1);
  // Destroys the component alone. The player with its input and the separate FB_OnFire object
  // remain, so both can still be used below to show that firing reaches nobody.
  h.engine.Destroy(*interact);
  h.Frames(1);
  EXPECT_EQ(input->fireInput.Count(), 0);
  Fire();
  EXPECT_EQ(onFire->PlayCount(), 0);
}

// ---- bazooka ----

struct BazookaFlagCase {
  const char* name;
  // When false the key is not written at all, and value is ignored.
  bool stored;
  int value;
  bool allow;
  // True when the flag is stored, its value is not zero and allow is set. A stored 7 with allow
  // gives true; a stored 1 without allow gives false.
  bool expected;
};

const BazookaFlagCase kFlagCases[] = {
    {"stored true and allowed", true, 1, true, true},
    {"stored true, not allowed", true, 1, false, false},
    {"stored false", true, 0, true, false},
    {"any non-zero int is true", true, 7, true, true},
    {"absent", false, 0, true, false},
};

// A plain TEST that builds a new fixture for each row, because the flag is read when a player is
// created and one shared player could show just the first row.
TEST(BazookaFlag, ReadOnceWhenCreated) {
  for (const BazookaFlagCase& c : kFlagCases) {
    SCOPED_TRACE(c.name);
    // ::testing::Test is abstract until TestBody is defined, so an empty override lets the fixture
    // be created by hand. The framework does not call SetUp on such an object; Range does its
    // preparation in the constructor instead.
    struct Case : Range {
      void TestBody() override {}
    } range;
    const std::string key = save_keys::CheatActivatedKey(save_keys::kSteamCheatPrefix);
    // Must come before MakePlayer, which is when the flag is read.
    if (c.stored) range.store->SetInt(key, c.value);
    range.MakePlayer(c.allow);
    EXPECT_EQ(range.interact->BazookaMode, c.expected);
    EXPECT_EQ(range.interact->IsbazookaActivated(), c.expected);
    // Changing the flag later does not change this player.
    range.store->SetInt(key, c.expected ? 0 : 1);
    range.h.Frames(1);
    // In the absent row, for example, the store now holds 1 with the mode allowed, yet the player
    // must keep the false it was created with.
    EXPECT_EQ(range.interact->BazookaMode, c.expected);
  }
}

struct BazookaRange : Range {
  void SetUp() override {
    // The flag goes into the store first; after MakePlayer it would come too late to switch the
    // mode on.
    store->SetInt(save_keys::CheatActivatedKey(save_keys::kSteamCheatPrefix), 1);
    MakePlayer(/*allowBazooka=*/true);
    // A fatal failure in SetUp makes the framework skip the test body, so no bazooka test runs
    // with normal fire by mistake.
    ASSERT_TRUE(interact->BazookaMode);
  }
};

TEST_F(BazookaRange, ReachesEveryInteractibleWithinTwoUnits) {
  // The wall's face is at z = 9.5: the hit point is (0, 0, 9.5).
  AddTarget("Wall", Vec3(0, 0, 10), "Untagged", false, false);
  // Boxes of size 1 whose nearest face lies 1.9 and 2.1 units from the hit point.
  Target inside = AddTarget("Inside", Vec3(2.4f, 0, 9.5f), "Interactible");
  // The box covers x -3.1 to -2.1, just past the two-unit reach, while Inside begins at 1.9. The
  // aim at x = 0 passes between them and hits the wall.
  Target outside = AddTarget("Outside", Vec3(-2.6f, 0, 9.5f), "Interactible");
  AimFrom(0);
  Fire();
  EXPECT_EQ(Plays(inside), 1);
  EXPECT_EQ(Plays(outside), 0);
  EXPECT_EQ(hitEffect->PlayCount(), 1);
  EXPECT_EQ(onBazooka->PlayCount(), 1);
  // The effect object is moved to the hit point on the wall's face, not to the wall's centre at z
  // = 10.
  EXPECT_NEAR(hitEffect->GetObject().Position().z, 9.5f, 1e-3f);
  EXPECT_EQ(onFire->PlayCount(), 1);
}

TEST_F(BazookaRange, CollectsADuckNearTheHitPoint) {
  AddTarget("Floor", Vec3(0, 0, 10), "Untagged", false, false);
  h.engine.BeginBatch();
  // The references to the ID and collider are filled in after AddComponent, so makeDuck has to be
  // called within the batch.
  auto makeDuck = [&](const std::string& id, float x) -> S_Duck& {
    platform::Object& object = h.Make(id);
    object.SetPosition(Vec3(x, 0, 9.5f));
    auto& sid = object.AddComponent<S_ID>();
    sid.uniqueID = id;
    auto& sphere = object.AddComponent<platform::SphereCollider>();
    sphere.radius = 0.25f;
    auto& duck = object.AddComponent<S_Duck>();
    duck.duckID = &sid;
    duck._collider = &sphere;
    return duck;
  };
  S_Duck& near = makeDuck("Near", 1.9f + 0.25f);  // sphere surface 1.9 from the hit point
  S_Duck& far = makeDuck("Far", -(2.1f + 0.25f));
  h.Make("DucksCounter").AddComponent<S_DucksCounter>();
  h.engine.EndBatch();
  AimFrom(0);
  Fire();
  // makeDuck sets no tag, so the blast has to collect a duck without relying on the Interactible
  // tag.
  EXPECT_TRUE(near.IsCollected());
  EXPECT_FALSE(far.IsCollected());
}

TEST_F(BazookaRange, DogGetsNoImpactEffectButItsNeighboursReact) {
  Target dog = AddTarget("Dog", Vec3(0, 0, 10), "Dogo");
  // The box covers x 1 to 2, so its nearest face is one unit from the hit point (0, 0, 9.5).
  Target neighbour = AddTarget("Neighbour", Vec3(1.5f, 0, 9.5f), "Interactible");
  AimFrom(0);
  Fire();
  EXPECT_EQ(hitEffect->PlayCount(), 0);
  EXPECT_EQ(onBazooka->PlayCount(), 0);
  EXPECT_EQ(onFire->PlayCount(), 0);
  // The dog is hit by the aim and also lies in the blast, yet its reaction runs once: the direct
  // hit adds nothing to the blast.
  EXPECT_EQ(Plays(dog), 1);
  EXPECT_EQ(Plays(neighbour), 1);
}

TEST_F(BazookaRange, ObjectWithTwoCollidersInTheSphereReactsTwice) {
  Target t = AddTarget("Twin", Vec3(0, 0, 10), "Interactible");
  auto& second = t.object->AddComponent<platform::SphereCollider>();
  // The second collider is centred at (0, 1, 10), about 1.12 units from the hit point, so it
  // overlaps the two-unit sphere as the box does. Reactions are counted per collider and not per
  // object, which gives 2.
  second.center = Vec3(0, 1, 0);
  AimFrom(0);
  Fire();
  EXPECT_EQ(Plays(t), 2);
}

TEST_F(BazookaRange, ShotIntoTheSkyDoesNothingButTheShotFeedback) {
  Target t = AddTarget("Side", Vec3(0, 0, 10), "Interactible");
  // The ray passes ten units beside the box and hits nothing, so there is no hit point to centre a
  // blast on.
  AimFrom(10);
  Fire();
  EXPECT_EQ(Plays(t), 0);
  EXPECT_EQ(hitEffect->PlayCount(), 0);
  EXPECT_EQ(onFire->PlayCount(), 1);
}

TEST_F(BazookaRange, ImpactEffectNeedsBothTheParticleAndTheFeedback) {
  // Just one of the two references is removed. The remaining particle effect must then neither
  // play nor move, so its object stays at zero instead of (1, 2, 3).
  interact->FB_OnBazookaFire.Reset();
  interact->PlayBazookaHitEffect(Vec3(1, 2, 3));
  EXPECT_EQ(hitEffect->PlayCount(), 0);
  EXPECT_EQ(hitEffect->GetObject().Position(), Vec3(0));
}

}  // namespace
