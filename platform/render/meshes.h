#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/mesh_renderer.h"

namespace platform {

// One vertex of a built-in mesh. `paint` is a fixed colour for parts that keep their own
// whatever the renderer's colour (a duck's beak and eyes): `paint.a` 1 takes `paint.rgb`,
// 0 takes the renderer's colour.
struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec4 paint;
};

// Triangles, counter-clockwise seen from outside.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;
};

// The geometry of a built-in mesh (sizes in mesh_renderer.h).
[[nodiscard]] MeshData BuildMesh(PrimitiveMesh mesh);

}  // namespace platform
