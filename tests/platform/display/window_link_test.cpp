// The display joined to a real SDL window with an OpenGL context (SDL's off-screen driver on
// Mesa). Its own executable: the GL driver keeps allocations LeakSanitizer would report.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/display/display.h"
#include "platform/display/sdl_display.h"
#include "tests/support/harness.h"

namespace {

TEST(SdlWindowLink, FindsTheRenderersWindowAndAppliesTheDisplaysChoicesToIt) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
  SDL_Window* window =
      SDL_CreateWindow("test", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GTEST_SKIP() << "no GL context: " << SDL_GetError();
  }
  {
    testing_support::EngineHarness h;
    platform::Display display;
    display.SetVSyncCount(0);
    platform::SdlWindowLink link(h.engine, display);
    EXPECT_FALSE(link.Linked());
    h.Frames(1);
    ASSERT_TRUE(link.Linked());
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);  // the choice made before the window was found
    EXPECT_EQ(display.WindowWidth(), 800);
    display.RequestResolution({1024, 768, 60}, platform::FullScreenMode::Windowed);
    h.Frames(1);
    EXPECT_EQ(display.WindowWidth(), 1024);
    EXPECT_EQ(display.WindowHeight(), 768);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
