#pragma once

#include "platform/display/display.h"

struct SDL_Window;

namespace platform {

// Makes display choices take effect on an SDL2 window with an OpenGL context: a resolution
// resizes the window (and sets the display mode in exclusive full screen), a screen mode
// switches between exclusive full screen, a full-screen window and a (maximized) window,
// the vertical sync count sets the swap interval, and the target frame rate is kept for the
// loop's FramePacer. After each change it reports the window's real state to the Display.
// The window must outlive the backend; main thread only.
class SdlDisplayBackend final : public DisplayBackend {
 public:
  SdlDisplayBackend(SDL_Window* window, Display& display);
  ~SdlDisplayBackend() override;
  SdlDisplayBackend(const SdlDisplayBackend&) = delete;
  SdlDisplayBackend& operator=(const SdlDisplayBackend&) = delete;

  // Reads the display's modes, its current mode, the window's size and mode into the Display.
  void Refresh();

  void ApplyResolution(const Resolution& resolution, FullScreenMode mode) override;
  void ApplyScreenMode(FullScreenMode mode) override;
  void ApplyVSyncCount(int count) override;
  void ApplyTargetFrameRate(int framesPerSecond) override;

 private:
  SDL_Window* window_;
  Display& display_;
};

}  // namespace platform
