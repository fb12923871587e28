#include "game/checked_scenes.h"

#include <algorithm>

#include <fmt/format.h>

#include "game/check_command.h"
#include "platform/engine/log.h"
#include "platform/scene/scene_loader.h"

namespace duckhouse {

platform::ObjectBuilder CheckedScenes::PrepareScene(std::string_view name) {
  platform::ObjectBuilder build = loader_.PrepareScene(name);
  if (!build) return {};  // bad data: the loader has said why
  // The data is sound, so what is left are the authoring rules' lines, and a PlayerInput
  // naming an action asset the folder lacks.
  std::vector<std::string> errors = loader_.CheckScene(name);
  for (std::string& e : MissingActionAssets(loader_.DataDir(), {std::string(name)}))
    errors.push_back(std::move(e));
  if (errors.empty()) return build;
  for (const std::string& e : errors)
    platform::Log::Error(e);
  platform::Log::Error(fmt::format("Scene \"{}\" was not loaded: it breaks {} level rule{}", name,
                                   errors.size(), errors.size() == 1 ? "" : "s"));
  if (std::find(refused_.begin(), refused_.end(), name) == refused_.end())
    refused_.emplace_back(name);
  return {};
}

platform::ObjectBuilder CheckedScenes::PrepareTemplate(std::string_view name) {
  return loader_.PrepareTemplate(name);
}

bool CheckedScenes::HasTemplate(std::string_view name) {
  return loader_.HasTemplate(name);
}

}  // namespace duckhouse
