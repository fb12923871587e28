/*
 * Gives a test its own data folder on disk, with `scenes` and `templates` ready in it, and stores
 * JSON texts there as `<folder>/<name>.json`.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

// A data folder in the temporary directory, removed when the test ends.
class TempData {
 public:
  TempData() {
    // The process id keeps test programs running side by side apart; the counter does the same for
    // several folders within one process.
    static std::atomic<int> serial{0};
    root_ = std::filesystem::temp_directory_path() /
            ("dh_scene_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(root_ / "scenes");
    std::filesystem::create_directories(root_ / "templates");
  }
  ~TempData() {
    // With an error code remove_all reports a failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempData(const TempData&) = delete;
  TempData& operator=(const TempData&) = delete;

  void Scene(std::string_view name, std::string_view text) const { Write("scenes", name, text); }
  void Template(std::string_view name, std::string_view text) const {
    Write("templates", name, text);
  }
  // An input action asset: `input/<name>.json`.
  void InputAsset(std::string_view name, std::string_view text) const {
    std::filesystem::create_directories(root_ / "input");
    Write("input", name, text);
  }
  [[nodiscard]] const std::filesystem::path& Root() const { return root_; }

 private:
  void Write(std::string_view folder, std::string_view name, std::string_view text) const {
    // Writing a name again replaces the earlier text; tests of the loader's cache rely on that.
    std::ofstream out(root_ / folder / (std::string(name) + ".json"), std::ios::binary);
    out << text;
  }
  std::filesystem::path root_;
};
