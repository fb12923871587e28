/*
 * Builds the built-in shapes as indexed triangles with normals and a paint per vertex. BuildMesh
 * picks a shape and wraps the MeshData it returns in a MeshBuilder; the shape functions then
 * append parts to it, with ellipsoids going through Revolve and the boxes, discs and surfaces
 * ending in Vertex, Triangle and Quad. Indices are absolute positions in the one shared vertex
 * list, so parts can follow each other in a mesh without being joined. Each part has to wind its
 * triangles counter-clockwise seen from outside.
 */
#include "platform/render/meshes.h"

#include <cmath>
#include <numbers>

namespace platform {
namespace {

// Alpha 0 makes the vertex take the renderer's colour, so the black in rgb is not shown.
constexpr Vec4 kOwnColour{0, 0, 0, 0};
constexpr float kPi = std::numbers::pi_v<float>;

class MeshBuilder {
 public:
  explicit MeshBuilder(MeshData& out) : out_(out) {}

  // Returns the new vertex's index for use in triangles. It is 16 bits wide, so a mesh can hold at
  // most 65536 vertices before indices wrap to 0; the duck, the largest shape here, has 1034.
  std::uint16_t Vertex(const Vec3& p, const Vec3& n, const Vec4& paint) {
    out_.vertices.push_back({p, n, paint});
    return static_cast<std::uint16_t>(out_.vertices.size() - 1);
  }
  void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    out_.indices.insert(out_.indices.end(), {a, b, c});
  }
  // The corners go round the outline counter-clockwise from outside; the split along a–c keeps
  // that winding in both triangles.
  void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  // An axis-aligned box of `size` around `centre`, flat faces.
  void Box(const Vec3& centre, const Vec3& size, const Vec4& paint) {
    const Vec3 h = size * 0.5f;
    // Each face: its normal and two axes spanning it, chosen so that u × v = normal.
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    // Corners are not shared between faces, because each face needs its own normal for a hard
    // edge: 24 vertices and 36 indices a box.
    for (const auto& f : faces) {
      const Vec3 n = f[0], u = f[1], v = f[2];
      // The products are per component, so each axis picks its own half extent. With size (2, 4,
      // 6), h is (1, 2, 3) and the +X face gets offset (1, 0, 0), du (0, 0, -3) and dv (0, 2, 0).
      const Vec3 c = centre + n * h;
      const Vec3 du = u * h, dv = v * h;
      const auto a = Vertex(c - du - dv, n, paint);
      const auto b = Vertex(c + du - dv, n, paint);
      const auto cc = Vertex(c + du + dv, n, paint);
      const auto d = Vertex(c - du + dv, n, paint);
      Quad(a, b, cc, d);
    }
  }

  // A surface of revolution about +Y: rings from the bottom pole (t = 0) to the top (t = 1),
  // `profile(t)` giving (radius, height) and `normal(t, angle)` the outward normal.
  template <class Profile, class Normal>
  void Revolve(const Vec3& centre, const Vec3& scale, int slices, int rings, Profile profile,
               Normal normal, const Vec4& paint) {
    // Earlier parts may already be in the mesh, so this part's indices start from here.
    const auto first = static_cast<std::uint16_t>(out_.vertices.size());
    for (int r = 0; r <= rings; ++r) {
      const float t = static_cast<float>(r) / static_cast<float>(rings);
      const Vec2 rh = profile(t);
      // The last column repeats the position of the first, closing the seam with slices + 1
      // vertices a ring.
      for (int s = 0; s <= slices; ++s) {
        // Angle 0 points along +Z and grows towards +X, which is counter-clockwise seen from
        // above; the winding below relies on it.
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(slices);
        const Vec3 p(rh.x * std::sin(a), rh.y, rh.x * std::cos(a));
        // Dividing by the scale keeps normals perpendicular to a surface stretched unevenly;
        // multiplying would tilt them. No component of the scale may be zero.
        const Vec3 n = glm::normalize(normal(t, a) / scale);
        Vertex(centre + p * scale, n, paint);
      }
    }
    const int row = slices + 1;
    for (int r = 0; r < rings; ++r) {
      for (int s = 0; s < slices; ++s) {
        // a is on the lower ring and b straight above it. With 24 slices and first = 0, the first
        // quad is 0, 1, 26, 25. At a pole a ring shrinks to a point, and one triangle of each quad
        // there collapses to practically nothing.
        const auto a = static_cast<std::uint16_t>(first + r * row + s);
        const auto b = static_cast<std::uint16_t>(a + row);
        Quad(a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(b + 1), b);
      }
    }
  }

  // An ellipsoid of `radii` around `centre`.
  void Ellipsoid(const Vec3& centre, const Vec3& radii, int slices, int rings, const Vec4& paint) {
    // Traces a unit half-circle from latitude -90° to 90°: t = 0 gives (0, -1), 0.5 gives (1, 0)
    // and 1 gives (0, 1). Revolve then stretches it by the radii.
    auto point = [](float t) {
      const float phi = kPi * (t - 0.5f);
      return Vec2(std::cos(phi), std::sin(phi));
    };
    auto normal = [](float t, float a) {
      const float phi = kPi * (t - 0.5f);
      return Vec3(std::cos(phi) * std::sin(a), std::sin(phi), std::cos(phi) * std::cos(a));
    };
    Revolve(centre, radii, slices, rings, point, normal, paint);
  }

  // A disc facing `up` (+1) or down (−1) at height y.
  void Disc(float y, float radius, float up, int slices, const Vec4& paint) {
    const Vec3 n(0, up, 0);
    // The rim gets its own vertices even where a side wall meets it, so that the edge is shaded
    // sharp.
    const auto centre = Vertex({0, y, 0}, n, paint);
    const auto first = static_cast<std::uint16_t>(out_.vertices.size());
    for (int s = 0; s <= slices; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(slices);
      Vertex({radius * std::sin(a), y, radius * std::cos(a)}, n, paint);
    }
    for (int s = 0; s < slices; ++s) {
      const auto a = static_cast<std::uint16_t>(first + s);
      const auto b = static_cast<std::uint16_t>(a + 1);
      // Rising angles run counter-clockwise only when seen from above, so a disc facing down swaps
      // the two rim vertices.
      if (up > 0) {
        Triangle(centre, a, b);
      } else {
        Triangle(centre, b, a);
      }
    }
  }

 private:
  MeshData& out_;
};

constexpr int kSlices = 24;

// The wall is straight, so one band from y = -1 to 1 is enough; the discs close its open ends.
void Cylinder(MeshBuilder& b) {
  auto side = [](float t) { return Vec2(0.5f, 2 * t - 1); };
  auto normal = [](float, float a) { return Vec3(std::sin(a), 0, std::cos(a)); };
  b.Revolve(Vec3(0), Vec3(1), kSlices, 1, side, normal, kOwnColour);
  b.Disc(1, 0.5f, 1, kSlices, kOwnColour);
  b.Disc(-1, 0.5f, -1, kSlices, kOwnColour);
}

void Capsule(MeshBuilder& b) {
  // Bottom half-sphere (t 0..0.5 of a sphere), the straight part, the top half-sphere.
  constexpr int kHalf = 8;
  // lowT is where the half starts on a whole sphere: 0 covers latitudes -90° to 0°, 0.5 covers 0°
  // to 90°. cap(0, -0.5) runs from (0, -1) to (0.5, -0.5), just where the straight side begins.
  auto cap = [](float lowT, float yOffset) {
    return [=](float t) {
      const float phi = kPi * (lowT + t * 0.5f - 0.5f);
      return Vec2(0.5f * std::cos(phi), yOffset + 0.5f * std::sin(phi));
    };
  };
  // Uses the same latitude as cap, so the normals are horizontal at the joint and match the
  // side's, leaving no crease.
  auto capNormal = [](float lowT) {
    return [=](float t, float a) {
      const float phi = kPi * (lowT + t * 0.5f - 0.5f);
      return Vec3(std::cos(phi) * std::sin(a), std::sin(phi), std::cos(phi) * std::cos(a));
    };
  };
  b.Revolve(Vec3(0), Vec3(1), kSlices, kHalf, cap(0, -0.5f), capNormal(0), kOwnColour);
  auto side = [](float t) { return Vec2(0.5f, t - 0.5f); };
  auto sideNormal = [](float, float a) { return Vec3(std::sin(a), 0, std::cos(a)); };
  b.Revolve(Vec3(0), Vec3(1), kSlices, 1, side, sideNormal, kOwnColour);
  b.Revolve(Vec3(0), Vec3(1), kSlices, kHalf, cap(0.5f, 0.5f), capNormal(0.5f), kOwnColour);
}

void Plane(MeshBuilder& b) {
  const Vec3 n(0, 1, 0);
  const auto a = b.Vertex({-0.5f, 0, -0.5f}, n, kOwnColour);
  const auto c = b.Vertex({0.5f, 0, -0.5f}, n, kOwnColour);
  const auto d = b.Vertex({0.5f, 0, 0.5f}, n, kOwnColour);
  const auto e = b.Vertex({-0.5f, 0, 0.5f}, n, kOwnColour);
  // This order is counter-clockwise from above; a, c, d, e would face down.
  b.Quad(a, e, d, c);
}

// A rubber duck: a round body, a head forward and up, a tail tip, an orange beak and two
// black eyes.
void Duck(MeshBuilder& b) {
  // Alpha 1 keeps these colours whatever the renderer's colour is.
  const Vec4 beak(1.0f, 0.55f, 0.08f, 1);
  const Vec4 eye(0.05f, 0.05f, 0.06f, 1);
  // The parts are closed ellipsoids that simply overlap. From the tail's back at z = -0.54 to the
  // beak's tip at z = 0.60 the duck is 1.14 long.
  b.Ellipsoid({0, -0.02f, -0.02f}, {0.36f, 0.26f, 0.46f}, kSlices, 14, kOwnColour);
  b.Ellipsoid({0, 0.36f, 0.24f}, {0.21f, 0.21f, 0.21f}, kSlices, 12, kOwnColour);
  b.Ellipsoid({0, 0.14f, -0.44f}, {0.11f, 0.14f, 0.1f}, 12, 8, kOwnColour);
  b.Ellipsoid({0, 0.31f, 0.48f}, {0.11f, 0.04f, 0.12f}, 12, 6, beak);
  b.Ellipsoid({0.1f, 0.42f, 0.41f}, {0.035f, 0.035f, 0.035f}, 8, 6, eye);
  b.Ellipsoid({-0.1f, 0.42f, 0.41f}, {0.035f, 0.035f, 0.035f}, 8, 6, eye);
}

}  // namespace

// A value outside the enum matches no case and gives an empty mesh.
MeshData BuildMesh(PrimitiveMesh mesh) {
  MeshData out;
  MeshBuilder b(out);
  switch (mesh) {
    case PrimitiveMesh::Cube:
      b.Box(Vec3(0), Vec3(1), kOwnColour);
      break;
    case PrimitiveMesh::Sphere:
      b.Ellipsoid(Vec3(0), Vec3(0.5f), kSlices, 16, kOwnColour);
      break;
    case PrimitiveMesh::Capsule:
      Capsule(b);
      break;
    case PrimitiveMesh::Cylinder:
      Cylinder(b);
      break;
    case PrimitiveMesh::Plane:
      Plane(b);
      break;
    case PrimitiveMesh::Duck:
      Duck(b);
      break;
  }
  return out;
}

}  // namespace platform
