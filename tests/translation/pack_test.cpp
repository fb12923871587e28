/*
 * Checks how TranslatorUtils turns a path into the text places it leads to, starting from an
 * object, from a type's static member or from the markers on static members. The calls return lazy
 * generators of GSContainer, which Texts drains into strings for comparison. The fixture's dog
 * value is a handle to the TtBarks component, so a test sets the component's fields and then walks
 * them through that handle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/translation/translation_types.h"
#include "translation/translator_utils.h"

namespace {

using platform::Value;

// The texts of the containers, in the order they are handed out.
std::vector<std::string> Texts(translation::Generator<GSContainer> places) {
  std::vector<std::string> out;
  for (const GSContainer& place : places) {
    std::string text;
    // A place that holds no text stays in the result under a mark, so that it cannot drop out of a
    // comparison unnoticed.
    out.push_back(place.TryGet(text) ? text : "<not text>");
  }
  return out;
}

struct PackTest : ::testing::Test {
  testing_support::EngineHarness h;
  TtBarks& barks = h.Make("Dog").AddComponent<TtBarks>();
  Value dog = Value::Handle(&barks);
};

TEST_F(PackTest, AFinalIterHandsOutTheElementsOfTextListsAndArraysFromTheFirst) {
  barks.dogoDialogues = {"a", "b", "c"};
  barks.hellDialogue = {"x", "y"};
  EXPECT_EQ(Texts(TranslatorUtils::PackObject(dog, "dogoDialogues.[Iter]")),
            (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Texts(TranslatorUtils::PackObject(dog, "hellDialogue.[Iter]")),
            (std::vector<std::string>{"x", "y"}));
  // Written through the containers, in place.
  for (const GSContainer& place : TranslatorUtils::PackObject(dog, "dogoDialogues.[Iter]")) {
    std::string text;
    ASSERT_TRUE(place.TryGet(text));
    // The element is rewritten while the walk is paused on it: "a" becomes "a!", and the list
    // keeps its size and order.
    place.SetValue(Value(text + "!"));
  }
  EXPECT_EQ(barks.dogoDialogues, (std::vector<std::string>{"a!", "b!", "c!"}));
  EXPECT_TRUE(h.log.Entries().empty());
}

TEST_F(PackTest, InnerElementsAreWalkedFromTheLastToTheFirst) {
  // Here [Iter] is followed by another segment, so the records come as r2, r1, r0, unlike a final
  // [Iter], which begins with the first element.
  barks.records = {{"dog", "r0"}, {"cat", "r1"}, {"owl", "r2"}};
  EXPECT_EQ(Texts(TranslatorUtils::PackObject(dog, "records.[Iter].line")),
            (std::vector<std::string>{"r2", "r1", "r0"}));
}

TEST_F(PackTest, ValuesWithoutTextPlacesGiveNothing) {
  // The dictionary has an entry, so the empty result below is not due to an empty container.
  barks.byName = {{"a", "b"}};
  EXPECT_TRUE(Texts(TranslatorUtils::PackObject(dog, "byName.[Iter]")).empty());  // dictionary
  EXPECT_TRUE(Texts(TranslatorUtils::PackObject(Value(), "text")).empty());       // none
  EXPECT_TRUE(Texts(TranslatorUtils::PackObject(dog, "maybe.[Iter]")).empty());   // none inside
  EXPECT_TRUE(Texts(TranslatorUtils::PackObject(dog, "title.[Iter]")).empty());   // a text
  platform::Object& gone = h.Make("Gone");
  const Value missing = Value::Handle(&gone.AddComponent<TtLabel>());
  h.engine.Destroy(gone);
  EXPECT_TRUE(Texts(TranslatorUtils::PackObject(missing, "text")).empty());
  EXPECT_TRUE(h.log.Entries().empty());
  // A name the value's type lacks is said, and skipped.
  EXPECT_TRUE(Texts(TranslatorUtils::PackObject(dog, "nothing")).empty());
  // This is the text the GSContainer constructor throws with; here it reaches the log and the
  // caller just gets no places.
  EXPECT_EQ(h.log.Lines(),
            (std::vector<std::string>{
                "GSContainer: the type TtBarks has no instance member \"nothing\""}));
}

TEST_F(PackTest, TheWalkIsLazyAndReadsTheListCountBeforeEachElement) {
  // Counted raises a counter on each call, which shows when the getter runs: 0 reads after the
  // generator is made, still 0 inside the loop before TryGet, and 1 after it.
  translation::Generator<GSContainer> places = TranslatorUtils::PackObject(dog, "counted");
  EXPECT_EQ(barks.Reads(), 0);
  for (const GSContainer& place : places) {
    EXPECT_EQ(barks.Reads(), 0);  // the container is made, its place not read yet
    std::string text;
    EXPECT_TRUE(place.TryGet(text));
  }
  EXPECT_EQ(barks.Reads(), 1);

  barks.dogoDialogues = {"a"};
  std::vector<std::string> seen;
  for (const GSContainer& place : TranslatorUtils::PackObject(dog, "dogoDialogues.[Iter]")) {
    std::string text;
    ASSERT_TRUE(place.TryGet(text));
    seen.push_back(text);
    // The list grows from one element to two during the first step, and the walk goes on to the
    // new one because the count is read again.
    if (seen.size() == 1) barks.dogoDialogues.push_back("added while walking");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "added while walking"}));
}

TEST_F(PackTest, PackTypeStartsFromAStaticMember) {
  const platform::TypeInfo& statics = platform::TypeOf<TtStatics>();
  EXPECT_EQ(Texts(TranslatorUtils::PackType(statics, "LINES.[Iter]")),
            (std::vector<std::string>{"Woof", "Bark"}));
  EXPECT_EQ(Texts(TranslatorUtils::PackType(statics, "TEXT")),
            (std::vector<std::string>{"Progress - "}));
  EXPECT_TRUE(Texts(TranslatorUtils::PackType(statics, "NOTHING.[Iter]")).empty());
}

TEST_F(PackTest, PackAttributeGivesEveryMarkedStaticPlaceInRegistryOrder) {
  // TEXT is marked without a path and gives itself, while LINES is marked with "[Iter]" and gives
  // its two elements. Another marked type linked into this program would add to the list.
  EXPECT_EQ(Texts(TranslatorUtils::PackAttribute()),
            (std::vector<std::string>{"Progress - ", "Woof", "Bark"}));
}

}  // namespace
