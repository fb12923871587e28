#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace prefs_test {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes.
class TempStoreDir {
 public:
  TempStoreDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "duckhouse-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempStoreDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempStoreDir(const TempStoreDir&) = delete;
  TempStoreDir& operator=(const TempStoreDir&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  [[nodiscard]] std::filesystem::path File(const std::string& name = "prefs.db") const {
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace prefs_test
