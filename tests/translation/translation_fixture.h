#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/engine/resources.h"
#include "tests/support/harness.h"
#include "tests/translation/translation_types.h"
#include "translation/translator_manager.h"

namespace translation_test {

inline constexpr const char* kConfig = R"({"Type2TokenPath": [
  {"type": "TtLabel", "path": "text"},
  {"type": "TtBarks", "path": "dogoDialogues.[Iter]"},
  {"type": "TtBarks", "path": "hellDialogue.[Iter]"}
]})";

// A fresh engine and a data folder of its own with the translation resources; the manager's
// process-wide state is reset before and after each test.
struct TranslationTest : ::testing::Test {
  testing_support::EngineHarness h;
  std::filesystem::path data;

  TranslationTest() {
    TranslatorManager::Reset();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "duckhouse-translation-XXXXXX").string();
    if (mkdtemp(pattern.data())) data = pattern;
    std::filesystem::create_directories(data / "resources");
  }
  ~TranslationTest() override {
    TranslatorManager::Reset();
    std::error_code ec;
    if (!data.empty()) std::filesystem::remove_all(data, ec);
  }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(data / "resources" / name, std::ios::binary) << text;
  }
  // Writes the configuration and the table, then runs the start-up initialisation.
  void Init(const std::string& table, const std::string& config = kConfig) const {
    Write("translator_config.json", config);
    Write("translation.txt", table);
    TranslatorManager::Init(platform::Resources(data));
  }
};

}  // namespace translation_test
