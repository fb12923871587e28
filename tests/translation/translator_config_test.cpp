/*
 * Checks which paths are accepted for a type and with which message the others are refused.
 * Failure turns the exception of CheckToken into text, so one table can hold valid and invalid
 * paths alike. The constructor of TranslatorConfig refuses a bad pair with the same kind of error.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/reflect/type_info.h"
#include "tests/translation/translation_types.h"
#include "translation/translator_config.h"

namespace {

using platform::TypeInfo;
using platform::TypeOf;

// The message a path fails with; empty when it is valid.
std::string Failure(const TypeInfo* type, const std::string& path) {
  try {
    TranslatorConfig::CheckToken(type, path);
    return {};
  } catch (const TranslatorConfigError& e) {
    return e.what();
  }
}

struct PathCase {
  const TypeInfo* type;
  const char* path;
  const char* failure;  // "" when valid
};

TEST(TranslatorConfig, CheckTokenValidatesEachSegmentAndTheEndType) {
  const TypeInfo* barks = &TypeOf<TtBarks>();
  const TypeInfo* label = &TypeOf<TtLabel>();
  // A path is followed from type to type: "records.[Iter].line" goes from the list to TtLine and
  // on to a string, so it is valid, while "records.[Iter]" ends on TtLine and is refused.
  const PathCase cases[] = {
      {label, "text", ""},
      {&TypeOf<TtFancyLabel>(), "text", ""},  // inherited property
      {barks, "dogoDialogues.[Iter]", ""},
      {barks, "hellDialogue.[Iter]", ""},  // an array's element type
      {barks, "records.[Iter].line", ""},
      {barks, "byName.[Iter]", ""},  // first type argument of a dictionary
      {barks, "kind", ""},           // const, but not a compile-time constant
      {&TypeOf<std::string>(), "", ""},
      {&TypeOf<std::string>(), " \t", ""},
      {nullptr, "text", "非法参数"},
      {barks, "", "非法类型"},
      {barks, "dogoDialogues", "不合规范的 dogoDialogues"},
      {barks, "count", "不合规范的 count"},
      {barks, "records.[Iter]", "不合规范的 records.[Iter]"},
      {barks, "records..line", "非法路径:records..line"},
      {barks, "title.", "非法路径:title."},
      {barks, " .title", "非法路径: .title"},
      {barks, "title.[Iter]", "不支持多个类型"},
      {barks, "reads", "不可读写的property"},
      {barks, "Bark", "不合规范的使用 :TtBarks.Bark (method void())"},
      {barks, "[iter]", "TtBarks has no field or property \"[iter]\" (path \"[iter]\")"},
      {barks, "records.[Iter].mood",
       "TtLine has no field or property \"mood\" (path \"records.[Iter].mood\")"},
  };
  // The type and path are added to the output because all cases share one assertion, and the case
  // without a type needs a name of its own there.
  for (const PathCase& c : cases)
    EXPECT_EQ(Failure(c.type, c.path), c.failure)
        << (c.type ? c.type->Name() : "none") << " " << c.path;
}

TEST(TranslatorConfig, TheConstructorKeepsItsPairsAndStopsAtTheFirstBadOne) {
  const TranslatorConfig config(
      {{&TypeOf<TtLabel>(), "text"}, {&TypeOf<TtBarks>(), "dogoDialogues.[Iter]"}});
  ASSERT_EQ(config.Type2TokenPath().size(), 2u);
  EXPECT_EQ(config.Type2TokenPath()[1].first, &TypeOf<TtBarks>());
  EXPECT_EQ(config.Type2TokenPath()[1].second, "dogoDialogues.[Iter]");
  EXPECT_NO_THROW(config.Check());

  // The second and third pairs are both bad. The message belongs to the second, so the null type
  // after it was not what stopped the constructor.
  try {
    TranslatorConfig bad(
        {{&TypeOf<TtLabel>(), "text"}, {&TypeOf<TtBarks>(), "dogoDialogues"}, {nullptr, "text"}});
    FAIL() << "an invalid table was accepted";
  } catch (const TranslatorConfigError& e) {
    EXPECT_STREQ(e.what(), "不合规范的 dogoDialogues");
  }
}

}  // namespace
