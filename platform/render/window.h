#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/math.h"

namespace platform {

// What a window reports between frames. Positions are pixels from the lower-left corner;
// a mouse delta is pixels moved, +y up.
struct WindowEvent {
  enum class Kind { Key, MouseMove, MouseButton, Resized, Focus, Closed };
  Kind kind = Kind::Closed;
  std::string_view key;       // Key: the keyboard control name ("space", "a", "leftArrow")
  std::string_view button;    // MouseButton: "left", "right" or "middle"
  bool down = false;          // Key, MouseButton; Focus: whether the window has focus
  Vec2 position{0};           // MouseMove
  Vec2 delta{0};              // MouseMove
  int width = 0, height = 0;  // Resized: the drawable size
};

// A resizable desktop window with an OpenGL 3.3 core context current on the creating
// thread (SDL2). Neither copied nor moved.
class Window {
 public:
  // The window, or null with `why` saying what failed (no display, no GL 3.3 context). SDL's
  // off-screen video driver is used only when SDL_VIDEODRIVER names it. A
  // size larger than nine tenths of the desktop is shrunk to fit, keeping its shape.
  [[nodiscard]] static std::unique_ptr<Window> Create(const std::string& title, int width,
                                                      int height, std::string& why);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Hands every pending event to `handler`.
  void PollEvents(const std::function<void(const WindowEvent&)>& handler);
  // Shows what was drawn into the default framebuffer.
  void Swap();
  // Captured: the pointer is hidden and held, only its movement counts (mouse look).
  void SetMouseCaptured(bool captured);
  [[nodiscard]] bool MouseCaptured() const { return captured_; }
  [[nodiscard]] int Width() const;
  [[nodiscard]] int Height() const;

 private:
  Window() = default;
  void* window_ = nullptr;
  void* context_ = nullptr;
  bool captured_ = false;
};

}  // namespace platform
