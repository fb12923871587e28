// Marked static members that fail validation. They live in a test program of their own: the
// whole-module check of every other translation test would meet them.

#include <gtest/gtest.h>

#include <string>

#include "platform/reflect/registration.h"
#include "translation/translator_config.h"

// The one type here whose markers pass: a writable text, and a list whose path leads to its
// elements.
struct TmGood {
  static std::string TEXT;
  static std::vector<std::string> LINES;
};
std::string TmGood::TEXT = "Total Completion: ";
std::vector<std::string> TmGood::LINES;

struct TmConstant {
  // Left out of the DH_TYPE registration below, so the check does not see it.
  static constexpr const char* kText = "fixed";
  static const std::string TEXT;
};
const std::string TmConstant::TEXT = "fixed";

struct TmNumber {
  static int COUNT;
};
int TmNumber::COUNT = 0;

// Registered as a property with a getter and no setter, so it can be read but not written.
struct TmReadOnly {
  static std::string Get() { return "x"; }
};

struct TmMethod {
  static void Run() {}
};

// Its path asks for elements twice. The first [Iter] leads from the list to a string, and a string
// has no elements for the second.
struct TmPath {
  static std::vector<std::string> LINES;
};
std::vector<std::string> TmPath::LINES;

DH_TYPE(TmGood, TEXT, LINES)
DH_ATTRIBUTE(TmGood, TEXT, TranslateAttribute)
DH_ATTRIBUTE(TmGood, LINES, TranslateAttribute, "[Iter]")
DH_TYPE(TmConstant, TEXT)
DH_ATTRIBUTE(TmConstant, TEXT, TranslateAttribute)
DH_TYPE(TmNumber, COUNT)
DH_ATTRIBUTE(TmNumber, COUNT, TranslateAttribute)
DH_TYPE(TmReadOnly, (TEXT, Get))
DH_ATTRIBUTE(TmReadOnly, TEXT, TranslateAttribute)
DH_TYPE(TmMethod, Run)
DH_ATTRIBUTE(TmMethod, Run, TranslateAttribute)
DH_TYPE(TmPath, LINES)
DH_ATTRIBUTE(TmPath, LINES, TranslateAttribute, "[Iter].[Iter]")

namespace {

// Checks a single type taken from the registry and turns the exception into its message; an empty
// string means that all the type's markers passed.
std::string Failure(const char* type) {
  try {
    TranslatorConfig::CheckAttribute({platform::TypeRegistry::Find(type)});
    return {};
  } catch (const TranslatorConfigError& e) {
    return e.what();
  }
}

TEST(TranslatorConfig, CheckAttributeValidatesEveryMarkedStaticMember) {
  EXPECT_EQ(Failure("TmGood"), "");
  EXPECT_EQ(Failure("TmConstant"), "不可读写的field :TmConstant.TEXT (static constant string)");
  EXPECT_EQ(Failure("TmNumber"), "非法类型");
  EXPECT_EQ(Failure("TmReadOnly"), "不可读写的property :TmReadOnly.TEXT (static property string)");
  EXPECT_EQ(Failure("TmMethod"), "不合规范的使用 :TmMethod.Run (static method void())");
  EXPECT_EQ(Failure("TmPath"), "不支持多个类型");
  // The whole module: the first bad marker in the registry's order of types.
  try {
    TranslatorConfig::CheckAttribute();
    FAIL() << "the module's bad markers were accepted";
  } catch (const TranslatorConfigError& e) {
    // The check stops at the first failure, so the message is exactly that of TmConstant and says
    // nothing of the other bad types.
    EXPECT_EQ(std::string(e.what()), Failure("TmConstant"));
  }
}

}  // namespace
