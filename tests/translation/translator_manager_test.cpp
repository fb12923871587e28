/*
 * Checks the static TranslatorManager from start-up to reset: a configuration and a table go in,
 * static texts are rewritten, and GetString answers from the loaded dictionary. The manager's
 * state is shared by the whole process, so a test that starts it a second time calls Reset first.
 * Problems in table lines are logged as warnings and the lines still load, a missing table is
 * logged as an error but leaves the configuration in force, and a bad configuration switches
 * translation off altogether. The counters and the log serve as evidence of work that the returned
 * texts don't show.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/resources.h"
#include "tests/translation/translation_fixture.h"
#include "tests/translation/translation_types.h"
#include "translation/translator_manager.h"

namespace {

using translation_test::TranslationTest;

// A text handed to GetString and the exact text expected back, surrounding white space included.
struct LookupCase {
  const char* source;
  const char* result;
};

TEST_F(TranslationTest, GetStringKeepsTheSpacesAroundAFoundTextAndLeavesTheRestUnchanged) {
  Init("Start,Empezar\nProgress -,Progreso -\nHello\\x world,Hola\\x mundo\nTwo,Dos\\nlíneas");
  // Init itself looks texts up while it rewrites the static ones, so the checks below compare
  // against this snapshot instead of against zero.
  const TranslatorManager::Counts before = TranslatorManager::GetCounts();  // after injection
  const LookupCase cases[] = {
      {"Start", "Empezar"},
      {"  Start ", "  Empezar "},
      {"\tStart", "Empezar"},  // other white space is not kept
      {"Start\n", "Empezar"},
      {"Hello, world", "Hola, mundo"},
      {"Two", "Dos\nlíneas"},
      {"Progress - ", "Progreso - "},  // found by its trimmed text
      {"Missing", "Missing"},
      {"  Missing ", "  Missing "},  // untranslated: unchanged, spaces and all
      {"   ", "   "},
      {"", ""},
  };
  for (const LookupCase& c : cases)
    EXPECT_EQ(TranslatorManager::GetString(c.source), c.result) << '"' << c.source << '"';
  // Of the 11 cases, the blank text and the empty one are returned without a lookup, which leaves
  // 9. The 2 not found are the two spellings of Missing.
  EXPECT_EQ(TranslatorManager::GetCounts().lookups - before.lookups, 9u);
  EXPECT_EQ(TranslatorManager::GetCounts().notFound - before.notFound, 2u);
  EXPECT_EQ(TranslatorManager::GetCounts().entries, 4u);
}

TEST_F(TranslationTest, TheFirstOccurrenceOfAKeyWinsAlsoAcrossLoads) {
  // Here a keeps 1 over 2 within one table, and b keeps x over the y of the later Load. Repeated
  // keys are dropped without a log entry, which the last check holds.
  Init("a,1\na,2\r\nb,x");
  TranslatorManager::Load("b,y\nc,z");
  EXPECT_EQ(TranslatorManager::GetString("a"), "1");
  EXPECT_EQ(TranslatorManager::GetString("b"), "x");
  EXPECT_EQ(TranslatorManager::GetString("c"), "z");
  EXPECT_EQ(TranslatorManager::GetCounts().entries, 3u);
  EXPECT_TRUE(h.log.Entries().empty()) << h.log.Lines().front();
}

TEST_F(TranslationTest, UnreadableLinesAndAByteOrderMarkAreReportedOnceWithTheirLineNumbers) {
  Init("\xEF\xBB\xBFStart,Empezar\r\nOne, two,Uno\\x dos\r\n\r\nPath\\,x\n,,,\n");
  EXPECT_EQ(h.log.Lines(),
            (std::vector<std::string>{
                "translation line 1: the byte order mark at the start was removed",
                "translation line 2: 3 pieces between commas; a comma inside a text is written "
                "\\x, so only the first two are read",
                "translation line 4: the key ends in a backslash that escapes nothing",
                "translation line 5: the line holds nothing but commas",
            }));
  for (const auto& entry : h.log.Entries())
    EXPECT_EQ(entry.level, platform::LogLevel::Warning);
  // Lines still load as written; the CR of CR LF line ends stays in the value.
  EXPECT_EQ(TranslatorManager::GetString("Start"), "Empezar\r");
  // The unescaped comma splits this line into One, " two" and the intended translation; the third
  // piece is lost and the second becomes the value.
  EXPECT_EQ(TranslatorManager::GetString("One"), " two");
  EXPECT_EQ(TranslatorManager::GetString("Path\\"), "x");
}

TEST_F(TranslationTest, AKeyWithoutATranslationLeavesItsTextAsItIs) {
  Init("Start\nStart,\nStart, \nStart,开始\nQuit,");
  EXPECT_EQ(TranslatorManager::GetString("Start"), "开始");
  EXPECT_EQ(TranslatorManager::GetString("Quit"), "Quit");
  EXPECT_EQ(TranslatorManager::GetCounts().entries, 1u);
  EXPECT_EQ(h.log.Lines()[0],
            "translation line 1: \"Start\" has no translation: the text stays "
            "as it is");
  EXPECT_EQ(h.log.Entries().size(), 4u);
}

TEST_F(TranslationTest, ManyUnreadableLinesAreSummedUp) {
  std::string table;
  for (int i = 0; i < 30; ++i)
    table += "a,b,c\n";
  Init(table);
  // The first 20 lines get a warning each and one closing line covers the other 30 - 20 = 10,
  // hence 21 entries.
  ASSERT_EQ(h.log.Entries().size(), 21u);
  EXPECT_EQ(h.log.Lines().back(),
            "translation: 10 more lines read as written, the first on line 21");
}

TEST_F(TranslationTest, StaticTextsAreRewrittenInPlaceAndResetPutsThemBack) {
  Init("Progress -,Progreso -\nWoof,Guau");
  // The key has no trailing space but the static text does; it is found by its trimmed form and
  // the space is put back. Bark has no entry and stays.
  EXPECT_EQ(TtStatics::TEXT, "Progreso - ");
  EXPECT_EQ(TtStatics::LINES, (std::vector<std::string>{"Guau", "Bark"}));
  TranslatorManager::Reset();
  EXPECT_EQ(TtStatics::TEXT, "Progress - ");
  EXPECT_EQ(TtStatics::LINES, (std::vector<std::string>{"Woof", "Bark"}));
  EXPECT_EQ(TranslatorManager::Config(), nullptr);
  EXPECT_TRUE(TranslatorManager::TranDictionary().empty());
}

TEST_F(TranslationTest, AnEmptyTableOrNoTableAtAllPlaysUntranslated) {
  Init("");
  EXPECT_NE(TranslatorManager::Config(), nullptr);
  EXPECT_TRUE(TranslatorManager::TranDictionary().empty());
  EXPECT_EQ(TtStatics::TEXT, "Progress - ");
  EXPECT_TRUE(h.log.Entries().empty());

  TranslatorManager::Reset();
  Write("translator_config.json", translation_test::kConfig);
  // The fixture's Init is passed the table's text, so this part writes the configuration itself,
  // removes the table file and calls the manager directly.
  std::filesystem::remove(data / "resources" / "translation.txt");
  TranslatorManager::Init(platform::Resources(data));
  ASSERT_EQ(h.log.Entries().size(), 1u);
  EXPECT_EQ(h.log.Entries()[0].level, platform::LogLevel::Error);
  EXPECT_EQ(h.log.Entries()[0].text,
            "The translation table \"translation\" is missing from the data's resources folder: "
            "the game plays untranslated");
  EXPECT_NE(TranslatorManager::Config(), nullptr);  // scene texts still pass through unchanged
  EXPECT_EQ(TtStatics::TEXT, "Progress - ");

  // Switched off (--language en): the table is not read.
  TranslatorManager::Reset();
  h.log.Clear();
  // The flag is set between Reset and Init because Init is the step that reads the table.
  TranslatorManager::SetUseTable(false);
  Init("Progress -,Progreso -");
  EXPECT_TRUE(TranslatorManager::TranDictionary().empty());
  EXPECT_EQ(TtStatics::TEXT, "Progress - ");
  EXPECT_TRUE(h.log.Entries().empty());
}

struct SetupCase {
  const char* config;
  const char* error;
};

TEST_F(TranslationTest, AConfigurationThatFailsDisablesTranslationWithItsMessage) {
  // In the first case the entry for TtLabel is followed by one that fails, and nothing at all is
  // translated: one bad entry rejects the whole configuration.
  const SetupCase cases[] = {
      {R"({"Type2TokenPath": [{"type": "TtLabel", "path": "text"},
                              {"type": "TtBarks", "path": "dogoDialogues"}]})",
       "不合规范的 dogoDialogues"},
      {R"({"Type2TokenPath": [{"type": "NoSuchLabel", "path": "text"}]})", "非法参数"},
      {R"({"Type2TokenPath": [{"type": "TtLabel"}]})",
       "The translation configuration \"translator_config.json\" cannot be read: "
       "Type2TokenPath[0]: expected {\"type\": text, \"path\": text}"},
      {"[",
       "The translation configuration \"translator_config.json\" cannot be read: it is not "
       "JSON"},
  };
  for (const SetupCase& c : cases) {
    // Clears the failed state of the case before; without it Init would not try again, as the end
    // of this loop shows.
    TranslatorManager::Reset();
    h.log.Clear();
    Init("Progress -,Progreso -", c.config);
    EXPECT_EQ(TranslatorManager::Config(), nullptr);
    EXPECT_EQ(TranslatorManager::SetupError(), c.error);
    EXPECT_EQ(h.log.Lines(), (std::vector<std::string>{c.error}));
    EXPECT_EQ(h.log.Entries()[0].level, platform::LogLevel::Error);
    EXPECT_TRUE(TranslatorManager::TranDictionary().empty());
    EXPECT_EQ(TtStatics::TEXT, "Progress - ");
    // A second start-up call does not try again.
    TranslatorManager::Init(platform::Resources(data));
    EXPECT_EQ(h.log.Entries().size(), 1u);
  }
}

}  // namespace
