#include "translation/translator_entry.h"

#include <array>
#include <cstring>

#include <fmt/format.h>

#include "translation/white_space.h"

namespace {

// The first two non-empty pieces of a line between commas, and how many there are in all.
struct Pieces {
  std::array<std::string_view, 2> first;
  std::size_t count = 0;
};

Pieces SplitLine(std::string_view line) {
  Pieces pieces;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) comma = line.size();
    if (comma > start) {
      if (pieces.count < pieces.first.size())
        pieces.first[pieces.count] = line.substr(start, comma - start);
      ++pieces.count;
    }
    start = comma + 1;
  }
  return pieces;
}

}  // namespace

bool TranslatorEntry::HasTranslation() const {
  return !translation::IsBlank(value);
}

std::string TranslatorEntry::ToString() const {
  std::string line = Rep(key, true);
  line += Split;
  line += Rep(value, true);
  return line;
}

std::string TranslatorEntry::Rep(std::string_view value, bool to) {
  std::string out;
  if (to) {
    if (value.find_first_of("\n,") == std::string_view::npos) return std::string(value);
    out.reserve(value.size() + 8);
    for (char c : value) {
      if (c == '\n') {
        out += Replace[0].second;
      } else if (c == ',') {
        out += Replace[1].second;
      } else {
        out += c;
      }
    }
    return out;
  }
  // Reading: backslash-n then backslash-x. No backslash-x can arise from replacing a
  // backslash-n, so one pass from the left gives what the two passes give.
  const char* p = static_cast<const char*>(std::memchr(value.data(), '\\', value.size()));
  if (!p) return std::string(value);
  out.reserve(value.size());
  std::size_t i = 0;
  while (i < value.size()) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size() && (value[i + 1] == 'n' || value[i + 1] == 'x')) {
      out += value[i + 1] == 'n' ? '\n' : ',';
      i += 2;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

TranslatorEntry TranslatorEntry::FromString(std::string_view line) {
  TranslatorEntry entry;
  (void)translation::ReadTableLine(line, entry);
  return entry;
}

std::string TranslatorEntry::Serialize(std::span<const TranslatorEntry> entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += '\n';
    text += entries[i].ToString();
  }
  return text;
}

translation::Generator<TranslatorEntry> TranslatorEntry::Deserialize(std::string_view text) {
  for (const translation::TableLine& line : translation::TableLines(text))
    co_yield FromString(line.text);
}

namespace translation {

Generator<TableLine> TableLines(std::string_view text) {
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    ++number;
    const char* nl =
        static_cast<const char*>(std::memchr(text.data() + start, '\n', text.size() - start));
    const std::size_t end = nl ? static_cast<std::size_t>(nl - text.data()) : text.size();
    if (end > start) co_yield TableLine{number, text.substr(start, end - start)};
    start = end + 1;
  }
}

std::string ReadTableLine(std::string_view line, TranslatorEntry& entry) {
  const Pieces pieces = SplitLine(line);
  entry.key = TranslatorEntry::Rep(pieces.first[0], false);
  entry.value = TranslatorEntry::Rep(pieces.first[1], false);
  if (pieces.count > 2) {
    return fmt::format(
        "{} pieces between commas; a comma inside a text is written \\x, so only "
        "the first two are read",
        pieces.count);
  }
  for (std::size_t k = 0; k < pieces.count && k < 2; ++k) {
    if (pieces.first[k].ends_with('\\')) {
      return fmt::format("the {} ends in a backslash that escapes nothing",
                         k == 0 ? "key" : "value");
    }
  }
  return {};
}

}  // namespace translation
