// Ray casts and overlap spheres.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "tests/platform/physics/physics_test_support.h"

namespace physics_test {
namespace {

using platform::CapsuleCollider;
using platform::LayerMask;
using platform::MeshCollider;
using platform::QueryTriggers;
using platform::Ray;
using platform::Rigidbody;
using platform::SphereCollider;

using QueriesTest = PhysicsFixture;

// One shape of each kind, its near face 5 units in front of the origin on +Z.
TEST_F(QueriesTest, RayHitsEachShapeKindAtItsSurface) {
  struct Case {
    const char* name;
    void (*build)(Object&);
    Vec3 normal;
  };
  const Case cases[] = {
      {"box", [](Object& o) { o.AddComponent<BoxCollider>().size = Vec3(2); }, Vec3(0, 0, -1)},
      {"sphere", [](Object& o) { o.AddComponent<SphereCollider>().radius = 1; }, Vec3(0, 0, -1)},
      {"capsule",
       [](Object& o) {
         auto& c = o.AddComponent<CapsuleCollider>();
         c.radius = 1;
         c.height = 4;
         c.direction = 2;  // along Z: the cap faces the ray
         o.SetPosition(o.Position() + Vec3(0, 0, 1));
       },
       Vec3(0, 0, -1)},
      {"mesh",
       [](Object& o) {
         auto& m = o.AddComponent<MeshCollider>();
         m.vertices = {Vec3(-3, -3, -1), Vec3(3, -3, -1), Vec3(0, 3, -1)};
         m.indices = {0, 1, 2};
       },
       Vec3(0, 0, -1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object& o = h.Make(c.name);
    o.SetPosition(Vec3(0, 0, 6));
    c.build(o);
    auto hit = physics.Raycast(Ray{Vec3(0), Vec3(0, 0, 1)});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, o.GetComponent<Collider>());
    EXPECT_EQ(hit->object, &o);
    EXPECT_NEAR(hit->distance, 5.0f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 5.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(hit->normal.z), 1.0f, 1e-3f);
    h.engine.Destroy(o);
    h.Frames(1);
  }
}

TEST_F(QueriesTest, LengthLimitAndUnlimitedRays) {
  MakeBox("near", Vec3(0, 0, 999.5f + 0.5f));  // face at 999.5
  MakeBox("far", Vec3(5, 0, 1000.5f + 0.5f));  // face at 1000.5
  MakeBox("very far", Vec3(-5, 0, 50000.5f));  // face at 50000
  const Ray toNear{Vec3(0), Vec3(0, 0, 1)};
  const Ray toFar{Vec3(5, 0, 0), Vec3(0, 0, 1)};
  const Ray toVeryFar{Vec3(-5, 0, 0), Vec3(0, 0, 2)};  // direction need not be unit length

  EXPECT_TRUE(physics.Raycast(toNear, 1000).has_value());
  EXPECT_FALSE(physics.Raycast(toFar, 1000).has_value());
  auto far = physics.Raycast(toFar);
  ASSERT_TRUE(far.has_value());
  EXPECT_NEAR(far->distance, 1000.5f, 1e-2f);
  auto veryFar = physics.Raycast(toVeryFar);
  ASSERT_TRUE(veryFar.has_value());
  EXPECT_EQ(veryFar->object->Name(), "very far");
  EXPECT_NEAR(veryFar->distance, 50000.0f, 0.5f);
  // Away from everything there is.
  EXPECT_FALSE(physics.Raycast(Ray{Vec3(0), Vec3(0, 0, -1)}).has_value());
}

TEST_F(QueriesTest, MalformedRaysHitNothing) {
  MakeBox("box", Vec3(0, 0, 5));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(physics.Raycast(Ray{Vec3(0), Vec3(0)}).has_value());
  EXPECT_FALSE(physics.Raycast(Ray{Vec3(0), Vec3(0, 0, nan)}).has_value());
  EXPECT_FALSE(physics.Raycast(Ray{Vec3(0), Vec3(0, 0, 1)}, -1).has_value());
  EXPECT_FALSE(physics.Raycast(Ray{Vec3(0), Vec3(0, 0, 1)}, nan).has_value());
  EXPECT_FALSE(physics.Raycast(Ray{Vec3(0), Vec3(0, 0, 1)}, 0).has_value());
  EXPECT_TRUE(physics.OverlapSphere(Vec3(0, 0, 5), nan).empty());
  EXPECT_TRUE(physics.OverlapSphere(Vec3(nan), 1).empty());
}

TEST_F(QueriesTest, ClosestHitWinsAndRaysFromInsideDoNotHitTheirShape) {
  MakeBox("back", Vec3(0, 0, 10));
  MakeBox("front", Vec3(0, 0, 5));
  MakeBox("around origin", Vec3(0), Vec3(2));
  auto hit = physics.Raycast(Ray{Vec3(0), Vec3(0, 0, 1)});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->Name(), "front");
}

// A long box turned 45 degrees about Y: the rays start inside its bounds but meet its face
// only past the sphere and the small box. Behind the face, a turned box whose bounds begin
// before the face does not win either.
TEST_F(QueriesTest, ClosestHitIsFoundWhenNearerBoundsHoldAFartherSurface) {
  Object& slab = MakeBox("slab", Vec3(6, 0, 14), Vec3(40, 4, 1));
  slab.SetRotation(glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0)));
  struct Case {
    Vec3 origin;
    const char* expected;
    float distance;
  };
  Object& sphere = h.Make("sphere");
  sphere.SetPosition(Vec3(0, 0, 9));
  sphere.AddComponent<SphereCollider>().radius = 1;
  MakeBox("small box", Vec3(3, 0, 10));
  Object& behind = MakeBox("behind", Vec3(-3, 0, 24), Vec3(1, 1, 4));
  behind.SetRotation(glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0)));
  const Case cases[] = {
      {Vec3(0, 0, 0), "sphere", 8},
      {Vec3(3, 0, 0), "small box", 9.5f},
      // The slab's face (x + z = 20 moved out by half its thickness) at z = 23 - 0.71;
      // the box behind has bounds from z = 22.23 but its face at z = 23.29.
      {Vec3(-3, 0, 0), "slab", 23 - std::sqrt(2.0f) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    auto hit = physics.Raycast(Ray{c.origin, Vec3(0, 0, 1)});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->Name(), c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-2f);
  }
}

// Many overlapping spheres against the exact ray-sphere answer: the nearest one is hit
// wherever the ray starts and whatever order their bounds come in.
TEST_F(QueriesTest, UnlimitedRaysThroughACrowdHitTheNearestSphere) {
  struct Ball {
    Vec3 center;
    float radius;
    Object* object;
  };
  std::vector<Ball> balls;
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 60; ++i) {
    Object& o = h.Make("ball " + std::to_string(i));
    const Vec3 c(next() * 20 - 10, next() * 20 - 10, next() * 20 - 10);
    const float r = 0.2f + next() * 2;
    o.SetPosition(c);
    o.AddComponent<SphereCollider>().radius = r;
    balls.push_back({c, r, &o});
  }
  int hits = 0;
  for (int i = 0; i < 600; ++i) {
    const Vec3 origin(next() * 30 - 15, next() * 30 - 15, next() * 30 - 15);
    const Vec3 dir = glm::normalize(Vec3(next() - 0.5f, next() - 0.5f, next() - 0.5f));
    // The exact answer; ambiguous rays (two surfaces about as near) are left out.
    float best = std::numeric_limits<float>::infinity(), second = best;
    const Object* expected = nullptr;
    bool nearSurface = false;
    for (const Ball& b : balls) {
      const Vec3 oc = origin - b.center;
      const float along = glm::dot(oc, dir);
      const float c = glm::dot(oc, oc) - b.radius * b.radius;
      if (std::fabs(c) < 0.05f) nearSurface = true;  // too near a surface to call
      const float disc = along * along - c;
      if (c <= 0 || disc < 0 || along > 0) continue;
      const float t = -along - std::sqrt(disc);
      if (t < best) {
        second = best;
        best = t;
        expected = b.object;
      } else {
        second = std::min(second, t);
      }
    }
    if (nearSurface || second - best < 0.05f) continue;
    SCOPED_TRACE(i);
    auto hit = physics.Raycast(Ray{origin, dir});
    if (!expected) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ++hits;
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, expected);
    EXPECT_NEAR(hit->distance, best, 2e-2f);
  }
  EXPECT_GT(hits, 50);  // the crowd is dense enough for the check to mean something
}

TEST_F(QueriesTest, HitObjectIsTheRigidBodysObject) {
  struct Case {
    const char* name;
    bool rigidbody;
    bool kinematic;
  };
  const Case cases[] = {
      {"static", false, false}, {"kinematic", true, true}, {"moving", true, false}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object& root = h.Make(c.name);
    root.SetPosition(Vec3(x, 0, 5));
    if (c.rigidbody) {
      auto& rb = root.AddComponent<Rigidbody>();
      rb.isKinematic = c.kinematic;
      rb.useGravity = false;
    }
    Object& part = root.CreateChild("part");
    part.SetLocalPosition(Vec3(0, 0, 1));
    auto& box = part.AddComponent<BoxCollider>();
    auto hit = physics.Raycast(Ray{Vec3(x, 0, 0), Vec3(0, 0, 1)});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &box);
    EXPECT_EQ(hit->object, c.rigidbody ? &root : &part);
    EXPECT_EQ(hit->rigidbody, c.rigidbody ? root.GetComponent<Rigidbody>() : nullptr);
    EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
    x += 10;
  }
}

TEST_F(QueriesTest, LayersAndTriggersFilterQueries) {
  Object& ignored =
      MakeBox("ignore raycast", Vec3(0, 0, 3), Vec3(1), platform::Layers::IgnoreRaycast);
  Object& trigger = MakeBox("trigger", Vec3(0, 0, 5));
  trigger.GetComponent<BoxCollider>()->isTrigger = true;
  MakeBox("wall", Vec3(0, 0, 7), Vec3(1), 8);
  physics.SyncTransforms();
  const Ray ray{Vec3(0), Vec3(0, 0, 1)};

  EXPECT_EQ(physics.Raycast(ray)->object, &trigger);
  EXPECT_EQ(physics.Raycast(ray, platform::kUnlimitedDistance, LayerMask::All())->object, &ignored);
  EXPECT_EQ(physics
                .Raycast(ray, platform::kUnlimitedDistance, platform::kDefaultRaycastLayers,
                         QueryTriggers::Ignore)
                ->object->Name(),
            "wall");
  EXPECT_FALSE(physics.Raycast(ray, platform::kUnlimitedDistance, LayerMask::Of(9)).has_value());
  physics.queriesHitTriggers = false;
  EXPECT_EQ(physics.Raycast(ray)->object->Name(), "wall");

  const auto all =
      physics.OverlapSphere(Vec3(0, 0, 5), 3, LayerMask::All(), QueryTriggers::Collide);
  EXPECT_EQ(all.size(), 3u);
  EXPECT_EQ(physics.OverlapSphere(Vec3(0, 0, 5), 3).size(), 1u);  // wall only
}

TEST_F(QueriesTest, CollidersFollowTransformsEnablingAndActiveState) {
  Object& box = MakeBox("box", Vec3(0, 0, 5));
  const Ray ray{Vec3(0), Vec3(0, 0, 1)};
  ASSERT_TRUE(physics.Raycast(ray).has_value());

  box.SetPosition(Vec3(0, 0, 9));  // seen at once, without a step
  EXPECT_NEAR(physics.Raycast(ray)->distance, 8.5f, 1e-3f);
  box.SetLocalScale(Vec3(4));
  EXPECT_NEAR(physics.Raycast(ray)->distance, 7.0f, 1e-3f);
  box.GetComponent<BoxCollider>()->size = Vec3(0.5f);  // a field: seen after the sync
  physics.SyncTransforms();
  EXPECT_NEAR(physics.Raycast(ray)->distance, 8.0f, 1e-3f);

  box.GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(physics.Raycast(ray).has_value());
  box.GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_TRUE(physics.Raycast(ray).has_value());
  box.SetActive(false);
  EXPECT_FALSE(physics.Raycast(ray).has_value());
  box.SetActive(true);
  EXPECT_TRUE(physics.Raycast(ray).has_value());
  h.engine.Destroy(box);
  h.Frames(1);
  EXPECT_FALSE(physics.Raycast(ray).has_value());
  EXPECT_EQ(physics.ColliderCount(), 0);
}

// Steps skip colliders whose objects did not move; a move of any ancestor, a new parent or a
// field of the collider itself must still reach them.
TEST_F(QueriesTest, RestingCollidersFollowAncestorsParentsAndFields) {
  Object& holder = h.Make("holder");
  Object& middle = holder.CreateChild("middle");
  Object& box = middle.CreateChild("box");
  box.SetLocalPosition(Vec3(0, 0, 5));
  box.AddComponent<BoxCollider>();
  MakeBox("bystander", Vec3(10, 0, 5));
  const Ray ray{Vec3(0), Vec3(0, 0, 1)};
  Steps(3);
  EXPECT_NEAR(physics.Raycast(ray)->distance, 4.5f, 1e-3f);

  holder.SetPosition(Vec3(0, 0, 2));  // two levels up
  Steps(1);
  EXPECT_NEAR(physics.Raycast(ray)->distance, 6.5f, 1e-3f);
  holder.SetLocalScale(Vec3(2));  // scale of an ancestor: a bigger box, farther away
  Steps(1);
  EXPECT_NEAR(physics.Raycast(ray)->distance, 11.0f, 1e-3f);

  Object& other = h.Make("other");
  other.SetPosition(Vec3(0, 0, 1));
  Steps(2);
  box.SetParent(&other);  // keeps its local layout under the new parent
  Steps(1);
  EXPECT_NEAR(physics.Raycast(ray)->distance, 5.5f, 1e-3f);

  box.GetComponent<BoxCollider>()->size = Vec3(3);  // no transform change at all
  Steps(1);
  EXPECT_NEAR(physics.Raycast(ray)->distance, 4.5f, 1e-3f);
  EXPECT_NEAR(physics.Raycast(Ray{Vec3(10, 0, 0), Vec3(0, 0, 1)})->distance, 4.5f, 1e-3f);
}

TEST_F(QueriesTest, OverlapSphereTouchesByDistanceToTheSurface) {
  // Box faces at x = 0.5; the sphere's centre sits `gap` units beyond them.
  Object& box = MakeBox("duck", Vec3(0));
  struct Case {
    float gap;
    bool touches;
  };
  for (const Case c : {Case{1.9f, true}, Case{2.1f, false}, Case{0.0f, true}, Case{-0.3f, true}}) {
    SCOPED_TRACE(c.gap);
    auto found = physics.OverlapSphere(Vec3(0.5f + c.gap, 0, 0), 2.0f);
    ASSERT_EQ(found.size(), c.touches ? 1u : 0u);
    if (c.touches) {
      EXPECT_EQ(&found[0]->GetObject(), &box);
    }
  }
}

TEST_F(QueriesTest, OverlapSphereListsEveryColliderOnceInCreationOrder) {
  // Created in this order, placed so that Bullet's own order is unlikely to match.
  Object& a = MakeBox("a", Vec3(1.5f, 0, 0));
  Object& b = MakeBox("b", Vec3(-1.5f, 0, 0));
  Object& body = h.Make("body");
  body.SetPosition(Vec3(0, 1.5f, 0));
  body.AddComponent<Rigidbody>().useGravity = false;
  auto& first = body.AddComponent<BoxCollider>();
  auto& second = body.CreateChild("second").AddComponent<SphereCollider>();
  Object& c = MakeBox("c", Vec3(0, -1.5f, 0));
  MakeBox("outside", Vec3(10, 0, 0));
  Steps(1);

  auto found = physics.OverlapSphere(Vec3(0), 1.2f);
  std::vector<Collider*> expected = {a.GetComponent<Collider>(), b.GetComponent<Collider>(), &first,
                                     &second, c.GetComponent<Collider>()};
  EXPECT_EQ(found, expected);
}

TEST_F(QueriesTest, MeshWithBadIndicesKeepsTheGoodTriangles) {
  platform::LogCapture log;
  Object& o = h.Make("mesh");
  o.SetPosition(Vec3(0, 0, 5));
  auto& mesh = o.AddComponent<MeshCollider>();
  mesh.vertices = {Vec3(-1, -1, 0), Vec3(1, -1, 0), Vec3(0, 1, 0)};
  mesh.indices = {0, 1, 2, 0, 7, 1, -1, 0, 1, 2};
  mesh.MeshChanged();
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning,
                           "MeshCollider on mesh: 3 triangle(s) with bad indices left out"));
  EXPECT_TRUE(physics.Raycast(Ray{Vec3(0), Vec3(0, 0, 1)}).has_value());
  mesh.vertices[2].y = std::numeric_limits<float>::quiet_NaN();
  mesh.indices = {0, 1, 2};
  mesh.MeshChanged();
  EXPECT_TRUE(log.Contains(platform::LogLevel::Warning,
                           "MeshCollider on mesh: 1 triangle(s) with bad indices left out"));
  EXPECT_FALSE(physics.Raycast(Ray{Vec3(0), Vec3(0, 0, 1)}).has_value());
}

// Broken numbers from code or data never reach Bullet: such colliders stay out of the way.
TEST_F(QueriesTest, NonFiniteTransformsAndSizesLeaveCollidersInert) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Object& sized = MakeBox("bad size", Vec3(0, 0, 5), Vec3(1, nan, 1));
  Object& moved = MakeBox("moved away", Vec3(3, 0, 5));
  MakeBox("wall", Vec3(0, 0, 20), Vec3(20, 20, 1));
  Steps(1);
  moved.SetPosition(Vec3(inf, 0, 5));
  EXPECT_EQ(physics.Raycast(Ray{Vec3(0), Vec3(0, 0, 1)})->object->Name(), "wall");
  Steps(2);
  // The moved box stays where it last was.
  EXPECT_EQ(physics.Raycast(Ray{Vec3(3, 0, 0), Vec3(0, 0, 1)})->object, &moved);
  (void)sized;
}

TEST(PhysicsWorldLifetime, TakesInEnabledCollidersAndReleasesThemWhenDestroyed) {
  testing_support::EngineHarness h;
  Object& box = h.Make("box");
  box.SetPosition(Vec3(0, 0, 5));
  auto& collider = box.AddComponent<BoxCollider>();
  EXPECT_FALSE(collider.InWorld());
  {
    platform::PhysicsWorld physics(h.engine);
    EXPECT_EQ(h.engine.Service<platform::PhysicsWorld>(), &physics);
    EXPECT_TRUE(collider.InWorld());
    EXPECT_TRUE(physics.Raycast(Ray{Vec3(0), Vec3(0, 0, 1)}).has_value());
  }
  EXPECT_EQ(h.engine.Service<platform::PhysicsWorld>(), nullptr);
  EXPECT_FALSE(collider.InWorld());
  collider.SetEnabled(false);  // inert now, and safe
  collider.SetEnabled(true);
  h.Frames(3);
}

}  // namespace
}  // namespace physics_test
