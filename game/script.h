#pragma once

// Input scripts for the headless runner: JSON Lines, one step a line, in time order.
//
//   {"frame": 10, "key": "escape", "down": true}
//   {"t": 3, "load": "Level_1_House"}
//   {"t": 9, "quit": true}
//
// A step is one JSON object holding exactly one time member, "frame" (a whole number of
// frames since boot) or "t" (seconds of game time since boot, not negative), exactly one
// action member named after its kind of step, and the extra members that kind allows ("down"
// beside "key"). Blank lines are skipped; line numbers count every line from 1.
//
// When a step applies. The runner boots, loads "Menu", then runs frames of a fixed length.
// Between two frames it applies the steps that are due, in script order:
// - "frame": n is due once n frames have run: "frame": 0 applies before the first frame,
//   "frame": 10 after the tenth frame and before the eleventh.
// - "t": s is due once the game time (frames run × frame time, the engine's time) has reached
//   s, that is after ceil(s / frame time) frames, with a tolerance of 1e-9 frames for the
//   rounding of s / frame time. At 1/60 s a frame, "t": 1.5 applies after 90 frames.
// A step's effect is therefore first seen by the frame that follows it: a device event is
// read by that frame's input update; a "load" takes place at the end of that frame, and the
// new scene's components start in the frame after.
//
// Time order: no step may be due earlier than the step before it, and of two steps written
// with the same time member, the later may not state a smaller value.
//
// A script with any error — a line that is not a JSON object, a missing or extra member, a
// step out of time order, an unknown kind of step, a step whose shape is wrong, or one that no
// platform part serves yet — is refused as a whole: every error is listed with its line and
// nothing runs.
//
// Kinds of step are served by handlers registered by name (ScriptSteps). The runner itself
// serves "load", "call" and "quit"; it knows the shape of "key", "mouse", "gamepad", "touch",
// "aim", "teleport", "sdk" and "message" and refuses them as "not available yet" until the
// platform part that serves them registers its handler from its own file:
//
//   namespace {
//   const bool registered = duckhouse::ScriptSteps::Register({
//       .name = "key",
//       .extraMembers = {"down"},
//       .validate = duckhouse::step_shapes::Key,
//       .apply = [](const nlohmann::json& step, duckhouse::StepContext& context) { ... },
//   });
//   }  // namespace
//
// Such files are linked into the executable whole (see game/CMakeLists.txt), so the
// registration is not dropped by the linker.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace duckhouse {

// What a shape check may consult besides the step itself.
struct StepCheck {
  std::filesystem::path dataDir;  // the data folder of the run
};

// What a step's apply function works on.
// What a handler's apply function works with. A step that cannot do what it says when it
// applies (an object that is not there, a call with no target) calls Fail: the message is
// logged as an error on the step's line, the run goes on, and the step is listed among the
// run's failed steps (report "script.failed", exit status 1).
struct StepContext {
  platform::Engine& engine;
  int line = 0;                       // the step's line in the script, for log lines
  bool quit = false;                  // set to end the run before the next frame
  std::vector<std::string> failures;  // what Fail said, in order

  // Logs "script line <line>: <message>" as an error and records the failure.
  void Fail(std::string message);
};

// Serves one kind of step, named by its action member.
struct ScriptStepHandler {
  std::string name;
  // Members a step of this kind may hold besides its time member and its action member.
  // Whether they are required is the validator's business.
  std::vector<std::string> extraMembers;
  // Checks a step of this kind (the whole JSON object); returns what is wrong, or an empty
  // text. May be empty when every value of the action member is fine.
  std::function<std::string(const nlohmann::json& step, const StepCheck& check)> validate;
  // Runs the step. Empty while no platform part serves this kind: such steps are refused
  // when the script is read.
  std::function<void(const nlohmann::json& step, StepContext& context)> apply;
};

// The table of step handlers. The runner's own kinds are present from the first use;
// Register adds a kind or replaces the handler of a kind already present (a platform part
// replacing a "not available yet" entry). Registration happens during static
// initialisation or before scripts are read; entries are never removed.
class ScriptSteps {
 public:
  static bool Register(ScriptStepHandler handler);
  // The handler of `name`, or null. The pointer stays valid for the whole process.
  [[nodiscard]] static const ScriptStepHandler* Find(std::string_view name);
  // Every kind of step, sorted by name.
  [[nodiscard]] static std::vector<std::string> Names();
};

enum class StepClock { Frame, Seconds };

struct ScriptStep {
  int line = 0;
  StepClock clock = StepClock::Frame;
  double at = 0;            // the value of "frame" or "t" as written
  std::uint64_t frame = 0;  // the number of frames run when the step applies
  std::string action;       // the kind of step, e.g. "load"
  nlohmann::json data;      // the whole step object
  const ScriptStepHandler* handler = nullptr;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

struct Script {
  std::vector<ScriptStep> steps;    // in script order, hence in time order
  std::vector<ScriptError> errors;  // every error found; the script runs only when empty
  [[nodiscard]] bool Ok() const { return errors.empty(); }
};

// The latest frame a step may name (2^53: exact as a double, and far beyond any run).
inline constexpr std::uint64_t kMaxStepFrame = std::uint64_t{1} << 53;

// Reads a whole script. `frameTime` is the run's frame time in seconds (positive), used to
// place "t" steps on frames.
[[nodiscard]] Script ParseScript(std::istream& in, double frameTime, const StepCheck& check);

// The number of frames run when a "t": seconds step applies; empty when that number is above
// kMaxStepFrame.
[[nodiscard]] std::optional<std::uint64_t> FrameForSeconds(double seconds, double frameTime);

}  // namespace duckhouse
