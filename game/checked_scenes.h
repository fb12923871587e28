#pragma once

// The scenes the game plays, as `duckhouse check` judges them. A scene loads only when it is
// sound data, keeps every registered authoring rule (one ID per duck, ...) and names no action
// asset the data folder lacks. A scene that breaks one of these logs each problem as an error
// and does not load, so the scenes already loaded stay, as they do for a scene with bad data.
// That covers the loads the game makes by itself (a button loading the level) as well as the
// scripted ones the runner checks before anything runs. Templates come from the loader as
// they are.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"

namespace platform {
class SceneLoader;
}

namespace duckhouse {

class CheckedScenes final : public platform::SceneSource {
 public:
  explicit CheckedScenes(platform::SceneLoader& loader) : loader_(loader) {}

  platform::ObjectBuilder PrepareScene(std::string_view name) override;
  platform::ObjectBuilder PrepareTemplate(std::string_view name) override;
  bool HasTemplate(std::string_view name) override;

  // The scenes refused for breaking a rule, each once, in the order they were first asked for.
  [[nodiscard]] const std::vector<std::string>& Refused() const { return refused_; }

 private:
  platform::SceneLoader& loader_;
  std::vector<std::string> refused_;
};

}  // namespace duckhouse
