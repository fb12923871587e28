#include "platform/render/meshes.h"

#include <gtest/gtest.h>

namespace {

using platform::BuildMesh;
using platform::MeshData;
using platform::PrimitiveMesh;
using platform::Vec3;

// Every built-in mesh: indices in range, unit normals, and each triangle wound about its
// normals (culling drops triangles wound the other way, so a wrong one leaves a hole).
TEST(MeshesTest, TrianglesAreWoundAboutTheirNormalsForEveryMesh) {
  for (int m = 0; m < platform::kPrimitiveMeshCount; ++m) {
    SCOPED_TRACE(m);
    const MeshData mesh = BuildMesh(static_cast<PrimitiveMesh>(m));
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (const auto& v : mesh.vertices)
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    int wound = 0, degenerate = 0;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
      ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
      const auto& a = mesh.vertices[mesh.indices[i]];
      const auto& b = mesh.vertices[mesh.indices[i + 1]];
      const auto& c = mesh.vertices[mesh.indices[i + 2]];
      const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      if (glm::length(face) < 1e-9f) {
        ++degenerate;  // the collapsed triangles at a sphere's poles
        continue;
      }
      const Vec3 normal = a.normal + b.normal + c.normal;
      if (glm::dot(face, normal) > 0) ++wound;
    }
    EXPECT_EQ(wound + degenerate, static_cast<int>(mesh.indices.size() / 3));
  }
}

// Sizes as documented: what scene data relies on to fit meshes to colliders.
TEST(MeshesTest, ShapesHaveTheirDocumentedExtents) {
  const struct {
    PrimitiveMesh mesh;
    Vec3 min, max;
  } cases[] = {
      {PrimitiveMesh::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveMesh::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveMesh::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {PrimitiveMesh::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {PrimitiveMesh::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mesh));
    Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : BuildMesh(c.mesh).vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(lo[k], c.min[k], 1e-3f);
      EXPECT_NEAR(hi[k], c.max[k], 1e-3f);
    }
  }
}

// The duck keeps its own beak and eyes whatever colour it is drawn in.
TEST(MeshesTest, TheDuckPaintsItsBeakAndEyesAndTakesTheRendererColourElsewhere) {
  const MeshData duck = BuildMesh(PrimitiveMesh::Duck);
  int own = 0, painted = 0;
  for (const auto& v : duck.vertices)
    (v.paint.w > 0 ? painted : own) += 1;
  EXPECT_GT(own, painted);
  EXPECT_GT(painted, 0);
}

}  // namespace
