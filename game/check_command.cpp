/*
 * Checks a data folder and prints one line per distinct problem, then a summary. RunCheckCommand
 * gathers messages from the scene loader's template and scene checks, from loading the action
 * assets, and from MissingActionAssets, which reads the raw JSON again to find assets that are
 * named but have no file. These all pass through one filter that drops repeats and keeps
 * first-seen order. The result is 2 when the folder cannot be checked, 1 when problems were found
 * and 0 otherwise.
 */
#include "game/check_command.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "game/escape.h"
#include "platform/engine/resources.h"
#include "platform/input/input_system.h"
#include "platform/scene/scene_loader.h"

namespace {

// Loads every action asset of `<dataDir>/input` as the game does (through the input system's
// LoadAsset) and adds one line per asset that does not load, labelled "input/<Name>.json"
// like the scene lines are labelled.
std::size_t CheckInputAssets(const std::filesystem::path& dataDir,
                             std::vector<std::string>& errors) {
  const std::filesystem::path dir = dataDir / "input";
  const auto names = platform::FileStems(dir, ".json");
  platform::InputSystem system(nullptr, dir);
  for (const auto& name : names) {
    const platform::AssetLoadResult result = system.LoadAsset(name);
    if (result.asset) continue;
    const std::string label = fmt::format("input/{}.json", name);
    const std::string file = (dir / (name + ".json")).string() + ": ";
    std::string_view why = result.error;
    // The error may open with the full path, which the label replaces: "data/input/A.json: reason"
    // is reported as "input/A.json: reason". An error without that prefix is kept whole.
    if (why.starts_with(file)) why.remove_prefix(file.size());
    errors.push_back(fmt::format("{}: {}", label, why));
  }
  // Counts the assets tried, including those that failed to load.
  return names.size();
}

// Walks one scene or template file for PlayerInput components and the asset each names.
void FindAssetNames(const nlohmann::json& node, const std::string& object,
                    std::vector<std::pair<std::string, std::string>>& found) {
  if (node.is_array()) {
    for (const auto& item : node)
      FindAssetNames(item, object, found);
    return;
  }
  if (!node.is_object()) return;
  std::string here = object;
  // The nearest enclosing string "id" names the object in the report. A node without one, such as
  // a component, keeps the name passed down from its parent.
  if (auto id = node.find("id"); id != node.end() && id->is_string()) here = id->get<std::string>();
  // Comparing a JSON value with a string is false for other types, so a "type" that is a number or
  // object is passed over without throwing.
  if (auto type = node.find("type"); type != node.end() && *type == "PlayerInput") {
    if (auto fields = node.find("fields"); fields != node.end() && fields->is_object()) {
      if (auto actions = fields->find("actions"); actions != fields->end() && actions->is_string())
        found.emplace_back(here, actions->get<std::string>());
    }
  }
  for (const auto& [key, value] : node.items()) {
    // Descends even below a matched component, so objects nested at any depth are searched;
    // scalars cannot hold a component.
    if (value.is_structured()) FindAssetNames(value, here, found);
  }
}

std::string Count(std::size_t n, std::string_view what) {
  return fmt::format("{} {}{}", n, what, n == 1 ? "" : "s");
}

}  // namespace

std::vector<std::string> MissingActionAssets(const std::filesystem::path& dataDir,
                                             const std::vector<std::string>& scenes) {
  std::vector<std::pair<std::string, std::filesystem::path>> files;  // label, path
  auto addFolder = [&](const char* folder, const std::vector<std::string>& names) {
    for (const auto& name : names)
      files.emplace_back(fmt::format("{}/{}.json", folder, name),
                         dataDir / folder / (name + ".json"));
  };
  // An empty list means the whole folder, templates included. A list of names limits the search to
  // those scenes, and templates they use are not opened.
  if (scenes.empty()) {
    addFolder("templates", platform::FileStems(dataDir / "templates", ".json"));
    addFolder("scenes", platform::FileStems(dataDir / "scenes", ".json"));
  } else {
    addFolder("scenes", scenes);
  }
  std::vector<std::string> errors;
  for (const auto& [label, path] : files) {
    std::ifstream in(path);
    // With exceptions turned off, bad JSON comes back as a discarded value. A file that cannot be
    // opened reads as empty text and ends the same way.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) continue;  // the scene checks say what is wrong with it
    std::vector<std::pair<std::string, std::string>> found;
    FindAssetNames(doc, "", found);
    for (const auto& [object, asset] : found) {
      std::error_code ec;
      // The error_code overload makes a failed lookup count as a missing file instead of throwing.
      if (std::filesystem::is_regular_file(dataDir / "input" / (asset + ".json"), ec)) continue;
      errors.push_back(fmt::format(
          "{}: object {}: PlayerInput asks for the action asset \"{}\", which is not in input/",
          label, object, asset));
    }
  }
  return errors;
}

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
      // The set takes its own copy before the string is moved into the list, so the order of these
      // two steps matters.
      if (seen.insert(e).second) lines.push_back(std::move(e));
    }
  };
  for (const auto& name : templates)
    add(loader.CheckTemplate(name));
  for (const auto& name : scenes)
    add(loader.CheckScene(name));
  std::vector<std::string> inputErrors;
  const std::size_t assets = CheckInputAssets(dataDir, inputErrors);
  add(std::move(inputErrors));
  add(MissingActionAssets(dataDir));

  for (const auto& line : lines)
    // Problem lines quote names from the data: one problem stays on one line.
    out << duckhouse::EscapeControlCharacters(line) << '\n';
  const std::string checked =
      assets == 0 ? fmt::format("checked {} and {}", Count(scenes.size(), "scene"),
                                Count(templates.size(), "template"))
                  : fmt::format("checked {}, {} and {}", Count(scenes.size(), "scene"),
                                Count(templates.size(), "template"), Count(assets, "action asset"));
  if (lines.empty()) {
    out << checked << ": no errors\n";
    return 0;
  }
  // The total is taken after repeats are dropped, so it matches the lines printed above.
  out << fmt::format("{}: {}\n", checked, Count(lines.size(), "error"));
  return 1;
}
