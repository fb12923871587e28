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
#include <string_view>
#include <utility>

#include "platform/engine/local_clock.h"
#include "platform/render/screen.h"

namespace duckhouse {

inline constexpr std::uint64_t kDefaultFrames = 600;
inline constexpr double kDefaultFrameTime = 1.0 / 60.0;
// The longest frame time accepted: longer frames would drop physics steps.
inline constexpr double kMaxFrameTime = 1.0;

// Exit statuses of every verb.
inline constexpr int kExitOk = 0;
inline constexpr int kExitInternalFailure = 1;
inline constexpr int kExitBadInput = 2;  // bad arguments, script or data

// The data folder the build knows (the repository's data/).
[[nodiscard]] std::filesystem::path DefaultDataDir();

struct PlayOptions {
  bool headless = true;  // the only mode for now
  std::optional<std::filesystem::path> script;
  std::optional<std::uint64_t> frames;
  double frameTime = kDefaultFrameTime;
  std::optional<std::filesystem::path> prefs;  // the default store when empty
  std::filesystem::path data = DefaultDataDir();
  std::optional<std::filesystem::path> report;
  std::optional<std::filesystem::path> log;
  bool quiet = false;
  bool touch = false;  // the mouse as a finger on the touch screen
  // The virtual screen in pixels (`--screen W,H`), each from 1 to kMaxScreenSide.
  int screenWidth = platform::Screen::kDefaultWidth;
  int screenHeight = platform::Screen::kDefaultHeight;
  // Where the game's local wall clock starts (`--local-time`); the device's clock when empty.
  std::optional<platform::LocalDateTime> localTime;
};

inline constexpr int kMaxScreenSide = 16384;
// Reads "W,H" (two whole numbers from 1 to kMaxScreenSide); nothing for anything else.
[[nodiscard]] std::optional<std::pair<int, int>> ParseScreenSize(std::string_view text);

// Runs `duckhouse play`. The console log goes to `out` unless `quiet`; what is wrong with the
// arguments, the script or the data goes to `err`. Returns kExitOk when the run went to its
// end, kExitBadInput for bad options, script or data (nothing is run for a bad script), and
// kExitInternalFailure when something failed inside.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace duckhouse
