/*
 * Opens a desktop window with an OpenGL context through SDL2 and turns SDL's event queue into
 * WindowEvent values. Create does the whole set-up and returns a finished Window, or null with the
 * reason; the destructor releases context, window and video subsystem in reverse order. PollEvents
 * translates and filters the queued events, using KeyName and ButtonName, and passes them to the
 * caller's handler. Sizes are asked of SDL on each request, so the mouse-capture flag is the only
 * state kept beside the two handles.
 */
#include "platform/render/window.h"

#include <SDL2/SDL.h>

#include <fmt/format.h>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/render/driver_pin.h"

namespace platform {
namespace {

SDL_Window* Sdl(void* w) {
  return static_cast<SDL_Window*>(w);
}

// The keyboard control name of a key, by its position on the keyboard; empty for keys the
// input system does not know.
std::string_view KeyName(SDL_Scancode code) {
  // The tables hold literals, so the string_view that ends up in WindowEvent::key points at
  // permanent text and may be kept after the event is gone.
  static const char* const letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                        "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                        "s", "t", "u", "v", "w", "x", "y", "z"};
  // Zero comes last because SDL's scancodes run 1 to 9 and then 0, as the keys lie on the
  // keyboard.
  static const char* const digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
  static const char* const functionKeys[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                             "f7", "f8", "f9", "f10", "f11", "f12"};
  // Each range tested here is consecutive in SDL's scancode order, so the distance from its first
  // key is the table index: C is 2 past A, hence "c".
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return letters[code - SDL_SCANCODE_A];
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) return digits[code - SDL_SCANCODE_1];
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return functionKeys[code - SDL_SCANCODE_F1];
  switch (code) {
    case SDL_SCANCODE_SPACE:
      return "space";
    case SDL_SCANCODE_RETURN:
      return "enter";
    case SDL_SCANCODE_TAB:
      return "tab";
    case SDL_SCANCODE_ESCAPE:
      return "escape";
    case SDL_SCANCODE_BACKSPACE:
      return "backspace";
    case SDL_SCANCODE_DELETE:
      return "delete";
    case SDL_SCANCODE_INSERT:
      return "insert";
    case SDL_SCANCODE_HOME:
      return "home";
    case SDL_SCANCODE_END:
      return "end";
    case SDL_SCANCODE_PAGEUP:
      return "pageUp";
    case SDL_SCANCODE_PAGEDOWN:
      return "pageDown";
    case SDL_SCANCODE_LEFT:
      return "leftArrow";
    case SDL_SCANCODE_RIGHT:
      return "rightArrow";
    case SDL_SCANCODE_UP:
      return "upArrow";
    case SDL_SCANCODE_DOWN:
      return "downArrow";
    case SDL_SCANCODE_LSHIFT:
      return "leftShift";
    case SDL_SCANCODE_RSHIFT:
      return "rightShift";
    case SDL_SCANCODE_LCTRL:
      return "leftCtrl";
    case SDL_SCANCODE_RCTRL:
      return "rightCtrl";
    case SDL_SCANCODE_LALT:
      return "leftAlt";
    case SDL_SCANCODE_RALT:
      return "rightAlt";
    case SDL_SCANCODE_CAPSLOCK:
      return "capsLock";
    case SDL_SCANCODE_GRAVE:
      return "backquote";
    case SDL_SCANCODE_APOSTROPHE:
      return "quote";
    case SDL_SCANCODE_SEMICOLON:
      return "semicolon";
    case SDL_SCANCODE_COMMA:
      return "comma";
    case SDL_SCANCODE_PERIOD:
      return "period";
    case SDL_SCANCODE_SLASH:
      return "slash";
    case SDL_SCANCODE_BACKSLASH:
      return "backslash";
    case SDL_SCANCODE_LEFTBRACKET:
      return "leftBracket";
    case SDL_SCANCODE_RIGHTBRACKET:
      return "rightBracket";
    case SDL_SCANCODE_MINUS:
      return "minus";
    case SDL_SCANCODE_EQUALS:
      return "equals";
    case SDL_SCANCODE_KP_ENTER:
      return "numpadEnter";
    // An empty name makes PollEvents drop the event; the digits of the numeric pad end up here,
    // for instance.
    default:
      return {};
  }
}

std::string_view ButtonName(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return "left";
    case SDL_BUTTON_RIGHT:
      return "right";
    case SDL_BUTTON_MIDDLE:
      return "middle";
    default:
      return {};
  }
}

}  // namespace

// Each failure exit writes `why` and releases what was acquired up to that point, last acquired
// first. On success `why` is left untouched.
std::unique_ptr<Window> Window::Create(const std::string& title, int width, int height,
                                       std::string& why) {
  // SDL counts subsystem initialisations, so every exit past this check needs one matching
  // SDL_QuitSubSystem; on success the destructor supplies it.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = fmt::format("cannot open a window: {}", SDL_GetError());
    return nullptr;
  }
  // With no display SDL falls back to drawing off screen: a window nobody can see or close.
  // That driver serves only when asked for by name (tests do).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::string_view(driver) == "offscreen" &&
      !(asked && std::string_view(asked) == "offscreen")) {
    why = "cannot open a window: there is no display (DISPLAY or WAYLAND_DISPLAY)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // GL attributes affect only windows and contexts made afterwards, so they have to be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!window) {
    why = fmt::format("cannot open a window: {}", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    why = fmt::format("no OpenGL 3.3 core context for the window: {}", SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(1);
  PinLoadedLibraries();
  // The private constructor is out of reach for std::make_unique. The object is made only once
  // both handles exist, so the destructor never meets a half-built window.
  std::unique_ptr<Window> out(new Window());
  out->window_ = window;
  out->context_ = context;
  return out;
}

Window::~Window() {
  // Relative mouse mode belongs to SDL as a whole, not to this window, so it would outlive the
  // window if capture were still on. The context is deleted before the window it was made for.
  SDL_SetRelativeMouseMode(SDL_FALSE);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_DestroyWindow(Sdl(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::Width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(Sdl(window_), &w, &h);
  return w;
}

int Window::Height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(Sdl(window_), &w, &h);
  return h;
}

void Window::SetMouseCaptured(bool captured) {
  if (captured == captured_) return;
  captured_ = captured;
  SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
}

void Window::Swap() {
  SDL_GL_SwapWindow(Sdl(window_));
}

void Window::PollEvents(const std::function<void(const WindowEvent&)>& handler) {
  SDL_Event e;
  int windowHeight = 0;
  SDL_GetWindowSize(Sdl(window_), nullptr, &windowHeight);
  // Window coordinates are scaled to drawable pixels (high-density screens).
  const float scale = windowHeight > 0 ? static_cast<float>(Height()) / windowHeight : 1.0f;
  while (SDL_PollEvent(&e)) {
    WindowEvent out;
    switch (e.type) {
      // Closing the last window normally makes SDL queue SDL_QUIT as well as the close event, so a
      // handler must cope with Closed arriving twice.
      case SDL_QUIT:
        out.kind = WindowEvent::Kind::Closed;
        handler(out);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          out.kind = WindowEvent::Kind::Closed;
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                   e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          out.kind = WindowEvent::Kind::Focus;
          out.down = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // SIZE_CHANGED covers resizes by the user and by the program. SDL's separate RESIZED
          // event falls to the else branch, so one resize is not reported twice.
          out.kind = WindowEvent::Kind::Resized;
          out.width = Width();
          out.height = Height();
        } else {
          break;
        }
        handler(out);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is dropped: a held key gives one down event and, later, one up event.
        if (e.key.repeat) break;
        out.kind = WindowEvent::Kind::Key;
        out.key = KeyName(e.key.keysym.scancode);
        out.down = e.type == SDL_KEYDOWN;
        if (!out.key.empty()) handler(out);
        break;
      case SDL_MOUSEMOTION:
        out.kind = WindowEvent::Kind::MouseMove;
        // SDL counts y downwards from the top, so the scaled y is taken from the drawable height.
        // With a window 720 units high and 1440 pixels, scale is 2 and y = 100 becomes 1440 - 200
        // = 1240.
        out.position = Vec2(static_cast<float>(e.motion.x) * scale,
                            static_cast<float>(Height()) - static_cast<float>(e.motion.y) * scale);
        out.delta = Vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel));
        handler(out);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        out.kind = WindowEvent::Kind::MouseButton;
        out.button = ButtonName(e.button.button);
        out.down = e.type == SDL_MOUSEBUTTONDOWN;
        if (!out.button.empty()) handler(out);
        break;
      default:
        break;
    }
  }
}

}  // namespace platform
