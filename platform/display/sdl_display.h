#pragma once

#include <memory>

#include "platform/display/display.h"
#include "platform/display/frame_pacer.h"
#include "platform/engine/engine.h"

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
  bool vSyncRefused_ = false;
};

// Joins a run's Display to the window the renderer made, without the renderer knowing of it:
// at the start of each frame it looks for the SDL window whose OpenGL context is current,
// attaches an SdlDisplayBackend to it once found (which applies the vertical sync chosen so
// far), and holds the loop to the Display's target frame rate. Registers itself with the
// engine for as long as it lives; with no such window (a headless run) it does nothing.
class SdlWindowLink final : public EngineSubsystem {
 public:
  SdlWindowLink(Engine& engine, Display& display);
  ~SdlWindowLink() override;
  SdlWindowLink(const SdlWindowLink&) = delete;
  SdlWindowLink& operator=(const SdlWindowLink&) = delete;

  void InputUpdate() override;
  [[nodiscard]] bool Linked() const { return backend_ != nullptr; }

 private:
  Engine& engine_;
  Display& display_;
  std::unique_ptr<SdlDisplayBackend> backend_;
  FramePacer pacer_;
};

}  // namespace platform
