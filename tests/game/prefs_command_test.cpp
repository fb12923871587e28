/*
 * Runs RunPrefsCommand inside the test process against real store files in temporary folders, with
 * string streams standing in for standard output and error. One parameterised body serves a table
 * of cases: a prepare step puts the file in its starting state, the command runs on it, and a
 * check step then looks at what is left on disk. Where contents matter, the check opens the store
 * afresh, so a value counts only once it has reached the file. Separate tests cover a store that
 * cannot be created, the default path and the escaping of text.
 */
#include "game/prefs_command.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/prefs/preference_store.h"
#include "tests/platform/prefs/temp_store_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::PreferenceKind;
using platform::PreferenceStore;

// The store most cases start from.
void Sample(const fs::path& path) {
  auto store = PreferenceStore::Open(path);
  store->SetInt("a", 1);
  store->SetFloat("b", 0.02f);
  store->SetString("c", R"({"x":true})");
  // The newline in the key and the tab and backslash in the value make `list` escape its output,
  // while `get` must print the same value raw.
  store->SetString("line\nkey", "tab\there\\");
  ASSERT_TRUE(store->Flush());
}

void Nothing(const fs::path&) {}

// One row of the table. The rows are brace-initialised by position, so a new field belongs at the
// end with a default, as `check` has, or every row must change.
struct CommandCase {
  const char* name;
  std::function<void(const fs::path&)> prepare;
  PrefsCommandArgs args;  // `path` is filled in with the case's store
  // The rows expect 0 for success, 2 for a bad argument, a missing key or a folder in place of the
  // store, and 1 for a store that cannot be read.
  int status;
  std::string out;
  std::string errHas;  // a part of the error output; empty means no error output
  std::function<void(const fs::path&)> check = Nothing;
  // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
  // bytes of the struct.
  friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }
};

PrefsCommandArgs Args(std::string verb, std::optional<std::string> key = std::nullopt,
                      std::optional<PreferenceKind> kind = std::nullopt,
                      std::optional<std::string> value = std::nullopt) {
  // The last member, the path, stays empty here. The default-store test depends on that.
  return {std::move(verb), std::move(key), kind, std::move(value), {}};
}

void ExpectNoFile(const fs::path& path) {
  EXPECT_FALSE(fs::exists(path));
}

// Expects the store file to hold `value` under `key`.
std::function<void(const fs::path&)> Holds(std::string key, platform::PreferenceValue value) {
  // Captured by copy: the lambda lives on in the case table after these parameters are gone.
  return [key, value](const fs::path& path) {
    auto store = PreferenceStore::Open(path);
    const auto* found = store->Find(key);
    // Has to be fatal, since the next line dereferences the pointer.
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, value);
  };
}

std::function<void(const fs::path&)> Lacks(std::string key) {
  return [key](const fs::path& path) { EXPECT_FALSE(PreferenceStore::Open(path)->HasKey(key)); };
}

constexpr const char* kNotADatabase = "not a database";
void NotADatabase(const fs::path& path) {
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the command runs.
  std::ofstream(path) << kNotADatabase;
}
// The unreadable file is where it was, byte for byte, and nothing was put beside it.
void StillNotADatabase(const fs::path& path) {
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, kNotADatabase);
  // Counts the entries of the folder. A renamed copy or a journal beside the file would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}
void AFolder(const fs::path& path) {
  fs::create_directory(path);
  // A file inside shows afterwards that the folder was not emptied or replaced by a new one.
  std::ofstream(path / "inside") << "kept";
}
void StillAFolder(const fs::path& path) {
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_TRUE(fs::exists(path / "inside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

class PrefsCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(PrefsCommandTest, Runs) {
  const CommandCase& c = GetParam();
  prefs_test::TempStoreDir dir;
  const fs::path path = dir.File();
  c.prepare(path);

  // GetParam returns a const reference to the shared row, so the path goes into a copy.
  PrefsCommandArgs args = c.args;
  args.path = path;
  std::ostringstream out, err;
  platform::LogCapture log;
  EXPECT_EQ(RunPrefsCommand(args, out, err), c.status) << err.str();
  EXPECT_EQ(out.str(), c.out);
  if (c.errHas.empty()) {
    EXPECT_EQ(err.str(), "");
  } else {
    EXPECT_NE(err.str().find(c.errHas), std::string::npos) << err.str();
  }
  // Comes after the command has returned and while `dir` still exists, because the checks read the
  // folder.
  c.check(path);
}

// Values sit on the edges on purpose. 0.02f is really about 0.01999999955, so printing "0.02"
// needs the shortest text that reads back as the same float. -2147483648 is the lowest 32-bit
// integer and is stored, while 2147483648 is one above the highest and is refused. Refused writes
// on a missing store also check that no file appeared.
const CommandCase kCases[] = {
    {"ListPrintsOneEscapedLinePerKeyInKeyOrder", Sample, Args("list"), 0,
     "a\tint\t1\nb\tfloat\t0.02\nc\ttext\t{\"x\":true}\nline\\nkey\ttext\ttab\\there\\\\\n", ""},
    {"ListOfAMissingStoreIsEmptyAndCreatesNothing", Nothing, Args("list"), 0, "", "", ExpectNoFile},
    {"GetPrintsAnInt", Sample, Args("get", "a"), 0, "1\n", ""},
    {"GetPrintsAFloatInItsShortestForm", Sample, Args("get", "b"), 0, "0.02\n", ""},
    {"GetPrintsATextAsStored", Sample, Args("get", "line\nkey"), 0, "tab\there\\\n", ""},
    {"GetOfAMissingKeyIsABadArgument", Sample, Args("get", "nope"), 2, "", "no key \"nope\""},
    {"GetOfAMissingStoreCreatesNothing", Nothing, Args("get", "a"), 2, "", "no key", ExpectNoFile},
    {"SetStoresAnIntAndFlushes", Sample, Args("set", "n", PreferenceKind::Int, "-2147483648"), 0,
     "", "", Holds("n", std::int32_t{-2147483647 - 1})},
    {"SetStoresAFloat", Nothing, Args("set", "MouseSensivity", PreferenceKind::Float, "0.5"), 0, "",
     "", Holds("MouseSensivity", 0.5f)},
    {"SetStoresATextAsGiven", Nothing, Args("set", "t", PreferenceKind::Text, "  two words\n"), 0,
     "", "", Holds("t", std::string("  two words\n"))},
    {"SetReplacesAValueOfAnotherKindAndSaysSo", Sample,
     Args("set", "a", PreferenceKind::Text, "now text"), 0, "",
     "\"a\" held int 1; it now holds text", Holds("a", std::string("now text"))},
    {"SetWithAnAwkwardKeyStoresThatKey", Sample,
     Args("set", "'); DROP TABLE prefs; --", PreferenceKind::Int, "3"), 0, "", "",
     [](const fs::path& path) {
       auto store = PreferenceStore::Open(path);
       EXPECT_EQ(store->GetInt("'); DROP TABLE prefs; --"), 3);
       // Four entries from Sample plus this one: the SQL in the key was stored as text and the
       // table is intact.
       EXPECT_EQ(store->Size(), 5u);
     }},
    {"SetWithAnEmptyKeyStoresTheEmptyKey", Nothing, Args("set", "", PreferenceKind::Int, "1"), 0,
     "", "", Holds("", std::int32_t{1})},
    {"SetOfAnUnparsableIntChangesNothing", Sample, Args("set", "a", PreferenceKind::Int, "12abc"),
     2, "", "is not a 32-bit integer", Holds("a", std::int32_t{1})},
    {"SetOfAnIntOutOfRangeIsABadArgument", Nothing,
     Args("set", "a", PreferenceKind::Int, "2147483648"), 2, "", "is not a 32-bit integer",
     ExpectNoFile},
    {"SetOfAnEmptyIntIsABadArgument", Nothing, Args("set", "a", PreferenceKind::Int, ""), 2, "",
     "is not a 32-bit integer", ExpectNoFile},
    {"SetOfAFloatOutOfRangeIsABadArgument", Nothing,
     Args("set", "a", PreferenceKind::Float, "1e50"), 2, "", "floating-point", ExpectNoFile},
    {"SetOfAFloatWithTrailingTextIsABadArgument", Nothing,
     Args("set", "a", PreferenceKind::Float, "0.5 "), 2, "", "floating-point", ExpectNoFile},
    {"SetWithoutAKindIsABadArgument", Nothing, Args("set", "a", std::nullopt, "1"), 2, "",
     "--int, --float or --text", ExpectNoFile},
    {"SetWithoutAValueIsABadArgument", Nothing, Args("set", "a", PreferenceKind::Int), 2, "",
     "a VALUE is needed", ExpectNoFile},
    {"SetWithoutAKeyIsABadArgument", Nothing, Args("set"), 2, "", "a KEY is needed", ExpectNoFile},
    {"DeleteRemovesTheKeyAndFlushes", Sample, Args("delete", "c"), 0, "", "", Lacks("c")},
    {"DeleteOfAMissingKeyIsABadArgument", Sample, Args("delete", "nope"), 2, "", "no key"},
    {"UnknownVerbIsABadArgument", Sample, Args("drop"), 2, "", "unknown command \"drop\""},
    {"ListTakesNoKey", Sample, Args("list", "a"), 2, "", "takes no KEY"},
    {"GetTakesNoValue", Sample, Args("get", "a", PreferenceKind::Int, "1"), 2, "",
     "takes no value"},
    {"ListOfAnUnreadableStoreSaysSoAndLeavesIt", NotADatabase, Args("list"), 1, "",
     "cannot read the store", StillNotADatabase},
    {"GetOfAnUnreadableStoreSaysSoAndLeavesIt", NotADatabase, Args("get", "a"), 1, "",
     "cannot read the store", StillNotADatabase},
    {"AFolderIsNotAStoreAndIsLeftAlone", AFolder, Args("set", "a", PreferenceKind::Int, "1"), 2, "",
     "is a folder, not a store file", StillAFolder},
    {"ListOfAFolderIsABadArgument", AFolder, Args("list"), 2, "", "is a folder", StillAFolder},
    {"UnreadableStoreIsSetAsideByAWriteWithTheErrorShown", NotADatabase,
     Args("set", "a", PreferenceKind::Int, "1"), 0, "", "error: Preference store",
     [](const fs::path& path) {
       bool setAside = false;
       for (const auto& entry : fs::directory_iterator(path.parent_path())) {
         // Accumulates with |= so that a later entry with another name does not clear a match.
         setAside |= entry.path().filename().string().starts_with("prefs.db.unreadable-");
       }
       EXPECT_TRUE(setAside);
     }},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Verbs, PrefsCommandTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A store that cannot be written is an internal failure, not a silent success.
TEST(PrefsCommandFailureTest, StoreThatCannotBeCreatedFailsTheWrite) {
  prefs_test::TempStoreDir dir;
  std::ofstream(dir.File("plain-file")) << "x";
  PrefsCommandArgs args = Args("set", "a", PreferenceKind::Int, "1");
  // The parent is a regular file, so creating anything below it fails even for root, which
  // permission bits would not ensure.
  args.path = dir.File("plain-file") / "prefs.db";  // a folder that cannot exist
  std::ostringstream out, err;
  platform::LogCapture log;
  EXPECT_EQ(RunPrefsCommand(args, out, err), 1);
  EXPECT_NE(err.str().find("cannot use the store"), std::string::npos) << err.str();
}

TEST(PrefsCommandPathTest, WithoutAPathTheDefaultStoreIsUsed) {
  prefs_test::TempStoreDir dir;
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the text that getenv pointed to. Afterwards `old`
  // only tells whether the variable was set at all.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
  std::ostringstream out, err;
  const int status = RunPrefsCommand(Args("set", "k", PreferenceKind::Int, "4"), out, err);
  // Restored before the expectations, since the environment is shared with the other tests in this
  // process. A variable that was unset is removed again rather than left empty.
  if (old) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_EQ(PreferenceStore::Open(dir.Path() / "duckhouse" / "prefs.db")->GetInt("k"), 4);
}

TEST(EscapePrefsTextTest, KeepsEveryEntryOnItsLine) {
  EXPECT_EQ(EscapePrefsText("plain ü"), "plain ü");
  EXPECT_EQ(EscapePrefsText("a\tb\nc\rd\\e"), "a\\tb\\nc\\rd\\\\e");
  // The explicit length 3 is needed because the text begins with a NUL, where a plain C string
  // would end. Control bytes come out as two upper-case hex digits, so 0x1f gives \x1F.
  EXPECT_EQ(EscapePrefsText(std::string("\0\x1f\x7f", 3)), "\\x00\\x1F\\x7F");
}

}  // namespace
