/*
 * Tests the display in layers: the text form of a mode list, the Display object with a backend
 * that writes down its calls, frame pacing on a made-up clock, and SDL's side on a hidden window.
 * Display keeps the state and passes requests to its backend; a requested mode shows in that state
 * once the backend reports it back. The backend works on a window it is handed, so the window is
 * created before it and destroyed after it.
 */
#include "platform/display/display.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>

#include "platform/display/frame_pacer.h"
#include "platform/display/sdl_display.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Resolution;

TEST(DisplaySpec, ReadsModesInOrderAndTheMarkedCurrentOne) {
  std::string why;
  const auto spec = platform::ParseDisplaySpec("1920x1080@60,1920x1080@144*,800x600@60", why);
  ASSERT_TRUE(spec) << why;
  EXPECT_EQ(spec->resolutions,
            (std::vector<Resolution>{{1920, 1080, 60}, {1920, 1080, 144}, {800, 600, 60}}));
  EXPECT_EQ(spec->current, (Resolution{1920, 1080, 144}));

  const auto unmarked = platform::ParseDisplaySpec("1280x720@75", why);
  ASSERT_TRUE(unmarked) << why;
  EXPECT_EQ(unmarked->current, (Resolution{1280, 720, 75}));
}

// The strings cover missing parts, stray commas, spaces and letters, zero and negative sizes, a
// number too large for 32 bits and more than one star. A refusal must also fill in the reason.
TEST(DisplaySpec, RefusesWhatIsNotAListOfModes) {
  for (const char* bad :
       {"", ",", "1920x1080@60,", "1920x1080", "1920@60", "x1080@60", "1920x1080@0", "0x1080@60",
        "1920x1080@60hz", "-5x10@60", "99999999999x1@1", "1920x1080@60*,800x600@60*",
        "1920 x 1080 @ 60", "1920x1080@60**", "axb@c"}) {
    std::string why;
    EXPECT_FALSE(platform::ParseDisplaySpec(bad, why)) << '"' << bad << '"';
    EXPECT_FALSE(why.empty()) << '"' << bad << '"';
  }
}

// Turns each call into one line of text, so order and values are compared together. It never
// reports back to the Display, which lets a test tell a request from its outcome.
class RecordingBackend final : public platform::DisplayBackend {
 public:
  void ApplyResolution(const Resolution& r, platform::FullScreenMode mode) override {
    calls.push_back("resolution " + r.ToString() + " " +
                    std::string(platform::FullScreenModeName(mode)));
  }
  void ApplyScreenMode(platform::FullScreenMode mode) override {
    calls.push_back("mode " + std::string(platform::FullScreenModeName(mode)));
  }
  void ApplyVSyncCount(int count) override { calls.push_back("vsync " + std::to_string(count)); }
  void ApplyTargetFrameRate(int fps) override { calls.push_back("cap " + std::to_string(fps)); }
  std::vector<std::string> calls;
};

TEST(Display, ChoicesReachTheBackendWhileTheStagedStateStays) {
  platform::Display display;
  display.SetScreenMode(platform::FullScreenMode::ExclusiveFullScreen);
  display.RequestScreenMode(platform::FullScreenMode::Windowed);  // no backend: nothing
  RecordingBackend backend;
  // Attaching a backend replays nothing: the request made before it is absent from the calls
  // below.
  display.SetBackend(&backend);
  display.RequestResolution({1280, 720, 60}, platform::FullScreenMode::FullScreenWindow);
  display.RequestScreenMode(platform::FullScreenMode::Windowed);
  // 9 is clamped to 4 both in the stored state and in what the backend hears.
  display.SetVSyncCount(9);
  display.SetTargetFrameRate(120);
  EXPECT_EQ(backend.calls,
            (std::vector<std::string>{"resolution 1280 x 720 @ 60Hz FullScreenWindow",
                                      "mode Windowed", "vsync 4", "cap 120"}));
  // What the window really did is reported back; requests alone change nothing.
  EXPECT_EQ(display.ScreenMode(), platform::FullScreenMode::ExclusiveFullScreen);
  EXPECT_EQ(display.VSyncCount(), 4);
}

TEST(Display, QualityLevelsAreClampedToTheTable) {
  platform::Display display;
  // Derived from the table's size, so the test holds for other default tables of two or more
  // levels.
  const int top = static_cast<int>(display.QualityLevelNames().size()) - 1;
  display.SetQualityLevel(top + 7);
  EXPECT_EQ(display.QualityLevel(), top);
  display.SetQualityLevel(-2);
  EXPECT_EQ(display.QualityLevel(), 0);
  display.SetQualityLevel(top);
  display.SetQualityLevelNames({"Low", "High"});
  // A shorter table pulls the stored level down with it, here to 1, the last index of two names.
  EXPECT_EQ(display.QualityLevel(), 1);
}

TEST(Display, ModeNamesAndValues) {
  EXPECT_EQ(platform::FullScreenModeName(platform::FullScreenMode::ExclusiveFullScreen),
            "ExclusiveFullScreen");
  EXPECT_EQ(platform::FullScreenModeName(platform::FullScreenMode::MaximizedWindow),
            "MaximizedWindow");
  EXPECT_EQ(platform::FullScreenModeOf(1), platform::FullScreenMode::FullScreenWindow);
  // Numbers outside the modes give an empty result, not a mode without a name.
  EXPECT_FALSE(platform::FullScreenModeOf(4));
  EXPECT_FALSE(platform::FullScreenModeOf(-1));
}

}  // namespace

namespace {

// At 100 frames a second a frame is 10 ms. The pace starts at 0; the second wait comes at 4 and
// sleeps 6, to 10. The third comes at 35, late for 20, and restarts the pace there, so the fourth,
// at 36, sleeps 9, to 45.
TEST(FramePacer, SleepsTheRestOfEachFrameAndNeverCatchesUp) {
  using namespace std::chrono_literals;
  platform::FramePacer::Clock::time_point now{};
  std::vector<long long> slept;  // microseconds
  platform::FramePacer pacer(
      [&] { return now; },
      [&](platform::FramePacer::Clock::duration d) {
        slept.push_back(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
        // The fake sleep has to move the clock, or the pacer would see no time pass while it
        // slept.
        now += d;
      });
  pacer.Wait(100);  // the first frame sets the pace
  now += 4ms;
  pacer.Wait(100);  // 6 ms left of 10
  now += 25ms;
  pacer.Wait(100);  // late: no sleep, and the next frame is not shortened
  now += 1ms;
  pacer.Wait(100);
  pacer.Wait(0);  // no cap
  ASSERT_EQ(slept.size(), 2u);
  EXPECT_NEAR(slept[0], 6000, 2);
  EXPECT_NEAR(slept[1], 9000, 2);
}

TEST(SdlDisplayBackend, ResizesAndReportsTheWindowsRealState) {
  // SDL reads the driver's name when its video subsystem starts, so this comes first.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("test", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    platform::Display display;
    // The constructor attaches the backend to the display and fills in the window's size and mode;
    // no frame is needed.
    platform::SdlDisplayBackend backend(window, display);
    EXPECT_EQ(display.Backend(), &backend);
    EXPECT_EQ(display.WindowWidth(), 640);
    EXPECT_EQ(display.ScreenMode(), platform::FullScreenMode::Windowed);
    // This backend does report back, so the new size is there as soon as the request returns.
    display.RequestResolution({1024, 768, 60}, platform::FullScreenMode::Windowed);
    EXPECT_EQ(display.WindowWidth(), 1024);
    EXPECT_EQ(display.WindowHeight(), 768);
    EXPECT_FALSE(display.SupportedResolutions().empty());
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

namespace {

TEST(SdlWindowLink, WithoutAWindowDoesNothing) {
  testing_support::EngineHarness h;
  platform::Display display;
  display.SetTargetFrameRate(1);  // would sleep a second a frame if it paced
  platform::SdlWindowLink link(h.engine, display);
  const auto start = std::chrono::steady_clock::now();
  h.Frames(3);
  EXPECT_FALSE(link.Linked());
  // Three paced frames at one a second would take about two seconds, so the limit tells the cases
  // apart and leaves room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

}  // namespace
