#pragma once

#include <memory>
#include <string>

namespace platform {

// An OpenGL 3.3 core context with no window and no display, through EGL's surfaceless
// platform (Mesa's software rasteriser on a machine without a GPU). Current on the thread
// that created it from creation to destruction. Draw into a framebuffer object.
class OffscreenContext {
 public:
  // The context, or null with `why` saying what failed.
  [[nodiscard]] static std::unique_ptr<OffscreenContext> Create(std::string& why);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

 private:
  OffscreenContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace platform
