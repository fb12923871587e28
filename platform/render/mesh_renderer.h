#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace platform {

// The built-in shapes a MeshRenderer draws, each about one unit across around its object's
// origin: a 1×1×1 cube, a sphere of diameter 1, a capsule and a cylinder of diameter 1 and
// height 2 along +Y, a 1×1 plane facing +Y, and a rubber duck about 1 long facing +Z.
enum class PrimitiveMesh { Cube, Sphere, Capsule, Cylinder, Plane, Duck };
inline constexpr int kPrimitiveMeshCount = 6;

// Draws a built-in mesh with its object's world transform, lit by the scene's Light, in
// `color`, plus `emission` added after lighting (black: none). The mesh is first scaled by
// `size` and moved by `center` in the object's local space (as a box collider's fields
// are), so a renderer can match its object's collider. Colour channels are 0..1
// (`duckhouse check` refuses others; drawing clamps them). Drawn while enabled and active.
class MeshRenderer final : public Component {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Cube;
  Vec3 size{1, 1, 1};
  Vec3 center{0, 0, 0};
  Color color{1, 1, 1, 1};
  Color emission{0, 0, 0, 1};
};

// The sun of a scene: light of `color` × `intensity` travelling along its object's forward
// axis (+Z), over an `ambient` light that reaches every surface. Distance fades towards
// `fogColor` (also the sky) by `fogDensity` per unit, exponentially. The first enabled light
// wins; without one the renderer uses these defaults from above.
class Light final : public Component {
 public:
  Color color{1.0f, 0.96f, 0.9f, 1};
  float intensity = 0.75f;
  Color ambient{0.42f, 0.44f, 0.5f, 1};
  Color fogColor{0.62f, 0.74f, 0.86f, 1};
  float fogDensity = 0.012f;
};

// A cross-hair in the middle of the screen, drawn over everything while enabled and active.
class Crosshair final : public Component {
 public:
  Color color{1, 1, 1, 0.9f};
  float size = 22;      // arm to arm, pixels at 1080 lines
  float thickness = 3;  // pixels at 1080 lines
};

}  // namespace platform
