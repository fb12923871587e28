#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A display mode: size in pixels and refresh rate in hertz.
struct Resolution {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t refreshRate = 0;

  // "1920 x 1080 @ 60Hz", the platform's full text of a resolution.
  [[nodiscard]] std::string ToString() const;
  bool operator==(const Resolution&) const = default;
};

// How the game's window covers the display, by value.
enum class FullScreenMode : std::int32_t {
  ExclusiveFullScreen = 0,
  FullScreenWindow = 1,
  MaximizedWindow = 2,
  Windowed = 3,
};
inline constexpr int kFullScreenModeCount = 4;

// The platform's name of a mode ("ExclusiveFullScreen" … "Windowed"); "Windowed" for a value
// outside the enumeration.
[[nodiscard]] std::string_view FullScreenModeName(FullScreenMode mode);
// The mode of value 0..3, nothing otherwise.
[[nodiscard]] std::optional<FullScreenMode> FullScreenModeOf(std::int64_t value);

// What makes display choices take effect on a real window. A window installs one on the
// Display; the headless runner has none, so there the choices are recorded and the staged
// display stays as it is. Each call is made on the main thread when the choice is made; the
// backend reports what actually happened through the Display's Set… functions.
class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;
  // Resize the window (and the display mode in exclusive full screen) and switch `mode`.
  virtual void ApplyResolution(const Resolution& resolution, FullScreenMode mode) = 0;
  virtual void ApplyScreenMode(FullScreenMode mode) = 0;
  // 0: no vertical sync; n: present every n-th vertical blank.
  virtual void ApplyVSyncCount(int count) = 0;
  // Frames per second the loop may run at most; -1 or 0: no cap.
  virtual void ApplyTargetFrameRate(int framesPerSecond) = 0;
};

// The screen and quality service (`engine.Service<Display>()`): the display's supported and
// current resolutions, the window's size and screen mode, the graphics quality levels, the
// vertical sync count and the target frame rate. The headless runner stages all of it from
// its options; a window fills it from the real display.
class Display {
 public:
  Display();

  // The supported resolutions in the platform's order.
  [[nodiscard]] const std::vector<Resolution>& SupportedResolutions() const { return supported_; }
  // The display's current mode.
  [[nodiscard]] const Resolution& CurrentResolution() const { return current_; }
  [[nodiscard]] int WindowWidth() const { return windowWidth_; }
  [[nodiscard]] int WindowHeight() const { return windowHeight_; }
  [[nodiscard]] FullScreenMode ScreenMode() const { return mode_; }

  [[nodiscard]] const std::vector<std::string>& QualityLevelNames() const { return qualityNames_; }
  [[nodiscard]] int QualityLevel() const { return quality_; }
  // Clamped into the level table. `applyExpensiveChanges` is recorded for the renderer.
  void SetQualityLevel(int level, bool applyExpensiveChanges = true);
  [[nodiscard]] int VSyncCount() const { return vSyncCount_; }
  // Clamped to 0..4.
  void SetVSyncCount(int count);
  [[nodiscard]] int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int framesPerSecond);

  // Requests that a window honours through its backend; without one nothing changes.
  void RequestResolution(const Resolution& resolution, FullScreenMode mode);
  void RequestScreenMode(FullScreenMode mode);

  void SetBackend(DisplayBackend* backend) { backend_ = backend; }
  [[nodiscard]] DisplayBackend* Backend() const { return backend_; }

  // Staging, by the headless runner or by a window reporting the real state.
  void SetSupportedResolutions(std::vector<Resolution> list) { supported_ = std::move(list); }
  void SetCurrentResolution(const Resolution& r) { current_ = r; }
  void SetWindowSize(int width, int height);
  void SetScreenMode(FullScreenMode mode) { mode_ = mode; }
  void SetQualityLevelNames(std::vector<std::string> names);

 private:
  std::vector<Resolution> supported_;
  Resolution current_;
  int windowWidth_ = 1920;
  int windowHeight_ = 1080;
  FullScreenMode mode_ = FullScreenMode::Windowed;
  std::vector<std::string> qualityNames_;
  int quality_ = 0;
  int vSyncCount_ = 1;
  int targetFrameRate_ = -1;
  DisplayBackend* backend_ = nullptr;
};

// A staged display as `--display` gives it: "WxH@R" entries separated by commas, in the
// platform's order, e.g. "1920x1080@60,1920x1080@144,800x600@60". A "*" after an entry
// marks the display's current mode; without one the first entry is current. Sizes are 1 to
// 16384 pixels, rates 1 to 1000 Hz.
struct DisplaySpec {
  std::vector<Resolution> resolutions;
  Resolution current;
};
// The staged display, or nothing with `why` saying what is wrong.
[[nodiscard]] std::optional<DisplaySpec> ParseDisplaySpec(std::string_view text, std::string& why);
// The display a headless run stages when no `--display` is given.
[[nodiscard]] DisplaySpec DefaultDisplaySpec();

}  // namespace platform
