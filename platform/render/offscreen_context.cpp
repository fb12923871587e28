/*
 * Opens an EGL display that needs no window system and makes a desktop OpenGL context current on
 * it without a surface. Create works step by step: a failing step fills `why`, releases what the
 * earlier ones opened and returns null, so an object exists only once its context is current. The
 * destructor undoes the steps in reverse.
 */
#include "platform/render/offscreen_context.h"

#include <epoxy/egl.h>
#include <fmt/format.h>

#include "platform/render/driver_pin.h"

namespace platform {

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string& why) {
  // Asked without a display, since this extension is what allows one to be opened.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    why = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
    return nullptr;
  }
  auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getDisplay) {
    why = "EGL has no eglGetPlatformDisplayEXT";
    return nullptr;
  }
  EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    why =
        fmt::format("EGL could not open the surfaceless display (EGL error 0x{:x})", eglGetError());
    return nullptr;
  }
  // Must come before eglCreateContext, which makes a context for the bound API; EGL's default is
  // OpenGL ES.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    why = "EGL offers no desktop OpenGL";
    eglTerminate(display);
    return nullptr;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                               3,
                               EGL_CONTEXT_MINOR_VERSION,
                               3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  // No config is needed, as there is no surface whose format it would have to match.
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    why = fmt::format("no OpenGL 3.3 core context could be made (EGL error 0x{:x})", eglGetError());
    eglTerminate(display);
    return nullptr;
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    why = fmt::format("the OpenGL context could not be made current (EGL error 0x{:x})",
                      eglGetError());
    eglDestroyContext(display, context);
    eglTerminate(display);
    return nullptr;
  }
  PinLoadedLibraries();
  std::unique_ptr<OffscreenContext> out(new OffscreenContext());
  out->display_ = display;
  out->context_ = context;
  return out;
}

OffscreenContext::~OffscreenContext() {
  // EGL puts off destroying a context while it is current, so it is released first.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
  eglTerminate(display_);
}

}  // namespace platform
