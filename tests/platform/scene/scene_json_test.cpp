// The scene files' JSON reader: our own reader against nlohmann-json's on texts where JSON
// readers tend to go wrong, and what Parse gives for them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene_json.h"
#include "platform/scene/scene_json_outline.h"

namespace {

using platform::scene_detail::JsonTree;
using platform::scene_detail::JsonValue;
using platform::scene_detail::Outline;
using namespace std::string_literals;

// One input for the readers. `name` marks the failing row in the test output, and `valid` is the
// verdict that all three parsing calls have to reach.
struct Text {
  std::string name;
  std::string json;
  bool valid;
};

// Rows with a NUL use the `s` suffix, since a plain literal would be cut at its first zero byte on
// the way into std::string. The letter after a hex escape matters too: the `z` following \x01 is
// no hex digit and ends the escape, where an `a` would be read as part of it.
std::vector<Text> TrickyTexts() {
  // Several number rows sit right on a border. 18446744073709551615 is the largest unsigned 64-bit
  // value, so one more has to become a float. 1e-400 rounds to 0, while 2.4703282292062328e-324 is
  // just over half the smallest subnormal, about 4.94e-324, and rounds up to it.
  return {
      {"empty object", "{}", true},
      {"scalar document", "5", true},
      {"nothing", "", false},
      {"only whitespace", " \t\r\n", false},
      {"whitespace everywhere", " \t\r\n[ 1 ,\n{ \"a\" \r: \t2 } ]\n", true},
      {"byte order mark", "\xEF\xBB\xBF{\"a\": 1}", true},
      {"broken byte order mark", "\xEF\xBB{\"a\": 1}", false},
      {"NUL after the document ends it", "{\"a\": 1}\0 anything"s, true},
      {"NUL where a value belongs", "[1, \0]"s, false},
      {"trailing content", "{\"a\": 1} 2", false},
      {"two documents", "{}{}", false},
      {"trailing comma in a list", "[1, 2,]", false},
      {"trailing comma in an object", "{\"a\": 1,}", false},
      {"missing colon", "{\"a\" 1}", false},
      {"key not text", "{1: 2}", false},
      {"single quotes", "['a']", false},
      {"comment", "[1 /* x */]", false},
      {"literals", "[true, false, null]", true},
      {"cut literal", "[tru]", false},
      {"literal with more letters", "[nulls]", false},
      {"capitalised literal", "[True]", false},
      {"whole numbers at the edges",
       "[0, -0, 18446744073709551615, -9223372036854775808, 9223372036854775808]", true},
      {"whole numbers past 64 bits become floats",
       "[18446744073709551616, -9223372036854775809, 123456789012345678901234567890]", true},
      {"fractions and exponents", "[1.5, -0.0, 2.5e+3, 1E-2, 4e0, 0.1, 1e300, 5e-324]", true},
      {"too small for a double is 0 or subnormal", "[1e-400, 2.4703282292062328e-324]", true},
      {"too large for a double", "[1e400]", false},
      {"negative too large", "[-1.8e308]", false},
      {"leading zero", "[01]", false},
      {"leading plus", "[+1]", false},
      {"bare minus", "[-]", false},
      {"dot without digits", "[1.]", false},
      {"dot first", "[.5]", false},
      {"exponent without digits", "[1e+]", false},
      {"hex number", "[0x10]", false},
      {"escapes", R"(["\"\\\/\b\f\n\r\t"])", true},
      {"unknown escape", R"(["\x"])", false},
      {"unicode escapes", R"(["\u0041\u00e9\u20AC\u0000"])", true},
      {"surrogate pair", R"(["\ud83d\ude00"])", true},
      {"high surrogate alone", R"(["\ud83d"])", false},
      {"high surrogate then text", R"(["\ud83dx"])", false},
      {"high surrogate then another high", R"(["\ud83d\ud83d"])", false},
      {"low surrogate alone", R"(["\ude00"])", false},
      {"short unicode escape", R"(["\u12"])", false},
      {"unicode escape not hex", R"(["\u12g4"])", false},
      {"escape at the end", "[\"\\", false},
      {"unterminated string", "[\"abc", false},
      {"UTF-8 of every length", "[\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF\"]", true},
      {"UTF-8 at the edges", "[\"\xC2\x80 \xE0\xA0\x80 \xED\x9F\xBF \xF4\x8F\xBF\xBF\"]", true},
      {"overlong UTF-8", "[\"\xC0\x80\"]", false},
      {"overlong three bytes", "[\"\xE0\x9F\xBF\"]", false},
      {"UTF-8 surrogate", "[\"\xED\xA0\x80\"]", false},
      {"past U+10FFFF", "[\"\xF4\x90\x80\x80\"]", false},
      {"cut UTF-8", "[\"\xE2\x82\"]", false},
      {"lone continuation byte", "[\"\x80\"]", false},
      {"UTF-8 outside a string", "[\xC3\xA9]", false},
      {"control character in a string", "[\"a\x01z\"]", false},
      {"tab in a string", "[\"a\tz\"]", false},
      {"DEL in a string", "[\"a\x7Fz\"]", true},
      {"empty and odd keys", R"({"": 1, " ": 2, "\u0000": 3})", true},
      {"repeated keys", R"({"b": 1, "a": {"x": 1, "x": [2], "x": 3}, "b": {"y": 1, "y": 2}})",
       true},
      {"unclosed object", "{\"a\": [1, 2]", false},
      {"mismatched close", "[1, 2}", false},
  };
}

// Each text goes through three separate trees: nlohmann-json's reader, our own, and Parse, which
// also hands back an error text. Accepted texts are compared by their outlines, refused ones by
// the message, which Parse must give in the library's exact words.
TEST(SceneJson, OurReaderTakesWhatNlohmannTakesAndLeavesTheSameTree) {
  for (const Text& t : TrickyTexts()) {
    SCOPED_TRACE(t.name);
    JsonTree own;
    JsonTree library;
    std::string error;
    EXPECT_EQ(library.ParseWithLibrary(t.json, error), t.valid) << error;
    // A wrong verdict ends the test here, so `own` is outlined below only when it did parse.
    ASSERT_EQ(own.ParseOwn(t.json), t.valid);
    JsonTree parsed;
    std::string reported;
    ASSERT_EQ(parsed.Parse(t.json, reported), t.valid);
    if (t.valid) {
      EXPECT_EQ(Outline(own), Outline(library));
      EXPECT_EQ(Outline(parsed), Outline(library));
    } else {
      EXPECT_EQ(reported, error);  // nlohmann-json's message, line and column
      EXPECT_FALSE(reported.empty());
    }
  }
}

TEST(SceneJson, NumbersAndTextsReadAsTheyAreWritten) {
  JsonTree tree;
  std::string error;
  ASSERT_TRUE(tree.Parse(
      R"([0, -0, 18446744073709551615, -9223372036854775808, 18446744073709551616, 1.5, 1e-400,)"
      R"( "\ud83d\ude00\u00e9\n", "plain"])",
      error))
      << error;
  std::vector<JsonValue> v;
  for (const JsonValue e : tree.Root().ArrayElements())
    v.push_back(e);
  ASSERT_EQ(v.size(), 9u);
  EXPECT_TRUE(v[0].IsUnsigned());
  EXPECT_EQ(v[1].GetKind(), JsonValue::Kind::Integer);  // signed, however small
  EXPECT_EQ(v[1].Int(), 0);
  EXPECT_EQ(v[2].Unsigned(), 18446744073709551615u);
  EXPECT_EQ(v[3].Int(), INT64_MIN);
  EXPECT_TRUE(v[4].IsFloat());
  // 2^64 is a power of two and therefore exact as a double, so no tolerance is needed.
  EXPECT_EQ(v[4].Number(), 18446744073709551616.0);
  EXPECT_EQ(v[5].Number(), 1.5);
  EXPECT_TRUE(v[6].IsFloat());
  EXPECT_EQ(v[6].Number(), 0.0);
  EXPECT_EQ(v[7].Text(), "\xF0\x9F\x98\x80\xC3\xA9\n");
  EXPECT_EQ(v[8].Text(), "plain");
}

TEST(SceneJson, DeepNestingIsReadWithoutRecursion) {
  // Far deeper than a call stack would survive one frame per level.
  constexpr int kDepth = 200000;
  const std::string text = std::string(kDepth, '[') + std::string(kDepth, ']');
  JsonTree tree;
  ASSERT_TRUE(tree.ParseOwn(text));
  JsonValue v = tree.Root();
  // Takes kDepth - 1 steps from the outermost list to the innermost. A list passed on the way
  // holds one element, the next list; the last one is empty.
  for (int i = 1; i < kDepth; ++i) {
    ASSERT_EQ(v.Size(), 1u);
    v = *v.ArrayElements().begin();
  }
  EXPECT_EQ(v.Size(), 0u);
}

TEST(SceneJson, ARefusedTextIsReportedWithNlohmannsLineAndColumn) {
  JsonTree tree;
  std::string error;
  ASSERT_FALSE(tree.Parse("{\n  \"a\": [1,\n  2,,\n]}", error));
  // Columns count from 1: in the third line two spaces come first, the 2 is at column 3, its comma
  // at 4 and the surplus comma at 5.
  EXPECT_EQ(error,
            "parse error at line 3, column 5: syntax error while parsing value - unexpected ','; "
            "expected '[', '{', or a literal");
}

}  // namespace
