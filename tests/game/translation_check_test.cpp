/*
 * Runs CheckTranslation over small data folders and compares the whole list of problems it
 * returns, order included. The component types and the static text registered here supply the
 * texts, a JSON configuration says which fields hold them, and a table of "key,translation" lines
 * is checked against them. Each test writes its scenes and resources first and then calls Check,
 * which reads the folder through a new loader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/translation_check.h"
#include "platform/reflect/registration.h"
#include "platform/scene/scene_loader.h"
#include "tests/platform/scene/scene_fixture.h"

// Scenes and kConfig refer to this type and its field by name in strings, so a rename here must be
// made there too.
class TcLabel : public platform::Component {
 public:
  std::string text;
};
// Holds a list of texts, to cover a path that steps through elements instead of naming a single
// string.
class TcDialogue : public platform::Component {
 public:
  std::vector<std::string> lines;
};
struct TcStatics {
  static std::string TEXT;
};
// The trailing space is deliberate: the table's key "Best Finished Time -" has none and matches
// only because lookups trim. Being static, this text counts in each test, whatever the scenes
// hold.
std::string TcStatics::TEXT = "Best Finished Time - ";

DH_COMPONENT(TcLabel, platform::Component, text)
DH_COMPONENT(TcDialogue, platform::Component, lines)
DH_TYPE(TcStatics, TEXT)
DH_ATTRIBUTE(TcStatics, TEXT, TranslateAttribute)

namespace {

// "[Iter]" stands for each element of the list, so both "Woof" and "Grr" are looked up.
constexpr const char* kConfig = R"({"Type2TokenPath": [
  {"type": "TcLabel", "path": "text"}, {"type": "TcDialogue", "path": "lines.[Iter]"}]})";

struct TranslationCheckTest : ::testing::Test {
  TempData data;

  // Writing the same name again replaces the file, which the last test relies on. Binary mode
  // keeps line endings and the byte order mark exactly as given.
  void Resource(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(data.Root() / "resources");
    std::ofstream(data.Root() / "resources" / name, std::ios::binary) << text;
  }
  std::vector<std::string> Check() const {
    platform::SceneLoader loader(data.Root());
    return CheckTranslation(data.Root(), loader);
  }
};

TEST_F(TranslationCheckTest, ACompleteTableOfUsedKeysPasses) {
  // Covers texts that must pass: " Start " finds the key "Start" once trimmed, "00:00" has no
  // entry yet is not reported, and "Not translated" sits on an object without a Translator.
  data.Scene("Menu", R"({"objects": [
    {"id": "title", "components": [{"type": "TcLabel", "fields": {"text": " Start "}},
                                   {"type": "Translator"}]},
    {"id": "score", "components": [{"type": "TcLabel", "fields": {"text": "00:00"}},
                                   {"type": "Translator"}]},
    {"id": "plain", "components": [{"type": "TcLabel", "fields": {"text": "Not translated"}}]},
    {"id": "dog", "components": [{"type": "TcDialogue", "fields": {"lines": ["Woof", "Grr"]}},
                                 {"type": "Translator"}]}]})");
  Resource("translator_config.json", kConfig);
  Resource("translation.txt", "Start,开始\nWoof,汪\nGrr,呜\nBest Finished Time -,最佳完成时间 -\n");
  EXPECT_EQ(Check(), std::vector<std::string>{});
}

TEST_F(TranslationCheckTest, ReportsTheTablesGapsAndFaults) {
  data.Scene("Menu", R"({"objects": [
    {"id": "title", "components": [{"type": "TcLabel", "fields": {"text": "Start"}},
                                   {"type": "Translator"}]},
    {"id": "dog", "components": [{"type": "Translator"}, {"type": "Translator"},
                                 {"type": "TcDialogue", "fields": {"lines": ["Woof", "Grr"]}}]}]})");
  Resource("translator_config.json", kConfig);
  Resource("translation.txt",
           "\xEF\xBB\xBFStart,开始\nWoof,汪,wang\nStart,启动\n Spaced ,x\nOld,旧\r\n\r\nGrr,\n");
  // The table's own faults come first, then the scenes, the static texts and last the unused keys.
  // "Grr" appears twice, because a key with an empty translation is a fault in the table and also
  // gives the scene text no entry. "Woof" is still found, as the first two pieces of its line are
  // used.
  EXPECT_EQ(
      Check(),
      (std::vector<std::string>{
          "resources/translation.txt line 1: starts with a byte order mark",
          "resources/translation.txt line 2: 3 pieces between commas; a comma inside a text "
          "is written \\x, so only the first two are read",
          "resources/translation.txt line 3: the key \"Start\" is already on line 1; the "
          "first one is used",
          "resources/translation.txt line 4: the key \" Spaced \" has white space around "
          "it: lookups trim the text, so it is never found",
          "resources/translation.txt line 7: \"Grr\" has no translation: the text stays as it "
          "is",
          "scenes/Menu.json: object dog: 2 Translators; one translates the object, the others "
          "remove themselves",
          "scenes/Menu.json: object dog: field TcDialogue.lines.[Iter]: the text \"Grr\" has "
          "no entry in resources/translation.txt",
          "static text TcStatics.TEXT \"Best Finished Time - \" has no entry in "
          "resources/translation.txt",
          "resources/translation.txt line 4: no scene text or static text uses the key \" "
          "Spaced \"",
          "resources/translation.txt line 5: no scene text or static text uses the key "
          "\"Old\"",
      }));
}

TEST_F(TranslationCheckTest, ConfigurationAndTableProblemsAndAFolderWithoutResources) {
  data.Scene("Menu", R"({"objects": []})");
  // Without a resources folder even the static text, which has no entry anywhere, is not reported.
  EXPECT_EQ(Check(), std::vector<std::string>{});  // nothing packaged: nothing to check
  Resource("translator_config.json",
           R"({"Type2TokenPath": [{"type": "TcDialogue", "path": "lines"}]})");
  // The path names the list itself without "[Iter]" and is rejected. That is the only problem
  // listed, although the table is missing as well.
  EXPECT_EQ(Check(),
            (std::vector<std::string>{"resources/translator_config.json: 不合规范的 lines"}));
  Resource("translator_config.json", kConfig);
  // With a valid configuration the missing table is reported once, with no further line for the
  // static text.
  EXPECT_EQ(Check(), (std::vector<std::string>{
                         "resources/translation.txt: missing: the game would play untranslated"}));
}

}  // namespace
