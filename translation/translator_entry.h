#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "translation/generator.h"

// One pair of the translation table, and the table's text format:
//
// - lines separated by "\n"; empty lines are skipped; a "\r" is not special (with CR LF line
//   ends it stays at the end of the value);
// - a line is the escaped key, ",", the escaped value; reading splits at every "," and drops
//   empty pieces: the first piece is the key, the second the value, further ones are ignored;
// - escapes: a line break is written as backslash-n, a comma as backslash-x; the backslash
//   itself has no escape.
class TranslatorEntry {
 public:
  static constexpr std::string_view Split = ",";
  // The escape table, in the order writing applies it: (text, escape).
  static constexpr std::pair<std::string_view, std::string_view> Replace[2] = {
      {"\n", "\\n"},
      {",", "\\x"},
  };

  std::string key;
  std::string value;

  TranslatorEntry() = default;
  TranslatorEntry(std::string key, std::string value)
      : key(std::move(key)), value(std::move(value)) {}

  // `value` is neither empty nor only white space.
  [[nodiscard]] bool HasTranslation() const;
  // The entry's line: escaped key, ",", escaped value.
  [[nodiscard]] std::string ToString() const;

  // Entries are equal when their keys are.
  bool operator==(const TranslatorEntry& other) const { return key == other.key; }

  // Escapes for writing (`to` true) or reads escapes back (false).
  static std::string Rep(std::string_view value, bool to);
  // Reads one line.
  static TranslatorEntry FromString(std::string_view line);
  // The lines of all entries joined with single line breaks (none after the last).
  static std::string Serialize(std::span<const TranslatorEntry> entries);
  // The entries of `text`, lazily, in line order. `text` must outlive the walk.
  static translation::Generator<TranslatorEntry> Deserialize(std::string_view text);
};

template <>
struct std::hash<TranslatorEntry> {
  std::size_t operator()(const TranslatorEntry& e) const noexcept {
    return std::hash<std::string>{}(e.key);
  }
};

namespace translation {

// A line of a table with its number (1 for the first line, empty lines counted).
struct TableLine {
  std::size_t number = 0;
  std::string_view text;
};
// The non-empty lines of `text`, lazily. `text` must outlive the walk.
Generator<TableLine> TableLines(std::string_view text);

// The escaped key and value of a line (its first two non-empty pieces between commas, or
// empty) and the number of non-empty pieces in all.
struct LinePieces {
  std::string_view key;
  std::string_view value;
  std::size_t count = 0;
};
LinePieces SplitTableLine(std::string_view line);
// What is wrong with a line that reads in a way its author cannot have meant: no text at all,
// a key without a translation (such an entry is not used: the text stays as it is), more than
// two pieces (an unescaped comma), or a backslash at the very end of the key or value (an
// escape left dangling). Empty when the line reads cleanly.
std::string LineProblem(const LinePieces& pieces);
// Reads the escapes of `escaped` back into `out`, which has room for escaped.size()
// characters (reading never lengthens a text); returns the length written.
std::size_t Unescape(std::string_view escaped, char* out);
// Reads one line into `entry` as TranslatorEntry::FromString does, and returns LineProblem.
std::string ReadTableLine(std::string_view line, TranslatorEntry& entry);

}  // namespace translation
