/*
 * Checks the containers that read and write one text place: a member found by name on an owner or
 * a type, a member given by its info, or a list element behind a getter and a setter. The fixture
 * supplies a TtBarks and a TtLabel as owners. Reads and writes that fail later end as log entries,
 * while a name the type lacks throws as soon as the container is made.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/reflect/type_info.h"
#include "tests/support/harness.h"
#include "tests/translation/translation_types.h"
#include "translation/gs_container.h"

namespace {

using platform::Value;

struct GSContainerTest : ::testing::Test {
  // Declared first because the two references below are initialised from objects made through it.
  testing_support::EngineHarness h;
  TtBarks& barks = h.Make("Dog").AddComponent<TtBarks>();
  TtLabel& label = h.Make("Label").AddComponent<TtLabel>();
};

TEST_F(GSContainerTest, ReadsAndWritesFieldsAndPropertiesOfTheOwner) {
  const GSContainer title(Value::Handle(&barks), "title");
  const GSContainer text(Value::Handle(&label), "text");
  EXPECT_EQ(title.Type(), GSContainer::GSType::Reflect);
  EXPECT_EQ(title.Token(), "title");
  ASSERT_NE(title.Info(), nullptr);
  EXPECT_EQ(title.Info()->Name(), "title");

  title.SetValue(Value("Ladridos"));
  EXPECT_EQ(barks.title, "Ladridos");
  std::string got;
  EXPECT_TRUE(title.TryGet(got));
  EXPECT_EQ(got, "Ladridos");

  // The label's text is registered as a property, so this write goes through SetText and the read
  // below through Text.
  text.SetValue(Value("Hola"));
  EXPECT_EQ(label.Text(), "Hola");
  EXPECT_TRUE(text.TryGet(got));
  EXPECT_EQ(got, "Hola");
  EXPECT_TRUE(h.log.Entries().empty());
}

TEST_F(GSContainerTest, TryGetIsFalseForNoneAndOtherKindsAndGivesTheEmptyValue) {
  // The old content shows that a failed TryGet overwrites its output instead of leaving it alone.
  std::string text = "left over";
  EXPECT_FALSE(GSContainer(Value::Handle(&barks), "maybe").TryGet(text));  // none
  EXPECT_EQ(text, "");
  text = "left over";
  EXPECT_FALSE(GSContainer(Value::Handle(&barks), "count").TryGet(text));  // an int
  EXPECT_EQ(text, "");
  // The int field is read into a 64-bit integer, and the 9 gives way to the field's 0.
  std::int64_t count = 9;
  EXPECT_TRUE(GSContainer(Value::Handle(&barks), "count").TryGet(count));
  EXPECT_EQ(count, 0);
  // A method is neither field nor property: no value, no message.
  EXPECT_FALSE(GSContainer(Value::Handle(&barks), "Bark").TryGet(text));
  EXPECT_TRUE(h.log.Entries().empty());
}

TEST_F(GSContainerTest, FailedWritesAndReadsAreLoggedAndAbsorbed) {
  const GSContainer title(Value::Handle(&barks), "title");
  // An integer is not converted to text: the field keeps its default, and the entry names the
  // owner, the member, the operation and the reason.
  title.SetValue(Value(5));
  EXPECT_EQ(barks.title, "Barks");
  ASSERT_EQ(h.log.Entries().size(), 1u);
  EXPECT_EQ(h.log.Entries()[0].level, platform::LogLevel::Info);
  EXPECT_EQ(h.log.Entries()[0].text,
            "TtBarks(on Dog) 调用 TtBarks.title (field string) 的 SetValue 时发生以下错误:\n"
            "expected text, got integer 5");

  // A const member cannot be written either.
  GSContainer(Value::Handle(&barks), "kind").SetValue(Value("cat"));
  EXPECT_EQ(barks.kind, "dog");
  EXPECT_EQ(h.log.Entries().size(), 2u);

  // The owner destroyed under the container: the read fails softly.
  h.engine.Destroy(barks.GetObject());
  h.log.Clear();
  std::string text;
  // The container still holds its handle to the destroyed owner, so the message can say what
  // became of it but no longer its name.
  EXPECT_FALSE(title.TryGet(text));
  ASSERT_EQ(h.log.Entries().size(), 1u);
  EXPECT_TRUE(h.log.Entries()[0].text.starts_with(
      "none (destroyed) 调用 TtBarks.title (field string) 的 GetValue 时发生以下错误:\n"))
      << h.log.Entries()[0].text;
}

TEST_F(GSContainerTest, ElementContainersCallTheirGetterAndSetterAndLogTheirFailures) {
  barks.dogoDialogues = {"Woof"};
  const Value list = Value::Handle(&barks);
  // Both callbacks report failure through the error string. The container logs that string, and
  // the caller sees only none from the read and nothing from the write.
  GSContainer element(
      list,
      [](const Value&, std::string& error) -> Value {
        error = "no such element";
        return {};
      },
      [](const Value&, const Value&, std::string& error) {
        error = "read only";
        return false;
      },
      "element 3 of List<string>");
  EXPECT_EQ(element.Type(), GSContainer::GSType::GS);
  EXPECT_TRUE(element.GetValue().IsNone());
  element.SetValue(Value("x"));
  EXPECT_EQ(h.log.Lines(), (std::vector<std::string>{
                               "TtBarks(on Dog) 调用 getter : element 3 of List<string> "
                               "时发生以下错误:\nno such element",
                               "TtBarks(on Dog) 调用 setter : element 3 of List<string> "
                               "时发生以下错误:\nread only",
                           }));
  // An element container has neither a member name nor a member info, so both parts stay empty.
  EXPECT_EQ(element.ToString(), "Source: TtBarks(on Dog), Token: , Info: ");
}

TEST_F(GSContainerTest, StaticMembersAndTheirTextForm) {
  const platform::TypeInfo& statics = platform::TypeOf<TtStatics>();
  const GSContainer byName(statics, "TEXT");
  const GSContainer byInfo(*statics.FindStaticMember("TEXT"));
  // The same pointer on both sides means that the look-up by name ended at the very member given
  // directly.
  EXPECT_EQ(byName.Info(), byInfo.Info());
  EXPECT_TRUE(byName.Source().IsNone());
  std::string text;
  EXPECT_TRUE(byInfo.TryGet(text));
  EXPECT_EQ(text, TtStatics::TEXT);
  EXPECT_EQ(byInfo.ToString(), "Source: , Token: TEXT, Info: TtStatics.TEXT (static field string)");
}

TEST_F(GSContainerTest, ANameTheTypeLacksGivesNoContainer) {
  // Caught by hand rather than with EXPECT_THROW because the message is compared as well.
  try {
    GSContainer missing(Value::Handle(&barks), "nothing");
    FAIL() << "a container on a missing member was made";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "GSContainer: the type TtBarks has no instance member \"nothing\"");
  }
  // The member is called "TEXT", so this also shows that names are matched by case.
  EXPECT_THROW(GSContainer(platform::TypeOf<TtStatics>(), "text"), std::invalid_argument);
  // Static members are not instance members, and none has no type.
  EXPECT_THROW(GSContainer(Value(), "TEXT"), std::invalid_argument);
}

TEST(TranslateAttribute, MarkerAndTokenPath) {
  const platform::TypeInfo& statics = platform::TypeOf<TtStatics>();
  const auto text = TranslateAttribute::Of(*statics.FindStaticMember("TEXT"));
  const auto lines = TranslateAttribute::Of(*statics.FindStaticMember("LINES"));
  ASSERT_TRUE(text && lines);
  EXPECT_FALSE(text->HasToken());
  EXPECT_TRUE(lines->HasToken());
  EXPECT_EQ(lines->TokenPath(), "[Iter]");
  // A path of nothing but white space counts as no path.
  EXPECT_FALSE(TranslateAttribute(" \t").HasToken());
  // The field title carries no marker, so Of gives an empty result.
  EXPECT_FALSE(TranslateAttribute::Of(*platform::TypeOf<TtBarks>().FindMember("title")));
}

}  // namespace
