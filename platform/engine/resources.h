#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The application's packaged text resources, found by name under the data folder:
// "translation" is data/resources/translation.txt. Templates are instantiated through
// Engine::Instantiate. An engine service (Engine::Service<Resources>()).
class Resources {
 public:
  explicit Resources(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

  [[nodiscard]] const std::filesystem::path& DataDir() const { return dataDir_; }
  // The text of resource `name`, or nothing when there is no such resource. A name is a
  // plain file name without folders; anything else is refused.
  [[nodiscard]] std::optional<std::string> LoadText(std::string_view name) const;

 private:
  std::filesystem::path dataDir_;
};

// The names, without the extension, of the regular files in `dir` that end in `extension`
// (".json"), sorted; none when the folder is missing or unreadable.
std::vector<std::string> FileStems(const std::filesystem::path& dir, std::string_view extension);

}  // namespace platform
