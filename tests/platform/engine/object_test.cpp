/*
 * Covers rotation order and parent-child layout, object and component lookups, and reading text
 * resources by name. The transform and lookup tests build small object trees in an engine harness,
 * while the resource test writes its own folder on disk and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/resources.h"
#include "tests/support/harness.h"

namespace {

using platform::Vec3;
using testing_support::EngineHarness;

// Rotations go through float trigonometry, so exact equality would fail on rounding.
void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Transform, EulerAnglesApplyAboutZThenXThenY) {
  // z 90 turns x into y; x 90 then turns y into z; y 90 then turns z into x.
  const platform::Quat q = platform::QuatFromEuler({90, 90, 90});
  ExpectNear(q * Vec3(1, 0, 0), Vec3(1, 0, 0));
  ExpectNear(platform::QuatFromEuler({0, 90, 0}) * Vec3(0, 0, 1), Vec3(1, 0, 0));
  ExpectNear(platform::QuatFromEuler({90, 0, 0}) * Vec3(0, 0, 1), Vec3(0, -1, 0));
  // Angles must come back in the 0 to 360 form: 350 stays 350 rather than turning into -10.
  const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 45}};
  for (const Vec3& e : cases) {
    ExpectNear(platform::EulerFromQuat(platform::QuatFromEuler(e)), e);
  }
}

TEST(Transform, ChildFollowsParentAndKeepsLocalLayoutWhenReparented) {
  EngineHarness h;
  auto& parent = h.Make("parent");
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalEuler({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  auto& child = parent.CreateChild("child");
  child.SetLocalPosition({0, 0, 1});
  // Scale 2 stretches local z to 2, the 90 degree turn about y points it along x, and the parent's
  // 10 makes 12.
  ExpectNear(child.Position(), Vec3(12, 0, 0));
  child.SetPosition({10, 5, 0});
  // The same steps undone: the offset (0, 5, 0) is unchanged by a turn about y and is halved by
  // the scale.
  ExpectNear(child.LocalPosition(), Vec3(0, 2.5f, 0));

  auto& other = h.Make("other");
  other.SetParent(&child);
  // Reparenting keeps the local position, so the object's world position jumps to that of its new
  // parent.
  ExpectNear(other.LocalPosition(), Vec3(0));
  ExpectNear(other.Position(), Vec3(10, 5, 0));
  other.SetParent(&other);  // a cycle is refused
  EXPECT_EQ(other.Parent(), &child);
}

struct Marker : platform::Component {};
struct SpecialMarker : Marker {};

TEST(Objects, LookupsSeeActiveObjectsAndDerivedTypes) {
  EngineHarness h;
  auto& a = h.Make("a");
  auto& hidden = a.CreateChild("hidden");
  hidden.AddComponent<SpecialMarker>();
  hidden.SetActive(false);
  auto& b = h.Make("b");
  b.AddComponent<SpecialMarker>();

  EXPECT_EQ(h.engine.FindObject("hidden"), nullptr);
  EXPECT_EQ(h.engine.FindObject("b"), &b);
  EXPECT_EQ(h.engine.FindComponent<Marker>(), b.GetComponent<Marker>());
  EXPECT_EQ(h.engine.FindComponents<Marker>().size(), 1u);
  EXPECT_EQ(a.GetComponentInChildren<Marker>(), nullptr);
  // Passing true includes inactive children, which the call above skips.
  EXPECT_NE(a.GetComponentInChildren<Marker>(true), nullptr);
  // Unlike the engine-wide search, looking up a direct child also finds inactive ones.
  EXPECT_EQ(a.FindChild("hidden"), &hidden);
  Marker* m = nullptr;
  EXPECT_TRUE(b.TryGetComponent(m));
  EXPECT_EQ(platform::RefCast<SpecialMarker>(platform::Ref<Marker>(m)).Get(),
            static_cast<SpecialMarker*>(m));
}

}  // namespace

namespace {

TEST(Resources, TextByNameFromTheDataFolderAndNothingOutsideIt) {
  const auto dir = std::filesystem::temp_directory_path() / "dh_resources_test";
  std::filesystem::create_directories(dir / "resources");
  std::ofstream(dir / "resources" / "translation.txt") << "a=b\n";
  std::ofstream(dir / "secret.txt") << "no";
  const platform::Resources resources(dir);
  EXPECT_EQ(resources.LoadText("translation"), std::optional<std::string>("a=b\n"));
  EXPECT_EQ(resources.LoadText("translation.txt"), std::optional<std::string>("a=b\n"));
  // "../secret" would reach the file written above, so an empty result shows that the path is
  // refused and not just absent.
  for (const char* bad : {"missing", "", "../secret", "..", "/etc/passwd"}) {
    EXPECT_FALSE(resources.LoadText(bad).has_value()) << bad;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
