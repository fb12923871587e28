/*
 * Carries out one command on the preference store from arguments that are already parsed.
 * RunPrefsCommand first checks the arguments and converts the new value, then opens the store,
 * then lists, reads, changes or deletes. Arguments that can be judged without the store are
 * refused before it is opened, so they leave the file alone. Results go to `out` and messages to
 * `err`, where a log sink that lives as long as the store also sends the store's warnings.
 */
#include "game/prefs_command.h"

#include <charconv>
#include <ostream>
#include <system_error>

#include <fmt/format.h>

#include "platform/engine/log.h"

namespace {

// Passes the store's warnings and errors on to the command's error stream.
class ErrorStreamSink final : public platform::LogSink {
 public:
  // The log is given a pointer to this very object, so the destructor has to take it back. A copy
  // would never have been added, which is why copying is deleted.
  explicit ErrorStreamSink(std::ostream& err) : err_(err) { platform::Log::AddSink(this); }
  ~ErrorStreamSink() override { platform::Log::RemoveSink(this); }
  ErrorStreamSink(const ErrorStreamSink&) = delete;
  ErrorStreamSink& operator=(const ErrorStreamSink&) = delete;

  void Write(const platform::LogEntry& entry) override {
    if (entry.level == platform::LogLevel::Info) return;
    err_ << platform::LogLevelName(entry.level) << ": " << entry.text << '\n';
  }

 private:
  // Held by reference, so the stream must outlive the sink.
  std::ostream& err_;
};

// fmt's "{}" gives a float the fewest digits that read back as the same float: 0.1f prints as 0.1.
// `escaped` matters for texts only.
std::string ValueText(const platform::PreferenceValue& value, bool escaped) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) return fmt::format("{}", *i);
  if (const auto* f = std::get_if<float>(&value)) return fmt::format("{}", *f);
  const auto& text = std::get<std::string>(value);
  return escaped ? EscapePrefsText(text) : text;
}

// The whole text must be the number: "12" parses, but "12x" stops at the x and is refused. So are
// an empty text, a leading blank or plus sign, and a value out of range, such as 2147483648 for a
// 32-bit integer.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// nullopt means that the text does not fit the kind. Text takes anything, even an empty string, so
// the caller's message only has to tell the two number kinds apart.
std::optional<platform::PreferenceValue> ParseValue(platform::PreferenceKind kind,
                                                    const std::string& text) {
  switch (kind) {
    case platform::PreferenceKind::Int:
      if (auto v = ParseNumber<std::int32_t>(text)) return platform::PreferenceValue(*v);
      return std::nullopt;
    case platform::PreferenceKind::Float:
      if (auto v = ParseNumber<float>(text)) return platform::PreferenceValue(*v);
      return std::nullopt;
    case platform::PreferenceKind::Text:
      return platform::PreferenceValue(text);
  }
  return std::nullopt;
}

// With an error_code, exists does not throw for a path it cannot examine; such a path counts as
// missing.
bool FileExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

std::string EscapePrefsText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Plain char may be signed. The byte 0xC3, which begins a UTF-8 "é", would then be negative
    // and pass the `< 0x20` test below.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      // Doubling the backslash keeps the output unambiguous: a tab gives \t, while a backslash
      // followed by the letter t gives \\t.
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += fmt::format("\\x{:02X}", byte);
        } else {
          out += c;
        }
    }
  }
  return out;
}

int RunPrefsCommand(const PrefsCommandArgs& args, std::ostream& out, std::ostream& err) {
  const std::string& verb = args.verb;
  const bool isList = verb == "list", isGet = verb == "get", isSet = verb == "set",
             isDelete = verb == "delete";
  auto bad = [&](std::string_view message) {
    err << "prefs " << verb << ": " << message << '\n';
    return 2;
  };
  if (!isList && !isGet && !isSet && !isDelete) {
    err << "prefs: unknown command \"" << verb << "\" (expected list, get, set or delete)\n";
    return 2;
  }
  if (isList && args.key) return bad("takes no KEY");
  if (!isList && !args.key) return bad("a KEY is needed");
  if (!isSet && (args.kind || args.value)) return bad("takes no value");

  std::optional<platform::PreferenceValue> newValue;
  if (isSet) {
    if (!args.kind) return bad("say the value's kind with --int, --float or --text");
    if (!args.value) return bad("a VALUE is needed");
    newValue = ParseValue(*args.kind, *args.value);
    if (!newValue) {
      return bad(fmt::format("\"{}\" is not {}", EscapePrefsText(*args.value),
                             *args.kind == platform::PreferenceKind::Int
                                 ? "a 32-bit integer"
                                 : "a 32-bit floating-point number"));
    }
  }

  const std::filesystem::path path =
      args.path.empty() ? platform::DefaultPreferencePath() : args.path;
  // The fallback is reached only by `list`, which does not use the key. For the other verbs an
  // empty text is a key like any other.
  const std::string key = args.key.value_or(std::string());
  auto missingKey = [&] {
    err << "prefs " << verb << ": no key \"" << EscapePrefsText(key) << "\" in " << path.string()
        << '\n';
    return 2;
  };

  if (auto problem = platform::PreferenceStore::PathProblem(path)) return bad(*problem);
  // Reading commands leave a store that does not exist alone rather than creating one.
  if ((isList || isGet) && !FileExists(path)) return isList ? 0 : missingKey();

  // Has to exist before the store is opened, or warnings logged during opening would not reach
  // `err`. Being declared before `store`, it is also destroyed after it.
  ErrorStreamSink sink(err);
  std::unique_ptr<platform::PreferenceStore> store;
  if (isList || isGet) {
    // Reading never changes anything on disk, not even a file that cannot be read.
    std::string why;
    store = platform::PreferenceStore::OpenForReading(path, why);
    if (!store) {
      err << "prefs " << verb << ": cannot read the store at " << path.string() << " (" << why
          << "); it was left as it is\n";
      return 1;
    }
  } else {
    store = platform::PreferenceStore::Open(path);
    // Giving up here keeps a change from being made to a store that would not keep it.
    if (!store->IsPersistent()) {
      err << "prefs " << verb << ": cannot use the store at " << path.string() << '\n';
      return 1;
    }
  }

  if (isList) {
    for (const platform::PreferenceEntry& entry : store->Entries()) {
      out << EscapePrefsText(entry.key) << '\t' << platform::PreferenceKindName(entry.Kind())
          << '\t' << ValueText(entry.value, true) << '\n';
    }
    return 0;
  }
  if (isGet) {
    const platform::PreferenceValue* value = store->Find(key);
    if (!value) return missingKey();
    // Unescaped, unlike `list`, so a text that contains a line break is printed over several
    // lines.
    out << ValueText(*value, false) << '\n';
    return 0;
  }
  if (isDelete) {
    if (!store->HasKey(key)) return missingKey();
    store->DeleteKey(key);
  } else {
    // The old value is looked up and reported before Set replaces it. The note does not affect the
    // exit status.
    if (const platform::PreferenceValue* old = store->Find(key);
        old && platform::KindOf(*old) != platform::KindOf(*newValue)) {
      err << "prefs set: \"" << EscapePrefsText(key) << "\" held "
          << platform::PreferenceKindName(platform::KindOf(*old)) << " " << ValueText(*old, true)
          << "; it now holds " << platform::PreferenceKindName(platform::KindOf(*newValue)) << '\n';
    }
    // Only `set` gets here, so newValue holds a value. It is moved from and must not be read
    // afterwards.
    store->Set(key, std::move(*newValue));
  }
  if (!store->Flush()) {
    err << "prefs " << verb << ": could not write " << path.string() << ": " << store->LastError()
        << '\n';
    return 1;
  }
  return 0;
}
