/*
 * Walks the object trees of the loaded scenes depth first and sorts what it meets into the lists
 * of one frame. A single Collector serves all scenes, so the choice of the first camera, light or
 * cross-hair holds across them. Highlighting is handed down from parent to child, while particle
 * bursts are worked out afresh from the time since their last play. The result holds plain
 * pointers to components, so it must be used before any of those are destroyed.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/kits/highlight_effect.h"
#include "platform/kits/particle_effect.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"

namespace platform {
namespace {

Vec4 Clamped(const Color& c) {
  return glm::clamp(Vec4(c.r, c.g, c.b, c.a), Vec4(0), Vec4(1));
}

// Directions of a burst's particles: fixed, so that pictures repeat.
constexpr int kBurstParticles = 14;
// Spreads directions evenly over a sphere: y falls in equal steps from 0.929 (i = 0) to -0.929 (i
// = 13) while the angle turns by the golden angle. The radius r completes each vector to unit
// length.
Vec3 BurstDirection(int i) {
  const float golden = 2.39996323f;
  const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / kBurstParticles;
  const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
  const float a = golden * static_cast<float>(i);
  return Vec3(r * std::cos(a), y, r * std::sin(a));
}

class Collector {
 public:
  Collector(double time, DrawList& out) : time_(time), out_(out) {}

  // An inactive object ends the walk here, so its children are not drawn either. `glowing` is
  // passed by value: a highlight reaches the object's descendants but not its siblings.
  void Visit(const Object& object, bool glowing) {
    if (!object.ActiveSelf()) return;
    // Highlights are gathered in a pass of their own, because a HighlightEffect may come after the
    // MeshRenderer it affects in the component list.
    for (const auto& owned : object.Components()) {
      const Component* c = owned.get();
      if (!c->IsAlive() || !c->Enabled()) continue;
      if (const auto* h = dynamic_cast<const HighlightEffect*>(c)) {
        glowing = glowing || h->highlighted;
      }
    }
    for (const auto& owned : object.Components()) {
      const Component* c = owned.get();
      if (!c->IsAlive() || !c->Enabled()) continue;
      if (const auto* r = dynamic_cast<const MeshRenderer*>(c)) {
        AddMesh(object, *r, glowing);
      } else if (const auto* p = dynamic_cast<const ParticleEffect*>(c)) {
        AddBurst(*p);
      } else if (const auto* cam = dynamic_cast<const Camera*>(c)) {
        // The first camera is taken provisionally and gives way once, to the first tagged one.
        // With cameras A (untagged), B and C (both tagged), A is taken, B replaces it and C is
        // ignored.
        if (!out_.camera || (!mainTagged_ && object.CompareTag("MainCamera"))) {
          mainTagged_ = object.CompareTag("MainCamera");
          out_.camera = cam;
        }
      } else if (const auto* l = dynamic_cast<const Light*>(c)) {
        if (!out_.light) out_.light = l;
      } else if (const auto* x = dynamic_cast<const Crosshair*>(c)) {
        if (!out_.crosshair) out_.crosshair = x;
      } else if (const auto* canvas = dynamic_cast<const Canvas*>(c)) {
        if (canvas->IsRootCanvas()) out_.canvases.push_back(canvas);
      } else if (const auto* events = dynamic_cast<const EventSystem*>(c)) {
        if (!out_.eventSystem) out_.eventSystem = events;
      }
    }
    for (const auto& child : object.Children())
      Visit(*child, glowing);
  }

 private:
  void AddMesh(const Object& object, const MeshRenderer& r, bool glowing) {
    const auto index = static_cast<std::size_t>(r.mesh);
    if (index >= out_.meshes.size()) return;
    MeshInstance instance;
    // The right-hand matrix scales the built-in mesh by the renderer's size and moves it to its
    // center, both in object space, before the object's own transform applies.
    instance.model =
        object.WorldMatrix() * glm::mat4(r.size.x, 0, 0, 0, 0, r.size.y, 0, 0, 0, 0, r.size.z, 0,
                                         r.center.x, r.center.y, r.center.z, 1);
    instance.color = Clamped(r.color);
    instance.emission = Clamped(r.emission);
    if (glowing) {
      // The glow is added after clamping, so the emission may exceed 1 here. The outline is copied
      // with the same model matrix; it has to be enlarged when it is drawn.
      instance.emission += instance.color * kHighlightGlow;
      MeshInstance outline = instance;
      outline.emission = kOutlineColor;
      out_.outlines[index].push_back(outline);
    }
    out_.meshes[index].push_back(instance);
  }

  void AddBurst(const ParticleEffect& p) {
    if (!p.IsPlaying() || p.LastPlayTime() < 0) return;
    const double age = time_ - p.LastPlayTime();
    // A play time later than `time` gives a negative age and draws nothing.
    if (age < 0 || age > kBurstSeconds) return;
    const float t = static_cast<float>(age / kBurstSeconds);
    // The effect object's scale sizes its burst (a muzzle flash is small).
    const Vec3 lossy = p.GetObject().LossyScale();
    // The largest absolute axis is used, so mirrored scales still give a positive size and uneven
    // ones still give regular cubes.
    const float scale = std::max({std::fabs(lossy.x), std::fabs(lossy.y), std::fabs(lossy.z)});
    // Over the burst, t runs from 0 to 1: cubes shrink from 0.08 to 0.01 and their distance below
    // grows from 0.05 to 0.65, all times the scale.
    const float size = (0.07f * (1.0f - t) + 0.01f) * scale;
    const Vec3 origin = p.LastPlayPosition();
    auto& cubes = out_.meshes[static_cast<std::size_t>(PrimitiveMesh::Cube)];
    for (int i = 0; i < kBurstParticles; ++i) {
      MeshInstance instance;
      const Vec3 position = origin + BurstDirection(i) * ((0.05f + 0.6f * t) * scale);
      instance.model = glm::mat4(size, 0, 0, 0, 0, size, 0, 0, 0, 0, size, 0, position.x,
                                 position.y, position.z, 1);
      instance.color = Vec4(1.0f, 0.8f, 0.3f, 1);
      instance.emission = Vec4(1.0f, 0.55f + 0.4f * (1.0f - t), 0.15f, 1);
      cubes.push_back(instance);
    }
  }

  double time_;
  DrawList& out_;
  // Whether the camera in out_ was taken from a tagged object, which makes the choice final.
  bool mainTagged_ = false;
};

}  // namespace

void DrawList::Clear() {
  for (auto& list : meshes)
    list.clear();
  for (auto& list : outlines)
    list.clear();
  camera = nullptr;
  light = nullptr;
  crosshair = nullptr;
  canvases.clear();
  eventSystem = nullptr;
}

// Counts the mesh instances only; outlines are left out.
std::size_t DrawList::InstanceCount() const {
  std::size_t n = 0;
  for (const auto& list : meshes)
    n += list.size();
  return n;
}

void CollectDrawList(const Engine& engine, double time, DrawList& out,
                     std::vector<Scene*>& scenes) {
  out.Clear();
  engine.LoadedScenes(scenes);
  Collector collector(time, out);
  for (const Scene* scene : scenes) {
    for (const auto& root : scene->Roots())
      collector.Visit(*root, false);
  }
}

}  // namespace platform
