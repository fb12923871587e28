/*
 * These tests build small scenes and check what collecting them puts in the draw list. Each test
 * adds components, calls Collect, then reads the instances filed under a mesh, the outlines, or
 * the chosen camera and light. The fixture keeps one list across calls, so a later Collect must
 * replace the earlier contents, and a reference into the list should not be held over it.
 */
#include "platform/render/draw_list.h"

#include <gtest/gtest.h>

#include "platform/engine/object.h"
#include "platform/kits/highlight_effect.h"
#include "platform/kits/particle_effect.h"
#include "platform/render/camera.h"
#include "tests/support/harness.h"

namespace {

using platform::DrawList;
using platform::MeshRenderer;
using platform::Object;
using platform::PrimitiveMesh;

struct DrawListTest : ::testing::Test {
  testing_support::EngineHarness h;
  DrawList list;
  std::vector<platform::Scene*> scenes;

  MeshRenderer& Mesh(Object& o, PrimitiveMesh mesh) {
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = mesh;
    return r;
  }
  void Collect() { CollectDrawList(h.engine, h.engine.GetTime().time, list, scenes); }
  // The mesh's enum value is the index of its instance list.
  const std::vector<platform::MeshInstance>& Of(PrimitiveMesh m) const {
    return list.meshes[static_cast<std::size_t>(m)];
  }
};

TEST_F(DrawListTest, InstancesAreGroupedByMeshAndHiddenOnesLeftOut) {
  for (int i = 0; i < 5; ++i)
    Mesh(h.Make("crate"), PrimitiveMesh::Cube);
  Mesh(h.Make("ball"), PrimitiveMesh::Sphere);
  Object& hidden = h.Make("hidden");
  // The child is not switched off itself. It must be left out because its parent is inactive.
  Mesh(hidden.CreateChild("inner"), PrimitiveMesh::Cube);
  hidden.SetActive(false);
  Mesh(h.Make("off"), PrimitiveMesh::Cube).SetEnabled(false);
  Collect();
  EXPECT_EQ(Of(PrimitiveMesh::Cube).size(), 5u);
  EXPECT_EQ(Of(PrimitiveMesh::Sphere).size(), 1u);
  EXPECT_EQ(list.InstanceCount(), 6u);
}

TEST_F(DrawListTest, TheWorldMatrixIncludesTheRenderersSizeAndCentre) {
  Object& o = h.Make("box");
  o.SetLocalPosition({1, 2, 3});
  auto& r = Mesh(o, PrimitiveMesh::Cube);
  r.size = {2, 4, 6};
  r.center = {0, 1, 0};
  r.color = {2, -1, 0.5f, 1};  // drawn clamped to 0..1
  Collect();
  const auto& m = Of(PrimitiveMesh::Cube).at(0);
  // The cube's corner (0.5, 0.5, 0.5) times the size is (1, 2, 3), plus the centre (1, 3, 3), plus
  // the position (2, 5, 6). The centre is therefore not scaled by the size.
  const glm::vec4 corner = m.model * glm::vec4(0.5f, 0.5f, 0.5f, 1);
  EXPECT_FLOAT_EQ(corner.x, 2);
  EXPECT_FLOAT_EQ(corner.y, 5);
  EXPECT_FLOAT_EQ(corner.z, 6);
  EXPECT_EQ(m.color, glm::vec4(1, 0, 0.5f, 1));
}

// The highlight effect sits on the duck; its mesh is on a child model.
TEST_F(DrawListTest, AHighlightedObjectsMeshesGlowAndAreOutlinedWhileItsEffectIsEnabled) {
  Object& duck = h.Make("duck");
  auto& glow = duck.AddComponent<platform::HighlightEffect>();
  auto& model = Mesh(duck.CreateChild("Model"), PrimitiveMesh::Duck);
  model.color = {1, 0, 0, 1};
  const auto outlines = [&] {
    return list.outlines[static_cast<std::size_t>(PrimitiveMesh::Duck)].size();
  };

  Collect();
  EXPECT_EQ(outlines(), 0u);
  // Taken by value, because the next Collect refills the list this comes from.
  const glm::vec4 plain = Of(PrimitiveMesh::Duck).at(0).emission;

  glow.SetHighlighted(true);
  Collect();
  EXPECT_EQ(outlines(), 1u);
  EXPECT_GT(Of(PrimitiveMesh::Duck).at(0).emission.x, plain.x);

  // The highlight stays set. Disabling the component alone has to remove the outline.
  glow.SetEnabled(false);
  Collect();
  EXPECT_EQ(outlines(), 0u);
}

TEST_F(DrawListTest, AParticleBurstIsDrawnForAMomentAfterEachPlay) {
  Object& o = h.Make("burst");
  o.SetLocalPosition({0, 1, 0});
  auto& effect = o.AddComponent<platform::ParticleEffect>();
  // A frame passes before Play to show that the effect does not start by itself.
  h.Frames(1);
  Collect();
  EXPECT_TRUE(Of(PrimitiveMesh::Cube).empty());

  effect.Play();
  Collect();
  const std::size_t burst = Of(PrimitiveMesh::Cube).size();
  EXPECT_GT(burst, 0u);
  // Column 3 of the model matrix is the particle's translation, so this keeps the fresh burst
  // within one unit of its object.
  for (const auto& p : Of(PrimitiveMesh::Cube))
    EXPECT_LT(glm::distance(glm::vec3(p.model[3]), glm::vec3(0, 1, 0)), 1.0f);

  // Seconds times 60 gives the frames of a burst. The cast drops a fraction of a frame, and the
  // two extra frames carry the clock past the end.
  h.Frames(static_cast<int>(platform::kBurstSeconds * 60) + 2);
  Collect();
  EXPECT_TRUE(Of(PrimitiveMesh::Cube).empty());
}

TEST_F(DrawListTest, TheCameraTaggedMainWinsOverAnEarlierOne) {
  h.Make("first").AddComponent<platform::Camera>();
  Object& main = h.Make("main");
  main.SetTag("MainCamera");
  auto& camera = main.AddComponent<platform::Camera>();
  h.Make("sun").AddComponent<platform::Light>();
  Collect();
  EXPECT_EQ(list.camera, &camera);
  // The light is found as well, though it sits on a different object from the camera.
  ASSERT_NE(list.light, nullptr);
}

// Once the lists have grown, clearing and refilling them keeps their storage.
TEST_F(DrawListTest, RefillingKeepsTheListsStorage) {
  for (int i = 0; i < 40; ++i)
    Mesh(h.Make("crate"), PrimitiveMesh::Cube);
  Collect();
  // An unchanged data pointer after the second Collect shows that the list was refilled in place.
  const auto* storage = Of(PrimitiveMesh::Cube).data();
  Collect();
  EXPECT_EQ(Of(PrimitiveMesh::Cube).data(), storage);
}

}  // namespace
