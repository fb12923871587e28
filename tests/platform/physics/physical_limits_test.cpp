// Values physics cannot hold: refused where scene data is read, naming file, object and
// field; and a pose that turns non-finite while playing is kept out of the physics world
// with one log line.

#include <cmath>
#include <limits>
#include <string>

#include "platform/engine/log.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_loader.h"
#include "tests/platform/physics/physics_test_support.h"
#include "tests/platform/scene/scene_fixture.h"

namespace {

using physics_test::PhysicsFixture;
using platform::Vec3;

// One object "a" with `transform` and `components` (JSON text) in scene "S".
std::string SceneWith(const std::string& transform, const std::string& components) {
  return R"({"objects": [{"id": "a", "name": "A", "transform": )" + transform +
         R"(, "components": )" + components + "}]}";
}

TEST(PhysicalLimitsTest, ValuesNoPhysicsCanHoldAreSceneErrors) {
  const std::string sound = R"({"position": [1, 2, 3], "scale": [-1, 1, 2]})";
  const std::string box = R"([{"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}])";
  const std::string f = "scenes/S.json: object a: ";
  const struct {
    const char* name;
    std::string transform, components;
    std::string error;  // empty: the scene is sound
  } cases[] = {
      {"sound values, a mirrored scale", sound, box, ""},
      {"a position past float", R"({"position": [0, 3.5e38, 0]})", box,
       f + "field transform.position: Vector3 element 1: 3.5e+38 does not fit a float"},
      {"a far position", R"({"position": {"x": 2e6, "y": 0, "z": 0}})", box,
       f + "field transform.position: the x value 2000000 is out of range (at most 1000000 in "
           "size)"},
      {"a huge scale", R"({"scale": [1, 1e7, 1]})", box,
       f + "field transform.scale: the y value 10000000 is out of range (at most 1000000 in size)"},
      {"a huge radius", sound, R"([{"type": "SphereCollider", "fields": {"radius": 1e20}}])",
       f + "field SphereCollider.radius: the value 1e+20 is out of range (at most 1000000 in "
           "size)"},
      {"a negative box", sound, R"([{"type": "BoxCollider", "fields": {"size": [1, -2, 1]}}])",
       f + "field BoxCollider.size: the y size -2 is negative"},
      {"a negative capsule height", sound,
       R"([{"type": "CapsuleCollider", "fields": {"height": -1}}])",
       f + "field CapsuleCollider.height: the size -1 is negative"},
      {"a far collider centre", sound,
       R"([{"type": "BoxCollider", "fields": {"center": [0, 0, -5e6]}}])",
       f + "field BoxCollider.center: the z value -5000000 is out of range (at most 1000000 in "
           "size)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempData data;
    data.Scene("S", SceneWith(c.transform, c.components));
    platform::SceneLoader loader(data.Root());
    const std::vector<std::string> errors = loader.CheckScene("S");
    if (c.error.empty()) {
      EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
      EXPECT_THAT(errors, testing::ElementsAre(c.error));
    }
  }
}

struct BrokenPoseTest : PhysicsFixture {};

TEST_F(BrokenPoseTest, ANonFinitePoseIsLoggedOnceAndNeverReachesTheWorld) {
  platform::Object& box = MakeBox("Crate", Vec3(0, 0, 0));
  MakeBox("Floor", Vec3(0, -1, 0), Vec3(10, 1, 10));
  Steps(1);
  platform::LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int i = 0; i < 5; ++i) {
    box.SetPosition(Vec3(nan, 0, static_cast<float>(i)));
    Steps(1);
  }
  EXPECT_EQ(log.Count("Physics: \"Crate\" has a position or rotation that is not a finite "
                      "number; physics keeps its last sound pose"),
            1);
  // The shape stayed where it last was, and queries around it give finite answers.
  const Vec3 centre = box.GetComponent<platform::BoxCollider>()->GetBounds().Center();
  EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z));
  EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
  // Back to a sound pose, the shape follows again.
  box.SetPosition(Vec3(2, 0, 0));
  Steps(1);
  EXPECT_NEAR(box.GetComponent<platform::BoxCollider>()->GetBounds().Center().x, 2.0f, 1e-5f);
}

}  // namespace
