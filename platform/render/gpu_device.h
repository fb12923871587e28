#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/meshes.h"

namespace platform {

// A failure of the GL context or of a shader, with what failed.
class GpuError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// GPU resources are small ids; 0 is none.
struct MeshId {
  std::uint32_t value = 0;
};
struct TextureId {
  std::uint32_t value = 0;
};

// One drawn copy of a mesh: its world matrix, its colour and its own light.
struct MeshInstance {
  glm::mat4 model{1};
  Vec4 color{1};
  Vec4 emission{0};
};

// A vertex of screen-space drawing: pixels from the lower-left corner, a texel of the
// coverage texture (its alpha), a colour.
struct Vertex2D {
  Vec2 position;
  Vec2 uv;
  Vec4 color;
};

// What the lit shader needs of the scene, for one frame.
struct SceneLighting {
  glm::mat4 viewProjection{1};
  Vec3 eye{0};
  Vec3 lightDirection{0, -1, 0};  // where the light travels, unit length
  Vec3 lightColor{1};
  Vec3 ambient{0.4f};
  Vec3 fogColor{0.6f};
  float fogDensity = 0;
};

// Drawing on the OpenGL 3.3 core or GLES 3.0 context current on this thread, into an
// off-screen colour and depth target the size of the frame. The shaders are the common
// subset of both languages. Construction compiles them (GpuError when it cannot). Every
// call needs the same context current. Neither copied nor moved.
class GpuDevice {
 public:
  GpuDevice();
  ~GpuDevice();
  GpuDevice(const GpuDevice&) = delete;
  GpuDevice& operator=(const GpuDevice&) = delete;

  [[nodiscard]] MeshId CreateMesh(const MeshData& data);
  // A one-channel coverage texture (sampled as alpha), zero-filled.
  [[nodiscard]] TextureId CreateCoverageTexture(int width, int height);
  void UpdateCoverageTexture(TextureId texture, int x, int y, int width, int height,
                             const std::uint8_t* pixels, int stride);

  // Starts a frame of `width` × `height` pixels cleared to `clear`.
  void BeginFrame(int width, int height, const Color& clear);
  void SetLighting(const SceneLighting& lighting);
  // Draws every instance of a mesh in one call. An outline pass draws the back faces pushed
  // out along their normals by `inflate` (mesh units), in the instances' emission only.
  void DrawMesh(MeshId mesh, std::span<const MeshInstance> instances, float inflate = 0);
  // Draws triangles in screen space over what is there, blended by alpha.
  void Draw2D(std::span<const Vertex2D> vertices, TextureId coverage);

  // The finished frame, rows from the top, 4 bytes a pixel (RGBA).
  void ReadPixels(std::vector<std::uint8_t>& rgba) const;
  // Copies the frame to the window's framebuffer (0), scaled to `width` × `height`.
  void PresentToDefault(int width, int height) const;

  [[nodiscard]] int FrameWidth() const { return width_; }
  [[nodiscard]] int FrameHeight() const { return height_; }
  // Draw calls since BeginFrame.
  [[nodiscard]] int DrawCalls() const { return drawCalls_; }
  // The context's GL_RENDERER and GL_VERSION, for the log.
  [[nodiscard]] std::string Describe() const;

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  void EnsureTarget(int width, int height);
  void GrowInstanceBuffer(std::size_t bytes);
  void Grow2DBuffer(std::size_t bytes);

  unsigned litProgram_ = 0, flatProgram_ = 0;
  unsigned instanceBuffer_ = 0;
  std::size_t instanceCapacity_ = 0;
  unsigned vao2d_ = 0, vbo2d_ = 0;
  std::size_t capacity2d_ = 0;
  unsigned fbo_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
  int width_ = 0, height_ = 0;
  int drawCalls_ = 0;
  std::vector<Mesh> meshes_;
  std::vector<unsigned> textures_;
  // Uniform locations.
  int uViewProj_ = -1, uEye_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1,
      uFogColor_ = -1, uFogDensity_ = -1, uInflate_ = -1, uOutline_ = -1;
  int uScreen_ = -1, uCoverage_ = -1;
};

}  // namespace platform
