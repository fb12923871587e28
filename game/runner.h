#pragma once

// `duckhouse play`: the headless runner.
//
// Before anything runs, the options, the script, "Menu" and every scene the script loads are
// checked; any problem is reported on `err` and refuses the run (exit status 2) with the store
// left unopened. Then a run boots an engine, sets its services (the preference store, the scene
// loader over the data folder, then the registered runner services), runs the start-up hooks, loads
// "Menu" and runs frames of a fixed length, applying the input script's steps as they fall due
// (game/script.h says exactly when). It stops at a "quit" step or at the frame limit, then
// quits the engine — every component of every loaded scene is disabled and destroyed, so
// what the game saves on quit is saved — flushes the store and writes the report.
//
// Frame limit: `frames` when given; otherwise, with a script, the frame at which its last
// step applies, plus one when that step is not "quit" (so that its effect is seen by a
// frame); without a script, kDefaultFrames. Steps due at or after the limit are not run
// (a warning says how many), except a "quit" due exactly at the limit.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/local_clock.h"
#include "platform/render/screen.h"

namespace duckhouse {

inline constexpr std::uint64_t kDefaultFrames = 600;
inline constexpr double kDefaultFrameTime = 1.0 / 60.0;
// The longest frame time accepted: longer frames would drop physics steps.
inline constexpr double kMaxFrameTime = 1.0;

// Exit statuses of every verb. A run stopped by SIGINT or SIGTERM ends with 128 + the
// signal's number (130, 143) after the same clean end as a quit.
inline constexpr int kExitOk = 0;
// The run ended but something failed: a step that failed when it applied, values that could
// not be saved, an internal failure.
inline constexpr int kExitInternalFailure = 1;
inline constexpr int kExitFailed = kExitInternalFailure;
inline constexpr int kExitBadInput = 2;  // bad arguments, script or data
inline constexpr int kExitNoWindow = 3;  // no window or GL context where one was asked for

// The most frames a run may be asked for (2^53: exact as a double, like a script's frames).
inline constexpr std::uint64_t kMaxFrames = std::uint64_t{1} << 53;

// Reads a frame count as given on the command line: decimal digits only (no sign, no hex),
// at most kMaxFrames. Empty, with `why` saying what is wrong, otherwise.
[[nodiscard]] std::optional<std::uint64_t> ParseFrameCount(std::string_view text, std::string& why);

// The data folder the build knows (the repository's data/).
[[nodiscard]] std::filesystem::path DefaultDataDir();

// `--screenshot FRAME:FILE.png`: a picture of the screen written once FRAME frames have run.
struct ScreenshotRequest {
  std::uint64_t frame = 0;
  std::filesystem::path file;
};
// Reads "FRAME:FILE.png" (FRAME a whole number from 1, FILE ending in ".png"); returns
// what is wrong, or an empty text.
[[nodiscard]] std::string ParseScreenshotSpec(const std::string& spec, ScreenshotRequest& out);

struct PlayOptions {
  bool headless = true;  // false: in a window (`--window`)
  std::optional<std::filesystem::path> script;
  std::optional<std::uint64_t> frames;
  double frameTime = kDefaultFrameTime;
  std::optional<std::filesystem::path> prefs;  // the default store when empty
  std::filesystem::path data = DefaultDataDir();
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> log;
  bool quiet = false;
  bool touch = false;           // the mouse as a finger on the touch screen
  std::string language = "zh";  // "en" plays untranslated
  // The staged display ("1920x1080@60,800x600@60*") and screen mode (0..3) of a headless run.
  std::optional<std::string> display;
  std::optional<std::int64_t> screenMode;
  // Writes the run's mixed sound to this WAVE file.
  std::optional<std::filesystem::path> audioOut;
  std::vector<ScreenshotRequest> screenshots;
  // The virtual screen in pixels (`--screen W,H`), each from 1 to kMaxScreenSide.
  int screenWidth = platform::Screen::kDefaultWidth;
  int screenHeight = platform::Screen::kDefaultHeight;
  // Where the game's local wall clock starts (`--local-time`); the device's clock when empty.
  std::optional<platform::LocalDateTime> localTime;
  // Seconds of game time from a rewarded video's start to its reward (`--reward-delay`).
  double rewardDelay = 2.0;

  // Every file the run writes, with the option that names it. None of them may be the store
  // (or its "-wal" / "-shm" companion, or the same file by another path): the run is refused
  // before anything is opened. An option that writes a file adds itself here, and only here.
  [[nodiscard]] std::vector<std::pair<std::string, std::filesystem::path>> Outputs() const {
    std::vector<std::pair<std::string, std::filesystem::path>> outputs;
    if (report) outputs.emplace_back("--report", *report);
    if (log) outputs.emplace_back("--log", *log);
    if (audioOut) outputs.emplace_back("--audio-out", *audioOut);
    return outputs;
  }
};

inline constexpr int kMaxScreenSide = 16384;
// Reads "W,H" (two whole numbers from 1 to kMaxScreenSide); nothing for anything else.
[[nodiscard]] std::optional<std::pair<int, int>> ParseScreenSize(std::string_view text);

// Runs `duckhouse play`. The console log and a closing summary (scene, frames, ducks found,
// play time, the store used) go to `out` unless `quiet`; what is wrong with the arguments, the
// script or the data goes to `err`, and so does a note that values could not be saved, even
// when `quiet`. Returns kExitOk when the run went to its end and everything held,
// kExitBadInput for bad options, script or data (nothing is run; or, for a scene the game
// loads by itself that breaks a level rule, the run goes on where it was), kExitNoWindow when no
// window or GL context could be made for a run that needs one, kExitFailed when a step failed when
// it applied, a value could not be saved, a screenshot was not written or something failed inside,
// and 130 or 143 when a stop signal (game/stop_signals.h) ended the run.
//
// In a window, a run without a script or a frame count goes on until the window is closed;
// closing the window ends any run as a "quit" step does.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace duckhouse
