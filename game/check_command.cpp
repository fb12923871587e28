#include "game/check_command.h"

#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "platform/scene/scene_loader.h"

int RunCheckCommand(const std::filesystem::path& dataDir, std::ostream& out) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dataDir, ec)) {
    out << fmt::format("check: the data folder \"{}\" does not exist\n", dataDir.string());
    return 2;
  }
  if (!std::filesystem::is_directory(dataDir / "scenes", ec)) {
    out << fmt::format("check: \"{}\" is not a data folder: it has no scenes folder\n",
                       dataDir.string());
    return 2;
  }
  platform::SceneLoader loader(dataDir);
  const auto templates = loader.TemplateNames();
  const auto scenes = loader.SceneNames();

  // A broken template is reported when it is checked and again by every file that uses it:
  // each line is printed once.
  std::vector<std::string> lines;
  std::unordered_set<std::string> seen;
  auto add = [&](std::vector<std::string> errors) {
    for (auto& e : errors) {
      if (seen.insert(e).second) lines.push_back(std::move(e));
    }
  };
  for (const auto& name : templates)
    add(loader.CheckTemplate(name));
  for (const auto& name : scenes)
    add(loader.CheckScene(name));

  for (const auto& line : lines)
    out << line << '\n';
  const std::string checked = fmt::format("checked {} scene{} and {} template{}", scenes.size(),
                                          scenes.size() == 1 ? "" : "s", templates.size(),
                                          templates.size() == 1 ? "" : "s");
  if (lines.empty()) {
    out << checked << ": no errors\n";
    return 0;
  }
  out << fmt::format("{}: {} error{}\n", checked, lines.size(), lines.size() == 1 ? "" : "s");
  return 1;
}
