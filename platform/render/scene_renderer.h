#pragma once

#include <array>
#include <filesystem>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/font_atlas.h"
#include "platform/render/gpu_device.h"
#include "platform/render/text_painter.h"
#include "platform/render/ui_painter.h"

namespace platform {

class Engine;
class Scene;

// What the latest frame cost.
struct FrameStats {
  int drawCalls = 0;
  std::size_t instances = 0;
};

// Draws an engine's scenes as the main camera sees them, then the screen overlay (the
// cross-hair, then the UI's canvases), on the current GL context. Neither copied nor moved.
class SceneRenderer {
 public:
  SceneRenderer(const Engine& engine, GpuDevice& gpu,
                std::vector<std::filesystem::path> fonts = DefaultFontFiles());
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Draws one frame of `width` × `height` pixels into the device's target.
  void Draw(int width, int height);
  [[nodiscard]] const FrameStats& Stats() const { return stats_; }
  [[nodiscard]] const DrawList& LastDrawList() const { return list_; }
  [[nodiscard]] FontAtlas& Fonts() { return atlas_; }

 private:
  void DrawWorld(int width, int height);
  void DrawOverlay(int width, int height);
  void UploadAtlas();

  const Engine& engine_;
  GpuDevice& gpu_;
  std::array<MeshId, kPrimitiveMeshCount> meshes_{};
  FontAtlas atlas_;
  TextureId atlasTexture_;
  TextPainter text_;
  UiPainter ui_;
  DrawList list_;
  std::vector<Scene*> scenes_;
  std::vector<Vertex2D> overlay_;
  FrameStats stats_;
};

}  // namespace platform
