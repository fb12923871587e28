/*
 * Turns the engine's scenes into one GPU frame. Draw collects a draw list, draws its meshes
 * through the camera, then builds one vertex list of cross-hair and UI triangles and draws that on
 * top. Both passes read list_, so collecting has to come first, and its light, camera and
 * cross-hair may each be null. The UI painter bakes glyphs as it goes, so the atlas is uploaded
 * between painting and the overlay's draw call.
 */
#include "platform/render/scene_renderer.h"

#include "platform/engine/engine.h"
#include "platform/render/camera.h"

namespace platform {
namespace {

Vec3 Rgb(const Color& c) {
  return Vec3(c.r, c.g, c.b);
}

}  // namespace

// text_ refers to atlas_ and ui_ to text_, so the three members must stay declared in that order.
SceneRenderer::SceneRenderer(const Engine& engine, GpuDevice& gpu,
                             std::vector<std::filesystem::path> fonts)
    : engine_(engine), gpu_(gpu), atlas_(std::move(fonts)), text_(atlas_), ui_(text_) {
  // Each mesh sits at its PrimitiveMesh value, the index DrawWorld also uses into the list's
  // meshes and outlines.
  for (int m = 0; m < kPrimitiveMeshCount; ++m)
    meshes_[static_cast<std::size_t>(m)] =
        gpu_.CreateMesh(BuildMesh(static_cast<PrimitiveMesh>(m)));
  atlasTexture_ = gpu_.CreateCoverageTexture(FontAtlas::kSize, FontAtlas::kSize);
}

void SceneRenderer::Draw(int width, int height) {
  CollectDrawList(engine_, engine_.GetTime().time, list_, scenes_);
  DrawWorld(width, height);
  DrawOverlay(width, height);
  stats_.drawCalls = gpu_.DrawCalls();
  stats_.instances = list_.InstanceCount();
}

void SceneRenderer::DrawWorld(int width, int height) {
  const Light defaults;
  const Light& light = list_.light ? *list_.light : defaults;
  gpu_.BeginFrame(width, height, light.fogColor);
  // The frame has already begun here, so without a camera the overlay still has a frame to go on.
  if (!list_.camera) return;
  const Camera& camera = *list_.camera;
  SceneLighting lighting;
  lighting.viewProjection = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
  lighting.eye = camera.GetObject().Position();
  lighting.lightDirection = list_.light ? glm::normalize(list_.light->GetObject().Forward())
                                        : glm::normalize(Vec3(0.3f, -1, 0.4f));
  lighting.lightColor = Rgb(light.color) * light.intensity;
  lighting.ambient = Rgb(light.ambient);
  lighting.fogColor = Rgb(light.fogColor);
  lighting.fogDensity = light.fogDensity;
  gpu_.SetLighting(lighting);
  for (std::size_t m = 0; m < meshes_.size(); ++m)
    gpu_.DrawMesh(meshes_[m], list_.meshes[m]);
  for (std::size_t m = 0; m < meshes_.size(); ++m)
    gpu_.DrawMesh(meshes_[m], list_.outlines[m], 0.06f);
}

void SceneRenderer::DrawOverlay(int width, int height) {
  overlay_.clear();
  // Cross-hair sizes are given for a screen 1080 pixels high: at 540, a size of 20 gives an arm of
  // 5 pixels.
  const float scale = static_cast<float>(height) / 1080.0f;
  if (const Crosshair* x = list_.crosshair) {
    const float arm = x->size * scale * 0.5f, t = std::max(1.0f, x->thickness * scale);
    const float cx = std::floor(static_cast<float>(width) * 0.5f);
    const float cy = std::floor(static_cast<float>(height) * 0.5f);
    const Vec4 colour(x->color.r, x->color.g, x->color.b, x->color.a);
    const Vec4 shadow(0, 0, 0, 0.45f * x->color.a);
    const float gap = arm * 0.35f;
    // A dark rim first, so the cross reads on light walls too.
    for (int pass = 0; pass < 2; ++pass) {
      // The rim pass grows each bar by one pixel on every side: it starts g earlier and is 2 * g
      // longer.
      const float g = pass == 0 ? 1.0f : 0.0f;
      const Vec4& c = pass == 0 ? shadow : colour;
      TextPainter::Rectangle({cx - arm - g, cy - t / 2 - g, arm - gap + 2 * g, t + 2 * g}, c,
                             overlay_);
      TextPainter::Rectangle({cx + gap - g, cy - t / 2 - g, arm - gap + 2 * g, t + 2 * g}, c,
                             overlay_);
      TextPainter::Rectangle({cx - t / 2 - g, cy - arm - g, t + 2 * g, arm - gap + 2 * g}, c,
                             overlay_);
      TextPainter::Rectangle({cx - t / 2 - g, cy + gap - g, t + 2 * g, arm - gap + 2 * g}, c,
                             overlay_);
    }
  }
  ui_.Paint(engine_, list_.canvases, list_.eventSystem, overlay_);
  UploadAtlas();
  gpu_.Draw2D(overlay_, atlasTexture_);
}

void SceneRenderer::UploadAtlas() {
  int first = 0, end = 0;
  if (!atlas_.TakeDirty(first, end)) return;
  // Whole rows are sent: a dirty range of 10 to 14 uploads 4 rows, starting 10 * kSize into the
  // pixels.
  gpu_.UpdateCoverageTexture(
      atlasTexture_, 0, first, FontAtlas::kSize, end - first,
      atlas_.Pixels() + static_cast<std::ptrdiff_t>(first) * FontAtlas::kSize, FontAtlas::kSize);
}

}  // namespace platform
