/*
 * Connects the Display to a live SDL window in both directions. SdlWindowLink waits for a current
 * OpenGL window, builds the backend on it once, then updates the window size and paces the loop
 * each frame. The backend carries out requests through SDL and then reads the result back with
 * Refresh, so the Display shows what the window really did, not what was asked for.
 */
#include "platform/display/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/engine/log.h"

namespace platform {
namespace {

std::int32_t RateOf(const SDL_DisplayMode& mode) {
  // SDL gives a rate of 0 when it does not know it; 60 stands in, so a reported resolution has a
  // usable rate.
  return mode.refresh_rate > 0 ? mode.refresh_rate : 60;
}

}  // namespace

SdlDisplayBackend::SdlDisplayBackend(SDL_Window* window, Display& display)
    : window_(window), display_(display) {
  display_.SetBackend(this);
  Refresh();
  // What was chosen before the window existed (restored settings) takes effect now.
  ApplyVSyncCount(display_.VSyncCount());
}

SdlDisplayBackend::~SdlDisplayBackend() {
  // If another backend has been installed since, it stays in place.
  if (display_.Backend() == this) display_.SetBackend(nullptr);
}

void SdlDisplayBackend::Refresh() {
  // SDL returns a negative index on failure; the first display is used then.
  const int index = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  std::vector<Resolution> modes;
  const int count = SDL_GetNumDisplayModes(index);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    if (SDL_GetDisplayMode(index, i, &mode) == 0) modes.push_back({mode.w, mode.h, RateOf(mode)});
  }
  // SDL lists the largest first; the platform order here is smallest first.
  std::reverse(modes.begin(), modes.end());
  // When SDL lists no modes, the Display keeps the list it already had.
  if (!modes.empty()) display_.SetSupportedResolutions(std::move(modes));
  SDL_DisplayMode desktop{};
  if (SDL_GetCurrentDisplayMode(index, &desktop) == 0)
    display_.SetCurrentResolution({desktop.w, desktop.h, RateOf(desktop)});
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  display_.SetWindowSize(w, h);
  const Uint32 flags = SDL_GetWindowFlags(window_);
  FullScreenMode mode = FullScreenMode::Windowed;
  // The desktop flag contains the plain full-screen bit as well, so it is compared as a whole and
  // tested first; in the other order a full-screen window would be taken for exclusive full
  // screen.
  if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) {
    mode = FullScreenMode::FullScreenWindow;
  } else if (flags & SDL_WINDOW_FULLSCREEN) {
    mode = FullScreenMode::ExclusiveFullScreen;
  } else if (flags & SDL_WINDOW_MAXIMIZED) {
    mode = FullScreenMode::MaximizedWindow;
  }
  display_.SetScreenMode(mode);
}

void SdlDisplayBackend::ApplyResolution(const Resolution& resolution, FullScreenMode mode) {
  if (mode == FullScreenMode::ExclusiveFullScreen) {
    SDL_DisplayMode want{};
    want.w = resolution.width;
    want.h = resolution.height;
    want.refresh_rate = resolution.refreshRate;
    SDL_DisplayMode closest{};
    const int index = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    // Exclusive full screen needs a mode the display has, so the nearest one is used in place of
    // the exact request. It is set before ApplyScreenMode makes the switch. If it cannot be set,
    // the switch is still made.
    if (SDL_GetClosestDisplayMode(index, &want, &closest) &&
        SDL_SetWindowDisplayMode(window_, &closest) != 0)
      Log::Warning(std::string("The display mode could not be set: ") + SDL_GetError());
  } else {
    // A maximized or minimized window is restored first, so that the new size applies to its
    // normal state.
    if (mode == FullScreenMode::MaximizedWindow || mode == FullScreenMode::Windowed)
      SDL_RestoreWindow(window_);
    SDL_SetWindowSize(window_, resolution.width, resolution.height);
  }
  ApplyScreenMode(mode);
}

void SdlDisplayBackend::ApplyScreenMode(FullScreenMode mode) {
  Uint32 flags = 0;
  if (mode == FullScreenMode::ExclusiveFullScreen) flags = SDL_WINDOW_FULLSCREEN;
  if (mode == FullScreenMode::FullScreenWindow) flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (SDL_SetWindowFullscreen(window_, flags) != 0)
    Log::Warning(std::string("The screen mode could not be set: ") + SDL_GetError());
  // Maximizing is a state of an ordinary window, so it comes after full screen has been left with
  // flags of 0.
  if (mode == FullScreenMode::MaximizedWindow) SDL_MaximizeWindow(window_);
  // Runs even when the switch failed, so the Display then shows the mode the window is still in.
  Refresh();
}

void SdlDisplayBackend::ApplyVSyncCount(int count) {
  // Needs the window's GL context current, as it is on the main thread of a window run.
  if (SDL_GL_SetSwapInterval(count > 0 ? 1 : 0) != 0 && count > 0 && !vSyncRefused_) {
    vSyncRefused_ = true;  // said once: the driver will not change its mind
    Log::Info(std::string("Vertical sync is not available: ") + SDL_GetError());
  }
}

void SdlDisplayBackend::ApplyTargetFrameRate(int /*framesPerSecond*/) {
  // The loop's FramePacer reads the Display's target frame rate each frame.
}

SdlWindowLink::SdlWindowLink(Engine& engine, Display& display)
    : engine_(engine), display_(display) {
  engine_.AddSubsystem(this);
}

SdlWindowLink::~SdlWindowLink() {
  engine_.RemoveSubsystem(this);
}

void SdlWindowLink::InputUpdate() {
  // Tried again each frame until a window turns up. The early returns also skip the pacer, so a
  // headless run is never slowed down.
  if (!backend_) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window) return;
    backend_ = std::make_unique<SdlDisplayBackend>(window, display_);
  }
  int w = 0, h = 0;
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  // The user can resize the window without any request going through the backend, so the size is
  // read every frame.
  if (window) {
    SDL_GetWindowSize(window, &w, &h);
    display_.SetWindowSize(w, h);
  }
  // The rate is read afresh each frame, so a change takes effect without a call to the backend.
  pacer_.Wait(display_.TargetFrameRate());
}

}  // namespace platform
