/*
 * Checks how one line of a comma-separated translation table becomes a key and a value, and how
 * entries turn back into text. ReadTableLine fills an entry and returns a message, empty when
 * there is nothing to report, while FromString must give the same entry without the message.
 * Serialize and Deserialize are run one after the other, so escaping and unescaping have to undo
 * each other. Equality and hashing are held to the key alone, and the set in the last test depends
 * on both.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "translation/translator_entry.h"

namespace {

std::vector<TranslatorEntry> Read(std::string_view text) {
  std::vector<TranslatorEntry> out;
  for (TranslatorEntry& e : TranslatorEntry::Deserialize(text))
    out.push_back(std::move(e));
  return out;
}

struct LineCase {
  const char* line;
  const char* key;
  const char* value;
  bool problem;  // the line reads in a way its author cannot have meant
};

TEST(TranslatorEntry, ReadsOneLine) {
  const LineCase cases[] = {
      {"Start,Empezar", "Start", "Empezar", false},
      {",b", "b", "", true},  // the empty first piece is dropped; b has no translation
      {"a", "a", "", true},
      {"a, \t", "a", " \t", true},
      {",,,", "", "", true},
      {"a,,b", "a", "b", false},
      {"a,b,c", "a", "b", true},  // an unescaped comma
      {"one\\x two,uno\\x dos", "one, two", "uno, dos", false},
      {"Line\\nbreak,Salto\\nde línea", "Line\nbreak", "Salto\nde línea", false},
      {"a\\\\n,b", "a\\\n", "b", false},  // the backslash itself has no escape
      {"a\\,b", "a\\", "b", true},        // an escape left dangling
      {"a,b\\", "a", "b\\", true},
      {"C:\\temp,x", "C:\\temp", "x", false},
      {"Start,Empezar\r", "Start", "Empezar\r", false},  // CR LF: the CR stays
  };
  for (const LineCase& c : cases) {
    TranslatorEntry entry;
    const std::string problem = translation::ReadTableLine(c.line, entry);
    EXPECT_EQ(entry.key, c.key) << c.line;
    EXPECT_EQ(entry.value, c.value) << c.line;
    EXPECT_EQ(!problem.empty(), c.problem) << c.line << ": " << problem;
    // FromString gives no message, so even a line with a problem must yield the same pieces: a,b,c
    // gives key a and value b both ways.
    const TranslatorEntry fromString = TranslatorEntry::FromString(c.line);
    EXPECT_EQ(fromString.key, entry.key);
    EXPECT_EQ(fromString.value, entry.value);
  }
}

TEST(TranslatorEntry, EscapesRoundTripAndTablesSerialize) {
  const std::vector<TranslatorEntry> entries = {
      {"Hello, world", "你好，世界"},
      {"two\nlines", "两\n行"},
      {"plain", ""},
  };
  EXPECT_EQ(entries[0].ToString(), "Hello\\x world,你好，世界");
  EXPECT_EQ(TranslatorEntry::Rep("a\n,b", true), "a\\n\\xb");
  EXPECT_EQ(TranslatorEntry::Rep("a\\n\\xb", false), "a\n,b");
  const std::string text = TranslatorEntry::Serialize(entries);
  EXPECT_EQ(text, "Hello\\x world,你好，世界\ntwo\\nlines,两\\n行\nplain,");
  const std::vector<TranslatorEntry> back = Read(text);
  // Stops the test on a wrong size, because the loop below indexes entries by the length of back.
  ASSERT_EQ(back.size(), entries.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].key, entries[i].key);
    EXPECT_EQ(back[i].value, entries[i].value);
  }
  EXPECT_TRUE(back[0].HasTranslation());
  EXPECT_FALSE(back[2].HasTranslation());
  // A value of white space alone counts as no translation, just like an empty one.
  EXPECT_FALSE(TranslatorEntry("a", " \t").HasTranslation());
}

TEST(TranslatorEntry, DeserializeSkipsEmptyLinesAndKeepsLineNumbers) {
  const std::vector<TranslatorEntry> two = Read("x,y\n\nu,v");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].key, "u");
  EXPECT_TRUE(Read("").empty());
  EXPECT_TRUE(Read("\n\n").empty());
  // A line of only commas is a line: an entry with an empty key.
  ASSERT_EQ(Read(",,\n").size(), 1u);

  std::vector<std::size_t> numbers;
  for (const translation::TableLine& line : translation::TableLines("a,b\n\n\nc,d\r\ne,f\n"))
    numbers.push_back(line.number);
  EXPECT_EQ(numbers, (std::vector<std::size_t>{1, 4, 5}));
}

TEST(TranslatorEntry, EqualityAndHashFollowTheKey) {
  const TranslatorEntry a("key", "one");
  const TranslatorEntry b("key", "two");
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == TranslatorEntry("Key", "one"));  // ordinal
  EXPECT_EQ(std::hash<TranslatorEntry>{}(a), std::hash<TranslatorEntry>{}(b));
  // The second insert has an equal key and hash, so the set drops it although the values differ.
  const std::unordered_set<TranslatorEntry> set = {a, b};
  EXPECT_EQ(set.size(), 1u);
}

}  // namespace
