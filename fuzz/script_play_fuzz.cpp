// Input scripts played: a script that parses is run in-process from "Menu" as `duckhouse
// play` runs it (steps applied as they fall due, every runner service in place, scenes
// loaded only when they keep the level rules, an in-memory store), up to kMaxFrames frames.
// Keys, the mouse, touches, gamepads, the UI they feed, scene loads and calls all take
// whatever the mutations give them.

#include <algorithm>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/checked_scenes.h"
#include "game/game_session.h"
#include "game/runner.h"
#include "game/script.h"
#include "platform/prefs/preference_store.h"
#include "platform/scene/scene_loader.h"

namespace {

constexpr std::uint64_t kMaxFrames = 600;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::SceneLoader loader(DH_DATA_DIR);
  static const duckhouse::PlayOptions options = [] {
    duckhouse::PlayOptions o;
    o.localTime = platform::LocalDateTime{2026, 12, 24, 12, 0, 0};
    return o;
  }();
  std::istringstream in{std::string(fuzz::Text(data, size))};
  const duckhouse::Script script =
      duckhouse::ParseScript(in, options.frameTime, duckhouse::StepCheck{options.data});
  if (!script.Ok() || script.steps.empty()) return 0;
  // A "kill" step ends the process with SIGKILL, as a phone's system does; here it would end
  // the fuzzer, so such scripts are only parsed.
  for (const duckhouse::ScriptStep& step : script.steps)
    if (step.action == "kill") return 0;

  auto store = platform::PreferenceStore::OpenInMemory();
  duckhouse::CheckedScenes scenes(loader);  // scenes as `duckhouse play` loads them
  duckhouse::GameSession game(options, *store, scenes);
  if (!game.LoadScene("Menu")) __builtin_trap();  // the shipped menu always loads
  const std::uint64_t limit = std::min(script.steps.back().frame + 1, kMaxFrames);
  std::size_t next = 0;
  for (std::uint64_t frame = 0; frame < limit; ++frame) {
    bool quit = false;
    while (!quit && next < script.steps.size() && script.steps[next].frame <= frame) {
      const duckhouse::ScriptStep& step = script.steps[next++];
      duckhouse::StepContext context{game.GetEngine(), step.line, false, {}};
      step.handler->apply(step.data, context);
      quit = context.quit;
    }
    if (quit) break;
    game.RunFrames(1);
  }
  game.End();
  return 0;
}
