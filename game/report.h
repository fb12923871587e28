#pragma once

// The run report: one JSON object written when a headless run ends (`--report FILE`).
//
//   {"scene": "Level_1_House", "frame": 600, "time": 10.0, "inputState": "Gameplay",
//    "log": {"info": 40, "warning": 0, "error": 0},
//    "prefs": {"Level_1_House_Ducks": {"kind": "text", "value": "{...}"}}, ...}
//
// Each member is a section, written by a ReportSection registered by name. A section is
// read at one of two moments:
// - Live: after the last frame, before the engine quits, while the scenes are loaded
//   ("scene", "inputState", the gameplay sections);
// - AfterQuit: once every component has been disabled and destroyed, so that what the game
//   saves on quit is seen ("prefs", "log").
// Members appear in order of `order`: scene 100, frame 200, time 300, inputState 400,
// log 500, script 550 (with a script: {"failed": [{"line": n, "message": "..."}]}),
// prefs 600, prefsWritable 650 (false when a change did not reach the store file); later sections
// take ducks 700, chronometer 800, player 900, achievements 1000, and others after. A section whose
// writer returns nothing is left out.
//
// A platform or gameplay part adds its section from its own file in game/:
//
//   namespace {
//   const bool registered = duckhouse::ReportSections::Register({
//       .name = "player", .order = 900, .phase = duckhouse::ReportPhase::Live,
//       .write = [](const duckhouse::ReportContext& context)
//           -> std::optional<nlohmann::ordered_json> { ... },
//   });
//   }  // namespace

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class Engine;
class PreferenceStore;
}  // namespace platform

namespace duckhouse {

struct LogCounts {
  int info = 0;
  int warning = 0;
  int error = 0;
};

// A script step that failed when it applied (StepContext::Fail).
struct StepFailure {
  int line = 0;
  std::string message;
};

// What a section writer may read.
struct ReportContext {
  const platform::Engine& engine;
  const platform::PreferenceStore* prefs = nullptr;       // the run's store
  std::uint64_t frames = 0;                               // frames run
  double time = 0;                                        // game time at the end, in seconds
  LogCounts log;                                          // entries written during the run so far
  const std::vector<StepFailure>* failedSteps = nullptr;  // null when the run had no script
};

enum class ReportPhase { Live, AfterQuit };

struct ReportSection {
  std::string name;
  int order = 0;
  ReportPhase phase = ReportPhase::Live;
  std::function<std::optional<nlohmann::ordered_json>(const ReportContext& context)> write;
};

// The table of report sections. The runner's own sections are present from the first use;
// Register adds a section or replaces the one of the same name.
class ReportSections {
 public:
  static bool Register(ReportSection section);
  [[nodiscard]] static std::vector<std::string> Names();
};

// Gathers a report in two passes: Live sections before the engine quits, AfterQuit ones
// after, then Finish puts them in order.
class ReportBuilder {
 public:
  void Gather(ReportPhase phase, const ReportContext& context);
  [[nodiscard]] nlohmann::ordered_json Finish() const;

 private:
  struct Entry {
    int order;
    std::string name;
    nlohmann::ordered_json value;
  };
  std::vector<Entry> entries_;
};

// Game time as reported: rounded to nanoseconds, so that the sum of many frame times reads
// 10.0 rather than 9.99999999999998.
[[nodiscard]] double ReportedTime(double seconds);
// A float as the double with the same shortest decimal form, so 0.02f reads 0.02 rather
// than 0.019999999552965164.
[[nodiscard]] double ReportedFloat(float value);

}  // namespace duckhouse
