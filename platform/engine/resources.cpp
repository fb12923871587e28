#include "platform/engine/resources.h"

#include <fstream>
#include <sstream>

namespace platform {

std::optional<std::string> Resources::LoadText(std::string_view name) const {
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." ||
      name == "..") {
    return std::nullopt;
  }
  const std::filesystem::path folder = dataDir_ / "resources";
  std::filesystem::path file = folder / (std::string(name) + ".txt");
  if (!std::filesystem::is_regular_file(file)) file = folder / std::string(name);
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace platform
