// A mutated level played in-process: the text is a scene; when it validates, it is built
// with every runner service in place (physics, input, UI, ...) over an in-memory store and
// runs a few hundred frames, then quits. Templates it names come from the real data folder.

#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/game_session.h"
#include "game/runner.h"
#include "platform/engine/engine.h"
#include "platform/prefs/preference_store.h"
#include "platform/scene/scene_loader.h"

namespace {

constexpr std::uint64_t kFrames = 300;

// Serves the fuzzed text as the scene "Fuzz" and the data folder's templates.
class TextScene final : public platform::SceneSource {
 public:
  TextScene(platform::SceneLoader& loader, platform::ObjectBuilder scene)
      : loader_(loader), scene_(std::move(scene)) {}
  platform::ObjectBuilder PrepareScene(std::string_view name) override {
    if (name == "Fuzz") return scene_;
    return {};  // the level may ask for another scene: it does not exist here
  }
  platform::ObjectBuilder PrepareTemplate(std::string_view name) override {
    return loader_.PrepareTemplate(name);
  }

 private:
  platform::SceneLoader& loader_;
  platform::ObjectBuilder scene_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::SceneLoader loader(DH_DATA_DIR);
  static const duckhouse::PlayOptions options = [] {
    duckhouse::PlayOptions o;
    o.localTime = platform::LocalDateTime{2026, 12, 24, 12, 0, 0};
    return o;
  }();
  std::vector<std::string> errors;
  platform::ObjectBuilder build = loader.PrepareText("fuzz.json", fuzz::Text(data, size), errors);
  if (!build) return 0;
  auto store = platform::PreferenceStore::OpenInMemory();
  TextScene scenes(loader, std::move(build));
  duckhouse::GameSession game(options, *store, scenes);
  if (!game.LoadScene("Fuzz")) __builtin_trap();  // it validated: it builds
  game.RunFrames(kFrames);
  game.End();
  return 0;
}
