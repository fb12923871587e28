// Capsule moves: blocking, sliding, landing, ledges, overlap recovery.

#include "tests/platform/physics/physics_test_support.h"

namespace physics_test {
namespace {

using platform::CapsuleCollider;
using platform::CharacterMove;
using platform::CharacterMoveOptions;

// The tests move the capsule directly and run no frames, so no gravity acts and each result comes
// from the requested motion alone.
struct CharacterMotionTest : PhysicsFixture {
  Object* character = nullptr;
  CapsuleCollider* capsule = nullptr;

  void SetUp() override {
    MakeBox("floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    character = &h.Make("character");
    // The extra 0.002 starts the capsule just clear of the floor instead of touching it.
    character->SetPosition(Vec3(0, 1.0f + 0.002f, 0));  // radius 0.5, height 2: feet at 0
    capsule = &character->AddComponent<CapsuleCollider>();
    capsule->SetMovedByCode(true);
  }
  CharacterMove Move(const Vec3& motion, CharacterMoveOptions options = {}) {
    return physics.MoveCharacter(*capsule, motion, options);
  }
};

TEST_F(CharacterMotionTest, FallsOntoTheFloorAndStandsOnIt) {
  character->SetPosition(Vec3(0, 3, 0));
  CharacterMove m = Move(Vec3(0, -1, 0));
  // From 3 down to 2 the feet are still at 1, so nothing is touched yet.
  EXPECT_FALSE(m.grounded);
  EXPECT_NEAR(character->Position().y, 2, 1e-3f);
  m = Move(Vec3(0, -5, 0));
  EXPECT_TRUE(m.grounded);
  EXPECT_NEAR(character->Position().y, 1, 0.01f);
  // Only 1 of the 5 units asked for was possible, and the result reports the distance really
  // moved.
  EXPECT_NEAR(m.displacement.y, -1, 0.01f);
  // Repeated small pushes, like those of gravity at rest, must neither sink the capsule nor lift
  // it.
  for (int i = 0; i < 10; ++i)
    m = Move(Vec3(0, -0.01f, 0));
  EXPECT_TRUE(m.grounded);
  EXPECT_NEAR(character->Position().y, 1, 0.01f);
}

TEST_F(CharacterMotionTest, WallsStopAndSlide) {
  MakeBox("wall", Vec3(0, 1, 3), Vec3(10, 2, 1));  // near face at z = 2.5
  CharacterMove m = Move(Vec3(0, 0, 5));
  EXPECT_TRUE(m.hitSides);
  // The face at 2.5 less the radius of 0.5 leaves the centre at 2.
  EXPECT_NEAR(character->Position().z, 2.0f, 0.01f);
  // Into the wall at 45 degrees: the sideways part goes on.
  m = Move(Vec3(1, 0, 1));
  EXPECT_NEAR(character->Position().x, 1.0f, 0.02f);
  EXPECT_NEAR(character->Position().z, 2.0f, 0.01f);
  // Straight away from it is free.
  m = Move(Vec3(0, 0, -1));
  EXPECT_FALSE(m.hitSides);
  EXPECT_NEAR(character->Position().z, 1.0f, 0.01f);
}

TEST_F(CharacterMotionTest, TriggersAndItsOwnCollidersDoNotBlock) {
  Object& pad = MakeBox("pad", Vec3(0, 1, 2), Vec3(2, 2, 1));
  pad.GetComponent<BoxCollider>()->isTrigger = true;
  Object& gun = character->CreateChild("gun");
  // The box spans z 0.6 to 0.8, ahead of the capsule's radius of 0.5, so it would stand in the way
  // if children of the character counted as obstacles.
  gun.SetLocalPosition(Vec3(0, 0, 0.7f));
  gun.AddComponent<BoxCollider>().size = Vec3(0.2f);
  Move(Vec3(0, 0, 4));
  EXPECT_NEAR(character->Position().z, 4, 1e-3f);
}

TEST_F(CharacterMotionTest, CeilingStopsTheRise) {
  MakeBox("ceiling", Vec3(0, 3.5f, 0), Vec3(10, 1, 10));  // underside at 3
  CharacterMove m = Move(Vec3(0, 4, 0));
  EXPECT_TRUE(m.hitCeiling);
  // The top is 1 above the centre, so the rise ends at 3 - 1 = 2.
  EXPECT_NEAR(character->Position().y, 2, 0.01f);
}

TEST_F(CharacterMotionTest, LedgesAreFollowedDownOnlyWhenSnapping) {
  MakeBox("step", Vec3(0, 0.1f, 3), Vec3(4, 0.2f, 2));  // top at 0.2, from z 2 to 4
  character->SetPosition(Vec3(0, 1.2f + 0.002f, 3));
  CharacterMoveOptions snap;
  snap.snapToGround = true;
  // The move ends at z = 6, past the edge at 4, and snapping brings the centre down by the step's
  // height, from 1.2 to 1.
  CharacterMove m = Move(Vec3(0, 0, 3), snap);  // off the step's far edge
  EXPECT_TRUE(m.grounded);
  EXPECT_NEAR(character->Position().y, 1.0f, 0.01f);

  character->SetPosition(Vec3(0, 1.2f + 0.002f, 3));
  // The same move with default options keeps its height and leaves the capsule in the air.
  m = Move(Vec3(0, 0, 3));
  EXPECT_FALSE(m.grounded);
  EXPECT_NEAR(character->Position().y, 1.2f, 0.01f);
}

TEST_F(CharacterMotionTest, TeleportedIntoABoxItIsPushedOut) {
  MakeBox("crate", Vec3(0, 1, 3), Vec3(2, 2, 2));  // faces at z 2 and 4
  character->SetPosition(Vec3(0, 1, 2.3f));        // 0.2 into the crate
  // Even a move of zero length resolves an overlap. The nearest way out is through the face at z =
  // 2, which leaves the centre at 2 - 0.5 = 1.5.
  Move(Vec3(0));
  EXPECT_LE(character->Position().z, 1.5f + 0.01f);
  EXPECT_GE(character->Position().z, 1.5f - 0.05f);
}

TEST_F(CharacterMotionTest, WithoutTheWorldTheWholeMoveHappens) {
  // A disabled capsule meets nothing, so it passes through the floor: 1.002 - 10 = -8.998.
  capsule->SetEnabled(false);
  CharacterMove m = Move(Vec3(0, -10, 0));
  EXPECT_EQ(m.displacement, Vec3(0, -10, 0));
  EXPECT_NEAR(character->Position().y, -8.998f, 1e-3f);
}

}  // namespace
}  // namespace physics_test
