/*
 * Loads text resources by plain name from the data folder's "resources" folder and lists file
 * stems in a folder, reporting failure as an empty result.
 */
#include "platform/engine/resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace platform {

std::optional<std::string> Resources::LoadText(std::string_view name) const {
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." ||
      name == "..") {
    return std::nullopt;
  }
  const std::filesystem::path folder = dataDir_ / "resources";
  // For "translation", translation.txt is tried first; the bare name is used only when that is no
  // regular file.
  std::filesystem::path file = folder / (std::string(name) + ".txt");
  if (!std::filesystem::is_regular_file(file)) file = folder / std::string(name);
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> FileStems(const std::filesystem::path& dir, std::string_view extension) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const auto& p = it->path();
    if (p.extension() == extension && it->is_regular_file(ec)) names.push_back(p.stem().string());
  }
  // Directory iteration has no specified order, so sorting keeps the result stable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform
