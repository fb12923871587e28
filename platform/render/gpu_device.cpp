/*
 * Draws instanced, lit meshes and flat textured triangles into an offscreen framebuffer through
 * OpenGL or OpenGL ES, then reads the picture back or copies it to the window. A GL context must
 * be current from construction through destruction. Mesh and texture ids are positions in the
 * device's arrays plus one, so 0 means none. A frame starts with BeginFrame, which sizes and
 * clears the target; SetLighting must come before the DrawMesh calls that rely on it, and Draw2D
 * goes on top. Both draw methods set the depth, culling and blending state they need, so neither
 * depends on what the other left behind.
 */
#include "platform/render/gpu_device.h"

#include <algorithm>
#include <cstddef>

#include <epoxy/gl.h>
#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>

namespace platform {
namespace {

// The shader bodies keep to what GLSL 3.30 core and GLSL ES 3.00 share; the first line is
// chosen for the context at hand.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aPaint;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
uniform mat4 uViewProj;
uniform float uInflate;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vEmission;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  // Parts painted a colour of their own (eyes, a beak) sit on the body: only the body grows.
  vec4 world = model * vec4(aPosition + aNormal * uInflate * (1.0 - aPaint.a), 1.0);
  vWorld = world.xyz;
  vNormal = mat3(model) * aNormal;
  vColor = vec4(mix(iColor.rgb, aPaint.rgb, aPaint.a), iColor.a);
  vEmission = iEmission.rgb;
  gl_Position = uViewProj * world;
}
)";

// uLightDir points the way the light travels, hence the minus sign: a surface facing the light
// gets a diffuse of 1, one edge-on 0 and one facing away 0.25. With uOutline at 1 the shaded
// colour is replaced by the plain emission. Fog is mixed in last, so outlines fade with distance
// as well; a density of 0.01 at 100 units gives 1 - exp(-1), about 0.63 fog.
constexpr const char* kLitFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec3 vEmission;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uOutline;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  // Half of the light wraps round to the unlit side, so that walls facing away from the
  // sun still show their shape.
  float facing = dot(n, -uLightDir);
  float diffuse = max(facing, 0.0) + 0.25 * max(-facing, 0.0);
  vec3 lit = vColor.rgb * (uAmbient + uLightColor * diffuse) + vEmission;
  lit = mix(lit, vEmission, uOutline);
  float fog = 1.0 - exp(-uFogDensity * length(vWorld - uEye));
  fragColor = vec4(mix(lit, uFogColor, fog), 1.0);
}
)";

// Positions are pixels from the lower-left corner: on a screen 800 wide, x = 0 lands at -1, 400 at
// 0 and 800 at 1.
constexpr const char* kFlatVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture's red channel scales only the alpha. A vertex colour drawn from a fully covered
// texel comes out unchanged, which lets plain shapes and text share one texture and one draw call.
constexpr const char* kFlatFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uCoverage;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vec4(vColor.rgb, vColor.a * texture(uCoverage, vUV).r);
}
)";

// The #version line must come before everything else in a shader, so it is put in front of the
// body. GLSL ES has no default float precision in fragment shaders and needs one declared.
std::string Header() {
  return epoxy_is_desktop_gl() ? "#version 330 core\n"
                               : "#version 300 es\nprecision highp float;\n";
}

// Returns a shader the caller must delete. On failure the log is read before the shader is
// deleted, as it goes away with it.
unsigned Compile(GLenum kind, const char* body) {
  const std::string source = Header() + body;
  const char* text = source.c_str();
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw GpuError(fmt::format("a shader did not compile: {}", log));
  }
  return shader;
}

unsigned Link(const char* vertex, const char* fragment) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it together with the program, so the
  // program returned is all that is left to own.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    throw GpuError(fmt::format("a shader program did not link: {}", log));
  }
  return program;
}

const void* Offset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // GL takes buffer offsets as pointers
}

}  // namespace

GpuDevice::GpuDevice() {
  litProgram_ = Link(kLitVertex, kLitFragment);
  flatProgram_ = Link(kFlatVertex, kFlatFragment);
  // Locations are fixed once a program is linked, so they are looked up only here. A uniform the
  // compiler dropped gives -1, which the glUniform calls silently ignore.
  uViewProj_ = glGetUniformLocation(litProgram_, "uViewProj");
  uEye_ = glGetUniformLocation(litProgram_, "uEye");
  uLightDir_ = glGetUniformLocation(litProgram_, "uLightDir");
  uLightColor_ = glGetUniformLocation(litProgram_, "uLightColor");
  uAmbient_ = glGetUniformLocation(litProgram_, "uAmbient");
  uFogColor_ = glGetUniformLocation(litProgram_, "uFogColor");
  uFogDensity_ = glGetUniformLocation(litProgram_, "uFogDensity");
  uInflate_ = glGetUniformLocation(litProgram_, "uInflate");
  uOutline_ = glGetUniformLocation(litProgram_, "uOutline");
  uScreen_ = glGetUniformLocation(flatProgram_, "uScreen");
  uCoverage_ = glGetUniformLocation(flatProgram_, "uCoverage");

  // Created before any mesh, because CreateMesh ties each mesh's vertex array to this buffer.
  glGenBuffers(1, &instanceBuffer_);
  glGenVertexArrays(1, &vao2d_);
  glGenBuffers(1, &vbo2d_);
  glBindVertexArray(vao2d_);
  // glVertexAttribPointer records whichever buffer is bound at the time, so vbo2d_ must be bound
  // before the attributes are described. Growing it later keeps its name, so the vertex array
  // stays valid.
  glBindBuffer(GL_ARRAY_BUFFER, vbo2d_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                        Offset(offsetof(Vertex2D, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), Offset(offsetof(Vertex2D, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                        Offset(offsetof(Vertex2D, color)));
  glBindVertexArray(0);
  // GL keeps errors until they are asked for, so this one check covers all the calls above. It
  // also reports an error left over from before the constructor.
  if (const GLenum e = glGetError(); e != GL_NO_ERROR)
    throw GpuError(fmt::format("setting up the GL device failed (GL error 0x{:x})", e));
}

GpuDevice::~GpuDevice() {
  for (const Mesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  if (!textures_.empty())
    glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteVertexArrays(1, &vao2d_);
  glDeleteBuffers(1, &vbo2d_);
  // The target and its two buffers are created together by the first BeginFrame, so a device that
  // never drew has none of them.
  if (fbo_) {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colorBuffer_);
    glDeleteRenderbuffers(1, &depthBuffer_);
  }
  glDeleteProgram(litProgram_);
  glDeleteProgram(flatProgram_);
}

std::string GpuDevice::Describe() const {
  // glGetString returns null on an error, which formatting must not receive.
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return fmt::format("{} ({})", renderer ? renderer : "?", version ? version : "?");
}

// Uploads a mesh and records its whole input layout in one vertex array: locations 0 to 2 advance
// per vertex, 3 to 8 per instance. The numbers must match the layout lines of kLitVertex. Indices
// are 16 bits wide, so a mesh can address at most 65536 vertices.
MeshId GpuDevice::CreateMesh(const MeshData& data) {
  Mesh m;
  m.indexCount = static_cast<int>(data.indices.size());
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        Offset(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        Offset(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        Offset(offsetof(MeshVertex, paint)));
  // The index buffer binding is part of the vertex array, so it is made while m.vao is bound and
  // must not be undone before that is unbound. The GL_ARRAY_BUFFER binding is not, so it can move
  // on to the instance buffer below.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
               data.indices.data(), GL_STATIC_DRAW);
  // Per-instance attributes from the shared instance buffer.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // A matrix does not fit in one attribute; its four columns take locations 3 to 6, each one Vec4
  // further into the model. The divisor of 1 makes GL step to the next value once per instance
  // instead of once per vertex.
  for (int column = 0; column < 4; ++column) {
    const GLuint location = 3 + static_cast<GLuint>(column);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          Offset(offsetof(MeshInstance, model) + sizeof(Vec4) * column));
    glVertexAttribDivisor(location, 1);
  }
  glEnableVertexAttribArray(7);
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                        Offset(offsetof(MeshInstance, color)));
  glVertexAttribDivisor(7, 1);
  glEnableVertexAttribArray(8);
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                        Offset(offsetof(MeshInstance, emission)));
  glVertexAttribDivisor(8, 1);
  glBindVertexArray(0);
  meshes_.push_back(m);
  // The size after adding is the new mesh's index plus one, which keeps 0 free.
  return MeshId{static_cast<std::uint32_t>(meshes_.size())};
}

TextureId GpuDevice::CreateCoverageTexture(int width, int height) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Starts the texture at zero coverage, so texels not yet uploaded draw nothing.
  std::vector<std::uint8_t> zeros(static_cast<std::size_t>(width) * height, 0);
  // Rows of single-byte texels may have any length, while GL by default expects each to start on a
  // multiple of 4 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  textures_.push_back(texture);
  return TextureId{static_cast<std::uint32_t>(textures_.size())};
}

// `pixels` points at the first texel of the rectangle itself, not of the whole image, and `stride`
// is the length of a full source row in texels. An id that names no texture is ignored.
void GpuDevice::UpdateCoverageTexture(TextureId texture, int x, int y, int width, int height,
                                      const std::uint8_t* pixels, int stride) {
  if (texture.value == 0 || texture.value > textures_.size()) return;
  glBindTexture(GL_TEXTURE_2D, textures_[texture.value - 1]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, stride);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RED, GL_UNSIGNED_BYTE, pixels);
  // The row length is global GL state; back at 0 it means tightly packed rows, which
  // CreateCoverageTexture counts on.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Does nothing while the size stays the same. A new size keeps the GL names but gives the buffers
// new storage, so the previous picture is lost.
void GpuDevice::EnsureTarget(int width, int height) {
  if (fbo_ && width == width_ && height == height_) return;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
  }
  width_ = width;
  height_ = height;
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw GpuError(fmt::format("cannot make a {}x{} drawing target", width, height));
}

void GpuDevice::BeginFrame(int width, int height, const Color& clear) {
  // A width or height of zero or less becomes 1, as a framebuffer without area is not complete and
  // would make EnsureTarget throw.
  EnsureTarget(std::max(width, 1), std::max(height, 1));
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  // glClear leaves the depth buffer untouched while depth writes are off, so they are turned on
  // first.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawCalls_ = 0;
}

// Uniform values stay with the program, so one call serves all later DrawMesh calls until the next
// one.
void GpuDevice::SetLighting(const SceneLighting& l) {
  glUseProgram(litProgram_);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(l.viewProjection));
  glUniform3fv(uEye_, 1, glm::value_ptr(l.eye));
  glUniform3fv(uLightDir_, 1, glm::value_ptr(l.lightDirection));
  glUniform3fv(uLightColor_, 1, glm::value_ptr(l.lightColor));
  glUniform3fv(uAmbient_, 1, glm::value_ptr(l.ambient));
  glUniform3fv(uFogColor_, 1, glm::value_ptr(l.fogColor));
  glUniform1f(uFogDensity_, l.fogDensity);
}

// At least doubles, so a slowly growing scene reallocates rarely: from 1000 bytes, a need of 1100
// gives 2000 and a need of 5000 gives 5000. The new storage is undefined, so this has to run
// before the instances are uploaded.
void GpuDevice::GrowInstanceBuffer(std::size_t bytes) {
  if (bytes <= instanceCapacity_) return;
  instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
               GL_STREAM_DRAW);
}

void GpuDevice::DrawMesh(MeshId mesh, std::span<const MeshInstance> instances, float inflate) {
  if (instances.empty() || mesh.value == 0 || mesh.value > meshes_.size()) return;
  const Mesh& m = meshes_[mesh.value - 1];
  const std::size_t bytes = instances.size_bytes();
  GrowInstanceBuffer(bytes);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // Each draw overwrites the buffer from its start. GL runs commands in order, so draws already
  // issued still use the instances they were given.
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());

  glUseProgram(litProgram_);
  glUniform1f(uInflate_, inflate);
  // A positive inflate means an outline pass: the shader then shows the emission unshaded, and the
  // culling below is reversed.
  glUniform1f(uOutline_, inflate > 0 ? 1.0f : 0.0f);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  // Meshes wind counter-clockwise about their outward normals in the engine's left-handed
  // space, which is clockwise on screen. An outline shows the back faces of a grown copy.
  glFrontFace(GL_CW);
  glCullFace(inflate > 0 ? GL_FRONT : GL_BACK);
  glBindVertexArray(m.vao);
  // The null pointer is an offset of 0 into the index buffer recorded in the vertex array.
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(instances.size()));
  glBindVertexArray(0);
  ++drawCalls_;
}

void GpuDevice::Grow2DBuffer(std::size_t bytes) {
  if (bytes <= capacity2d_) return;
  capacity2d_ = std::max(bytes, capacity2d_ * 2);
  glBindBuffer(GL_ARRAY_BUFFER, vbo2d_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity2d_), nullptr, GL_STREAM_DRAW);
}

// Draws a plain triangle list, three vertices each, blended in the order given. There is no depth
// test, so later triangles cover earlier ones and the meshes drawn before.
void GpuDevice::Draw2D(std::span<const Vertex2D> vertices, TextureId coverage) {
  if (vertices.empty() || coverage.value == 0 || coverage.value > textures_.size()) return;
  Grow2DBuffer(vertices.size_bytes());
  glBindBuffer(GL_ARRAY_BUFFER, vbo2d_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size_bytes()),
                  vertices.data());
  glUseProgram(flatProgram_);
  // The size of the offscreen target set by BeginFrame, not that of the window.
  glUniform2f(uScreen_, static_cast<float>(width_), static_cast<float>(height_));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textures_[coverage.value - 1]);
  glUniform1i(uCoverage_, 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha uses a source factor of 1 so that an opaque target stays opaque: source alpha 0.5 over 1
  // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(vao2d_);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glBindVertexArray(0);
  ++drawCalls_;
}

// Resizes `rgba` to four bytes per pixel of the offscreen target and leaves the top row first.
void GpuDevice::ReadPixels(std::vector<std::uint8_t>& rgba) const {
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  rgba.resize(row * static_cast<std::size_t>(height_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows run from the bottom; images from the top.
  std::vector<std::uint8_t> swap(row);
  // Swaps rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places, and the
  // middle one stays.
  for (int y = 0; y < height_ / 2; ++y) {
    std::uint8_t* a = rgba.data() + row * static_cast<std::size_t>(y);
    std::uint8_t* b = rgba.data() + row * static_cast<std::size_t>(height_ - 1 - y);
    std::copy(a, a + row, swap.data());
    std::copy(b, b + row, a);
    std::copy(swap.data(), swap.data() + row, b);
  }
}

// Copies the target to framebuffer 0, stretched with linear filtering when the sizes differ.
// Swapping the window's buffers is left to the caller.
void GpuDevice::PresentToDefault(int width, int height) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // Makes the offscreen target current again for both reading and drawing, so that later draws do
  // not go to the window.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

}  // namespace platform
