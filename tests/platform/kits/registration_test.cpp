// The scene loader reaches the physics, camera and kit components by name.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/component.h"
#include "platform/reflect/type_info.h"

namespace {

// Scene files name types and members as text, so renaming a component or a field in code without
// keeping its registered name would break loading. This table holds the names that must stay
// available.
TEST(KitRegistrationTest, ComponentsAndTheirFieldsAreKnownByName) {
  struct Case {
    const char* type;
    // False for the base types, which can be looked up and asked for members but cannot be built
    // by name.
    bool creatable;
    std::vector<const char*> members;
  };
  const Case cases[] = {
      {"BoxCollider", true, {"size", "center", "isTrigger", "enabled"}},
      {"SphereCollider", true, {"radius", "center"}},
      {"CapsuleCollider", true, {"radius", "height", "direction"}},
      {"MeshCollider", true, {"vertices", "indices"}},
      {"Collider", false, {"isTrigger"}},
      {"Rigidbody", true, {"mass", "useGravity", "isKinematic", "velocity"}},
      {"Camera", true, {"fieldOfView", "nearClipPlane", "farClipPlane"}},
      {"ParticleEffect", true, {"Play"}},
      {"HighlightEffect", true, {"highlighted", "SetHighlighted"}},
      {"RadarMarker", true, {"enabled"}},
      {"CharacterInputSource", false, {}},
      {"CameraInputSource", false, {}},
      {"WalkerController",
       true,
       {"characterInput", "cameraInput", "cameraTransform", "walkSpeed", "cameraSpeed", "gravity",
        "jumpSpeed", "TrampolineStart"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const platform::TypeInfo* type = platform::TypeRegistry::Find(c.type);
    // An unknown type ends the whole test here, since the checks below go through the pointer; a
    // missing member is only reported and the loop goes on.
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->IsComponent());
    EXPECT_EQ(type->CanCreate(), c.creatable);
    if (c.creatable) {
      EXPECT_NE(type->Create(), nullptr);
    }
    for (const char* member : c.members)
      EXPECT_NE(type->FindMember(member), nullptr) << member;
  }
  // The registered base link lets a box be recognised where any collider is wanted.
  EXPECT_TRUE(platform::TypeRegistry::Find("BoxCollider")
                  ->DerivesFrom(*platform::TypeRegistry::Find("Collider")));
}

}  // namespace
