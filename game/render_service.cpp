// Pictures of a run: the window of `--window` (its events drive the keyboard and mouse, its
// size is the screen, closing it ends the run), the off-screen drawing of `--screenshot`,
// and the "focus" script step. A headless run without screenshots makes no GL context.

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/input_states.h"
#include "game/runner.h"
#include "game/runner_services.h"
#include "game/script.h"
#include "game/script_steps.h"
#include "platform/display/display.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/input/input_system.h"
#include "platform/render/gpu_device.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/png_writer.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/screen.h"
#include "platform/render/window.h"

namespace {

using Clock = std::chrono::steady_clock;

class RenderService final : public duckhouse::RunnerService, public platform::EngineSubsystem {
 public:
  explicit RenderService(duckhouse::RunSetup& setup)
      : engine_(setup.engine),
        frameTime_(setup.options.frameTime),
        followsClock_(!setup.options.headless && !setup.options.script) {
    for (const auto& shot : setup.options.screenshots)
      shots_.push_back({shot, false, {}});
    std::string why;
    if (!setup.options.headless) {
      window_ = platform::Window::Create("Duck House", setup.options.screenWidth,
                                         setup.options.screenHeight, why);
      if (!window_) throw duckhouse::RunRefused(duckhouse::kExitNoWindow, why);
    } else {
      offscreen_ = platform::OffscreenContext::Create(why);
      if (!offscreen_) {
        throw duckhouse::RunRefused(duckhouse::kExitNoWindow,
                                    "cannot draw the screenshots: " + why);
      }
    }
    try {
      gpu_ = std::make_unique<platform::GpuDevice>();
    } catch (const platform::GpuError& e) {
      throw duckhouse::RunRefused(duckhouse::kExitNoWindow,
                                  fmt::format("the OpenGL context cannot draw: {}", e.what()));
    }
    renderer_ = std::make_unique<platform::SceneRenderer>(engine_, *gpu_);
    screen_ = engine_.Service<platform::Screen>();
    if (window_ && screen_) screen_->SetSize(window_->Width(), window_->Height());
    engine_.AddSubsystem(this);
    nextFrame_ = Clock::now();
  }

  ~RenderService() override {
    engine_.RemoveSubsystem(this);
    renderer_.reset();
    gpu_.reset();
  }

  [[nodiscard]] bool RunsUntilEnded() const override { return window_ != nullptr; }

  // Played without a script, a window's game time follows the wall clock: each frame
  // advances by the time since the previous one began (at most kLongestFrame, so that a
  // stall does not throw the player through a wall). Scripted runs keep the fixed frame time,
  // so that their steps fall on the frames they name.
  [[nodiscard]] std::optional<double> FrameSeconds() const override {
    if (!followsClock_) return std::nullopt;
    return frameSeconds_;
  }

  bool BetweenFrames() override {
    if (!window_) return true;
    Pace();
    const Clock::time_point begun = Clock::now();
    if (followsClock_ && frameBegun_) {
      frameSeconds_ = std::clamp(std::chrono::duration<double>(begun - *frameBegun_).count(), 0.0,
                                 kLongestFrame);
    }
    frameBegun_ = begun;
    bool open = true;
    platform::Vec2 delta(0);
    auto* input = engine_.Service<platform::InputSystem>();
    window_->PollEvents([&](const platform::WindowEvent& e) {
      using Kind = platform::WindowEvent::Kind;
      switch (e.kind) {
        case Kind::Closed:
          open = false;
          break;
        case Kind::Focus:
          engine_.SetApplicationFocus(e.down);
          break;
        case Kind::Resized:
          if (screen_) screen_->SetSize(e.width, e.height);
          break;
        case Kind::Key:
          if (input)
            input->QueueValue(fmt::format("<Keyboard>/{}", e.key),
                              platform::Vec2(e.down ? 1.0f : 0.0f, 0));
          break;
        case Kind::MouseMove:
          delta += e.delta;
          if (input && !window_->MouseCaptured()) input->QueueValue("<Mouse>/position", e.position);
          break;
        case Kind::MouseButton:
          if (input)
            input->QueueValue(fmt::format("<Mouse>/{}Button", e.button),
                              platform::Vec2(e.down ? 1.0f : 0.0f, 0));
          break;
        case Kind::FingerDown:
        case Kind::FingerMove:
        case Kind::FingerUp:
          if (input) {
            input->QueueTouch(e.finger,
                              e.kind == Kind::FingerDown ? platform::TouchPhase::Began
                              : e.kind == Kind::FingerUp ? platform::TouchPhase::Ended
                                                         : platform::TouchPhase::Moved,
                              e.position);
          }
          break;
      }
    });
    if (input && (delta.x != 0 || delta.y != 0)) input->QueueValue("<Mouse>/delta", delta);
    // Mouse look holds the pointer while playing; menus and pause let it go, and so does a
    // mouse that stands in for a finger.
    window_->SetMouseCaptured(engine_.HasFocus() &&
                              S_GameState::currentState == InputStates::Gameplay &&
                              !(input && input->MouseAsFinger()));
    return open;
  }

  void Render() override {
    const std::uint64_t frame = engine_.GetTime().frameCount;
    const bool shotDue = std::any_of(shots_.begin(), shots_.end(), [&](const Shot& s) {
      return !s.taken && s.request.frame == frame;
    });
    if (!window_ && !shotDue) return;
    const platform::Screen& screen = platform::Screen::Of(engine_);
    renderer_->Draw(screen.Width(), screen.Height());
    if (shotDue) TakeShots(frame);
    if (window_) {
      gpu_->PresentToDefault(window_->Width(), window_->Height());
      window_->Swap();
    }
  }

  bool Finish(std::string& why) override {
    for (const Shot& s : shots_) {
      if (s.taken) continue;
      why = fmt::format("the screenshot {} (frame {}) was not written{}", s.request.file.string(),
                        s.request.frame, s.failure.empty() ? "" : ": " + s.failure);
      return false;
    }
    return true;
  }

 private:
  struct Shot {
    duckhouse::ScreenshotRequest request;
    bool taken = false;
    std::string failure;
  };

  void TakeShots(std::uint64_t frame) {
    gpu_->ReadPixels(pixels_);
    for (Shot& s : shots_) {
      if (s.taken || s.request.frame != frame) continue;
      if (!platform::WritePng(s.request.file, gpu_->FrameWidth(), gpu_->FrameHeight(), pixels_,
                              s.failure)) {
        platform::Log::Error(fmt::format("screenshot: {}", s.failure));
        continue;
      }
      s.taken = true;
    }
  }

  // A window's frames keep to the frame time, whether or not the driver waits for the
  // screen's refresh; following the wall clock under a frame-rate cap, the display's own
  // pacer keeps to the cap instead (which may be faster than the frame time).
  void Pace() {
    if (const auto* display = engine_.Service<platform::Display>();
        followsClock_ && display && display->TargetFrameRate() > 0) {
      nextFrame_ = Clock::now();
      return;
    }
    const auto step =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameTime_));
    nextFrame_ += step;
    const auto now = Clock::now();
    if (nextFrame_ > now) {
      std::this_thread::sleep_until(nextFrame_);
    } else if (now - nextFrame_ > step * 4) {
      nextFrame_ = now;  // fell behind: do not race to catch up
    }
  }

  platform::Engine& engine_;
  static constexpr double kLongestFrame = 0.1;
  double frameTime_;
  bool followsClock_;
  double frameSeconds_ = frameTime_;
  std::optional<Clock::time_point> frameBegun_;
  std::vector<Shot> shots_;
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<platform::OffscreenContext> offscreen_;
  std::unique_ptr<platform::GpuDevice> gpu_;
  std::unique_ptr<platform::SceneRenderer> renderer_;
  platform::Screen* screen_ = nullptr;
  std::vector<std::uint8_t> pixels_;
  Clock::time_point nextFrame_;
};

std::string CheckFocus(const nlohmann::json& step, const duckhouse::StepCheck&) {
  if (!step["focus"].is_boolean()) return "\"focus\" must be true or false";
  return {};
}

void ApplyFocus(const nlohmann::json& step, duckhouse::StepContext& context) {
  context.engine.SetApplicationFocus(step["focus"].get<bool>());
}

[[maybe_unused]] const bool registered =
    duckhouse::RunnerServices::Register(
        {.name = "render",
         .order = 160,
         .create = [](duckhouse::RunSetup& setup) -> std::unique_ptr<duckhouse::RunnerService> {
           // Headless runs draw only for screenshots.
           if (setup.options.headless && setup.options.screenshots.empty()) return nullptr;
           return std::make_unique<RenderService>(setup);
         }}) &&
    duckhouse::ScriptSteps::Register(
        {.name = "focus", .extraMembers = {}, .validate = CheckFocus, .apply = ApplyFocus});

}  // namespace
