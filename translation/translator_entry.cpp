/*
 * Converts between entries and the table's text lines. Writing goes from Serialize through
 * ToString to Rep for key and value. Reading goes from TableLines to SplitTableLine and then to
 * Unescape, which must follow the split because an escaped comma turns into a real one. Problems
 * are returned beside the entry rather than thrown, so a malformed line still yields an entry.
 */
#include "translation/translator_entry.h"

#include <cstring>

#include <fmt/format.h>

#include "translation/white_space.h"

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
    // A text without a line break or comma needs no escaping and is copied as it is.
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
  out.resize(value.size());
  // The buffer starts at the escaped length, which is the upper bound, and shrinks to what was
  // written: a\xb takes 4 characters and leaves 3.
  out.resize(translation::Unescape(value, out.data()));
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
  // Each entry owns copies of its texts, so it may outlive `text`, unlike the walk itself.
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

LinePieces SplitTableLine(std::string_view line) {
  LinePieces pieces;
  std::size_t start = 0;
  while (start <= line.size()) {
    const char* comma =
        static_cast<const char*>(std::memchr(line.data() + start, ',', line.size() - start));
    const std::size_t end = comma ? static_cast<std::size_t>(comma - line.data()) : line.size();
    if (end > start) {
      if (pieces.count == 0) {
        pieces.key = line.substr(start, end - start);
      } else if (pieces.count == 1) {
        pieces.value = line.substr(start, end - start);
      }
      // Pieces after the second are counted but not kept, so LineProblem can report them:
      // ",a,,b,c" gives key a, value b and count 3.
      ++pieces.count;
    }
    start = end + 1;
  }
  return pieces;
}

std::string LineProblem(const LinePieces& pieces) {
  if (pieces.count == 0) return "the line holds nothing but commas";
  // This also covers a line with a single piece, whose value is left empty.
  if (IsBlank(pieces.value)) {
    return fmt::format("\"{}\" has no translation: the text stays as it is", pieces.key);
  }
  if (pieces.count > 2) {
    return fmt::format(
        "{} pieces between commas; a comma inside a text is written \\x, so only "
        "the first two are read",
        pieces.count);
  }
  if (pieces.key.ends_with('\\')) return "the key ends in a backslash that escapes nothing";
  if (pieces.value.ends_with('\\')) return "the value ends in a backslash that escapes nothing";
  return {};
}

std::size_t Unescape(std::string_view escaped, char* out) {
  // Backslash-n first, then backslash-x: no backslash-x can arise from replacing a
  // backslash-n, so one pass from the left gives what the two passes give.
  const char* p = escaped.data();
  const char* const end = p + escaped.size();
  char* o = out;
  while (p < end) {
    const char* slash =
        static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(end - p)));
    if (!slash) slash = end;
    std::memcpy(o, p, static_cast<std::size_t>(slash - p));
    o += slash - p;
    p = slash;
    if (p == end) break;
    // Any other backslash is copied alone and the scan resumes at the next character: two
    // backslashes and an n give a backslash and a line break. The test of p + 1 keeps a final
    // backslash from reading past the end.
    if (p + 1 < end && (p[1] == 'n' || p[1] == 'x')) {
      *o++ = p[1] == 'n' ? '\n' : ',';
      p += 2;
    } else {
      *o++ = *p++;
    }
  }
  return static_cast<std::size_t>(o - out);
}

// The entry is filled even when a problem is returned; the caller decides whether to use it.
std::string ReadTableLine(std::string_view line, TranslatorEntry& entry) {
  const LinePieces pieces = SplitTableLine(line);
  entry.key = TranslatorEntry::Rep(pieces.key, false);
  entry.value = TranslatorEntry::Rep(pieces.value, false);
  return LineProblem(pieces);
}

}  // namespace translation
