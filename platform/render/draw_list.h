#pragma once

#include <array>
#include <vector>

#include "platform/render/gpu_device.h"
#include "platform/render/mesh_renderer.h"

namespace platform {

class Camera;
class Canvas;
class Engine;
class EventSystem;
class Object;
class Scene;

// What one frame draws, read from the scenes in one pass: the instances of each built-in
// mesh (so that each mesh is one draw call), the outlines of glowing highlighted objects,
// the camera, the light and the cross-hair. Clearing keeps the room of every list, so a
// frame allocates nothing once the lists have grown.
struct DrawList {
  std::array<std::vector<MeshInstance>, kPrimitiveMeshCount> meshes;
  std::array<std::vector<MeshInstance>, kPrimitiveMeshCount> outlines;
  const Camera* camera = nullptr;
  const Light* light = nullptr;
  const Crosshair* crosshair = nullptr;
  std::vector<const Canvas*> canvases;       // root canvases, enabled and active
  const EventSystem* eventSystem = nullptr;  // the first enabled one

  void Clear();
  [[nodiscard]] std::size_t InstanceCount() const;
};

// The look of a highlighted object: its own colour brightened, and an outline.
inline constexpr float kHighlightGlow = 0.45f;
inline const Vec4 kOutlineColor{1.0f, 0.93f, 0.45f, 1};
// A particle burst lasts this long after a play; the effect object's scale sizes it.
inline constexpr double kBurstSeconds = 0.45;

// Fills `out` from every loaded scene's active objects at game time `time`. The camera is
// the first enabled camera on an object tagged "MainCamera", else the first enabled one;
// the light and the cross-hair the first enabled ones. `scenes` is scratch room.
void CollectDrawList(const Engine& engine, double time, DrawList& out, std::vector<Scene*>& scenes);

}  // namespace platform
