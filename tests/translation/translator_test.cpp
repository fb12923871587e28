/*
 * Checks the Translator component, which rewrites the configured texts of its own object when it
 * wakes and is gone a frame later. The fixture loads one small table, and Build creates each
 * object in a batch so that the order of waking, not of adding, decides what the Translator sees.
 * The tests then look at the texts directly after the batch and at the component list after one
 * frame. Other tests call TranslatorUtils directly, or disable translation through a bad
 * configuration, to show that the component still removes itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/translation/translation_fixture.h"
#include "tests/translation/translation_types.h"
#include "translation/translator.h"
#include "translation/translator_utils.h"

namespace {

using translation_test::TranslationTest;

struct TranslatorTest : TranslationTest {
  TranslatorTest() { Init("Start,开始\nWoof,汪\nGrr,呜\nHell,地狱\nTitle,标题"); }

  // Objects are built the way the scene loader builds them: in one batch, so that the
  // components wake together in execution order.
  template <class Fill>
  platform::Object& Build(const char* name, Fill fill) {
    h.engine.BeginBatch();
    platform::Object& o = h.Make(name);
    fill(o);
    h.engine.EndBatch();
    return o;
  }
};

TEST_F(TranslatorTest, TranslatesItsObjectsTextsInPlaceAndRemovesItself) {
  TtBarks* barks = nullptr;
  TtLabel* label = nullptr;
  platform::Object& o = Build("Dog", [&](platform::Object& obj) {
    // Added before the components it translates, so it must not do its work at the moment it is
    // added.
    obj.AddComponent<Translator>();
    label = &obj.AddComponent<TtLabel>();
    label->SetText(" Start ");
    barks = &obj.AddComponent<TtBarks>();
    barks->dogoDialogues = {"Woof", "Grr", "Meow"};
    barks->hellDialogue = {"Hell"};
    barks->title = "Title";  // not configured
  });
  EXPECT_EQ(label->Text(), " 开始 ");
  EXPECT_EQ(barks->dogoDialogues, (std::vector<std::string>{"汪", "呜", "Meow"}));
  EXPECT_EQ(barks->hellDialogue, (std::vector<std::string>{"地狱"}));
  EXPECT_EQ(barks->title, "Title");
  // Translation is complete when the batch ends, but the Translator's removal is only checked
  // after a frame has run.
  h.Frames(1);
  EXPECT_EQ(o.GetComponent<Translator>(), nullptr);
  EXPECT_NE(o.GetComponent<TtBarks>(), nullptr);
  EXPECT_TRUE(h.log.Entries().empty());
}

TEST_F(TranslatorTest, RunsAfterTheOtherComponentsOfItsObjectAreCreated) {
  TtLabel* label = nullptr;
  Build("Score", [&](platform::Object& obj) {
    obj.AddComponent<Translator>();
    // The filler's text reaches the label only when components wake, so the Translator has to run
    // after it; otherwise the label would show Start.
    obj.AddComponent<TtLabelFiller>().text = "Start";
    label = &obj.AddComponent<TtFancyLabel>();  // a derived label type
  });
  EXPECT_EQ(label->Text(), "开始");
}

TEST_F(TranslatorTest, AnObjectWithoutConfiguredComponentsOnlyLosesItsTranslator) {
  TtLabelFiller* filler = nullptr;
  platform::Object& o = Build("Plain", [&](platform::Object& obj) {
    filler = &obj.AddComponent<TtLabelFiller>();
    filler->text = "Start";
    obj.AddComponent<Translator>();
  });
  // Start is in the table, so a visit to the filler would translate it; the unchanged text shows
  // that only configured types are touched.
  const auto lookups = TranslatorManager::GetCounts().lookups;
  h.Frames(1);
  EXPECT_EQ(o.GetComponent<Translator>(), nullptr);
  EXPECT_EQ(filler->text, "Start");
  EXPECT_EQ(TranslatorManager::GetCounts().lookups, lookups);
}

TEST_F(TranslatorTest, ASecondTranslatorOnTheSameObjectRemovesItselfWithoutTranslating) {
  TtLabel* label = nullptr;
  Build("Twice", [&](platform::Object& obj) {
    obj.AddComponent<Translator>();
    obj.AddComponent<Translator>();
    label = &obj.AddComponent<TtLabel>();
    label->SetText("Start");
  });
  EXPECT_EQ(label->Text(), "开始");
  // A second pass by the other Translator would raise this to 3, even though the visible text
  // might look the same.
  EXPECT_EQ(label->writes, 2);  // the data's text, then one translation
  EXPECT_EQ(h.log.Lines(),
            (std::vector<std::string>{
                "Translator: the object already has a Translator; this one is removed"}));
}

TEST_F(TranslatorTest, ChildrenAreNotVisitedAndDisabledTranslationChangesNothing) {
  TtLabel* child = nullptr;
  Build("Parent", [&](platform::Object& obj) {
    obj.AddComponent<Translator>();
    child = &obj.CreateChild("Child").AddComponent<TtLabel>();
    child->SetText("Start");
  });
  EXPECT_EQ(child->Text(), "Start");

  TranslatorManager::Reset();
  // The path asks to iterate over a text that is a single string, which makes the configuration
  // fail and leaves Config null.
  Init("Start,开始", R"({"Type2TokenPath": [{"type": "TtLabel", "path": "text.[Iter]"}]})");
  ASSERT_EQ(TranslatorManager::Config(), nullptr);
  TtLabel* label = nullptr;
  platform::Object& o = Build("Off", [&](platform::Object& obj) {
    obj.AddComponent<Translator>();
    label = &obj.AddComponent<TtLabel>();
    label->SetText("Start");
  });
  EXPECT_EQ(label->Text(), "Start");
  h.Frames(1);
  EXPECT_EQ(o.GetComponent<Translator>(), nullptr);
}

TEST_F(TranslatorTest, TranslateOnAMissingObjectDoesNothing) {
  platform::Object& o = h.Make("Gone");
  o.AddComponent<TtLabel>().SetText("Start");
  h.engine.Destroy(o);
  TranslatorUtils::Translate(&o);
  TranslatorUtils::Translate(nullptr);
  EXPECT_EQ(TranslatorUtils::Translate("Start"), "开始");
}

}  // namespace
