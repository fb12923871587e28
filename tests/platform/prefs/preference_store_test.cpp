/*
 * Tests the preference store through its public interface, mostly by changing one store, flushing
 * it and opening another on the same file to see what was really saved. The fixture gives each
 * test its own directory and a log capture, so a test can also require that nothing was logged.
 * Tests that do not need a file use an in-memory store. The last tests need no store: they check
 * the default path, with the environment changed for the test only, and the names of the value
 * kinds.
 */
#include "platform/prefs/preference_store.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "tests/platform/prefs/temp_store_dir.h"

namespace {

using platform::PreferenceKind;
using platform::PreferenceStore;
using platform::PreferenceValue;

// Equal values, with NaN equal to NaN and 0.0 told apart from -0.0.
bool SameValue(const PreferenceValue& a, const PreferenceValue& b) {
  // Different kinds are never equal, so Int 1 does not match Float 1.0. This check also keeps
  // std::get<float>(b) below from throwing.
  if (a.index() != b.index()) return false;
  if (const auto* fa = std::get_if<float>(&a)) {
    const float fb = std::get<float>(b);
    // NaN compares unequal even to itself, so it has to be settled before the == below. A NaN
    // against a number gives false.
    if (std::isnan(*fa) || std::isnan(fb)) return std::isnan(*fa) && std::isnan(fb);
    // 0.0f == -0.0f is true, so only the sign bit shows a lost minus sign.
    return *fa == fb && std::signbit(*fa) == std::signbit(fb);
  }
  return a == b;
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  // Each call makes a separate store on the same file, so a test can reopen the file or hold two
  // stores at once.
  std::unique_ptr<PreferenceStore> OpenStore() { return PreferenceStore::Open(dir.File()); }

  prefs_test::TempStoreDir dir;
  // Captures from before the test body starts, so messages logged while a store opens are counted
  // too.
  platform::LogCapture log;
};

struct ValueCase {
  const char* name;
  PreferenceValue value;
  // GoogleTest finds this by name lookup and prints the case's name; without it, it would fall
  // back to dumping the struct's bytes.
  friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }
};

class StoredValueTest : public PreferenceStoreTest,
                        public ::testing::WithParamInterface<ValueCase> {};

// Each value reads back unchanged from memory and, after a flush, from the file.
TEST_P(StoredValueTest, ReadsBackFromMemoryAndFromTheFile) {
  const PreferenceValue& value = GetParam().value;
  {
    // The inner block destroys this store before the file is reopened, so the second read cannot
    // come from its memory.
    auto store = OpenStore();
    store->Set("key", value);
    ASSERT_TRUE(store->HasKey("key"));
    ASSERT_NE(store->Find("key"), nullptr);
    EXPECT_TRUE(SameValue(*store->Find("key"), value));
    EXPECT_TRUE(store->HasPendingChanges());
    ASSERT_TRUE(store->Flush()) << store->LastError();
    EXPECT_FALSE(store->HasPendingChanges());
  }
  auto reopened = OpenStore();
  ASSERT_NE(reopened->Find("key"), nullptr);
  EXPECT_TRUE(SameValue(*reopened->Find("key"), value));
  EXPECT_EQ(reopened->Size(), 1u);
  EXPECT_TRUE(log.Entries().empty());
}

// Values at the edges of each kind, where a conversion on the way to the file would show. SQLite
// binds a NaN double as NULL, so NaN cannot be stored as an ordinary real. The text with a NUL
// gives its length, 3, because the constructor would otherwise stop at the NUL and yield just "a".
// The 200000-byte text is larger than SQLite's biggest page, 65536 bytes, so it has to span
// several pages.
const ValueCase kValueCases[] = {
    {"IntZero", PreferenceValue(std::int32_t{0})},
    {"IntMin", PreferenceValue(std::numeric_limits<std::int32_t>::min())},
    {"IntMax", PreferenceValue(std::numeric_limits<std::int32_t>::max())},
    {"FloatSensitivity", PreferenceValue(0.02f)},
    {"FloatNegativeZero", PreferenceValue(-0.0f)},
    {"FloatMax", PreferenceValue(std::numeric_limits<float>::max())},
    {"FloatSubnormal", PreferenceValue(std::numeric_limits<float>::denorm_min())},
    {"FloatInfinity", PreferenceValue(-std::numeric_limits<float>::infinity())},
    {"FloatNaN", PreferenceValue(std::numeric_limits<float>::quiet_NaN())},
    {"TextEmpty", PreferenceValue(std::string())},
    {"TextJson", PreferenceValue(std::string(R"({"Duck_Kitchen_01":true})"))},
    {"TextWithNul", PreferenceValue(std::string("a\0b", 3))},
    {"TextLarge", PreferenceValue(std::string(200000, 'x'))},
};

// The case name becomes the end of the test's name, so it must be unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Values, StoredValueTest, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A key holds one kind; asking for another kind gives the fallback, and so does a missing key.
TEST_F(PreferenceStoreTest, ReadsOfAnotherKindOrAMissingKeyGiveTheFallback) {
  auto store = PreferenceStore::OpenInMemory();
  store->SetInt("i", 7);
  store->SetFloat("f", 2.5f);
  store->SetString("t", "text");

  EXPECT_EQ(store->GetInt("i"), 7);
  // The stored 2.5 is not converted to 2: a float read as an int counts as absent.
  EXPECT_EQ(store->GetInt("f"), 0);
  EXPECT_EQ(store->GetInt("t", -3), -3);
  EXPECT_EQ(store->GetInt("missing"), 0);
  EXPECT_EQ(store->GetInt("missing", 42), 42);

  EXPECT_EQ(store->GetFloat("f"), 2.5f);
  EXPECT_EQ(store->GetFloat("i"), 0.0f);
  EXPECT_EQ(store->GetFloat("t", 1.0f), 1.0f);
  EXPECT_EQ(store->GetFloat("missing"), 0.0f);
  EXPECT_EQ(store->GetFloat("missing", 0.02f), 0.02f);

  EXPECT_EQ(store->GetString("t"), "text");
  EXPECT_EQ(store->GetString("i"), "");
  EXPECT_EQ(store->GetString("f", "fb"), "fb");
  EXPECT_EQ(store->GetString("missing"), "");
  EXPECT_EQ(store->GetString("missing", "fb"), "fb");
}

// Writing another kind replaces the value; the file ends up with the last kind only.
TEST_F(PreferenceStoreTest, WritingAnotherKindReplacesTheValue) {
  {
    auto store = OpenStore();
    store->SetInt("k", 1);
    ASSERT_TRUE(store->Flush());
    store->SetFloat("k", 1.5f);
    // Replaces the float before any flush, while the file still holds the int from the first one.
    store->SetString("k", "now text");
    EXPECT_EQ(store->GetInt("k", -1), -1);
    ASSERT_TRUE(store->Flush());
  }
  auto reopened = OpenStore();
  // A size of 1 shows that the old int did not survive as a second entry beside the text.
  EXPECT_EQ(reopened->Size(), 1u);
  EXPECT_EQ(reopened->GetString("k"), "now text");
  EXPECT_EQ(reopened->GetInt("k", -1), -1);
}

TEST_F(PreferenceStoreTest, DeleteRemovesTheKeyFromMemoryAndFromTheFile) {
  {
    auto store = OpenStore();
    store->SetInt("gone", 1);
    store->SetInt("kept", 2);
    // Both keys must be in the file first, so that the delete has a saved value to remove.
    ASSERT_TRUE(store->Flush());
    store->DeleteKey("gone");
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_EQ(store->GetInt("gone", 9), 9);
    ASSERT_TRUE(store->Flush());
    // The flush just before left nothing pending, so this shows that deleting an absent key does
    // not count as a change.
    store->DeleteKey("never there");
    EXPECT_FALSE(store->HasPendingChanges());
  }
  auto reopened = OpenStore();
  EXPECT_FALSE(reopened->HasKey("gone"));
  EXPECT_EQ(reopened->GetInt("kept"), 2);
}

// A delete followed by a set of the same key before the flush keeps the set.
TEST_F(PreferenceStoreTest, DeleteThenSetBeforeAFlushKeepsTheNewValue) {
  {
    auto store = OpenStore();
    store->SetInt("k", 1);
    // Saves the int so that the delete below concerns a key in the file. If the flush applied that
    // delete after the set, "back" would be lost.
    ASSERT_TRUE(store->Flush());
    store->DeleteKey("k");
    store->SetString("k", "back");
    ASSERT_TRUE(store->Flush());
  }
  EXPECT_EQ(OpenStore()->GetString("k"), "back");
}

// Changes stay in memory until flushed: another store on the same file sees only flushed ones.
TEST_F(PreferenceStoreTest, OnlyFlushedChangesReachTheFile) {
  auto store = OpenStore();
  store->SetInt("flushed", 1);
  ASSERT_TRUE(store->Flush());
  store->SetInt("pending", 2);
  // Changes a key that is already saved as well as adding a new one; the other store must still
  // see 1, not 3.
  store->SetInt("flushed", 3);

  auto other = OpenStore();
  EXPECT_EQ(other->GetInt("flushed"), 1);
  EXPECT_FALSE(other->HasKey("pending"));

  ASSERT_TRUE(store->Flush());
  // A store opened after the second flush is used, so the result does not depend on whether
  // `other` notices later changes.
  auto third = OpenStore();
  EXPECT_EQ(third->GetInt("flushed"), 3);
  EXPECT_EQ(third->GetInt("pending"), 2);
}

// Unflushed changes are not written on destruction.
TEST_F(PreferenceStoreTest, UnflushedChangesAreDroppedWithTheStore) {
  {
    auto store = OpenStore();
    // The store is destroyed at the end of this block with the change still pending.
    store->SetInt("k", 1);
  }
  EXPECT_FALSE(OpenStore()->HasKey("k"));
}

TEST_F(PreferenceStoreTest, EntriesAreOrderedByKeyBytes) {
  auto store = PreferenceStore::OpenInMemory();
  for (const char* key : {"b", "B", "a", "", "ä", "a b", "Z"})
    store->SetInt(key, 1);
  store->SetFloat("f", 0.5f);
  store->SetString("t", "x");

  std::vector<std::string> keys;
  for (const auto& entry : store->Entries())
    keys.push_back(entry.key);
  // The empty key comes first, upper case before lower case (B is 0x42, a is 0x61), and "a" before
  // the longer "a b". In UTF-8 "ä" starts with 0xC3, which is last only if bytes compare as
  // unsigned.
  EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "Z", "a", "a b", "b", "f", "t", "ä"}));

  const auto entries = store->Entries();
  // Positions 6 and 7 are "f" and "t" in the order checked above.
  EXPECT_EQ(entries[6].Kind(), PreferenceKind::Float);
  EXPECT_EQ(entries[7].Kind(), PreferenceKind::Text);
}

TEST_F(PreferenceStoreTest, OpenCreatesMissingFoldersAndUsesWal) {
  // Neither folder exists yet, and SQLite itself does not create folders.
  const auto path = dir.Path() / "a" / "b" / "prefs.db";
  {
    auto store = PreferenceStore::Open(path);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->Path(), path);
    store->SetInt("k", 5);
    ASSERT_TRUE(store->Flush());
  }
  EXPECT_TRUE(log.Entries().empty());
  sqlite3* db = nullptr;
  // Asks through a plain connection after the store is gone. WAL mode is recorded in the database
  // file, so a new connection reports it without setting it.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  // The text belongs to the statement, so it is compared before the statement is finalized.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST_F(PreferenceStoreTest, InMemoryStoreFlushesWithoutAFile) {
  auto store = PreferenceStore::OpenInMemory();
  EXPECT_FALSE(store->IsPersistent());
  store->SetInt("k", 1);
  // Flush succeeds and clears the pending mark although nothing goes to disk, so callers need not
  // treat such a store differently.
  EXPECT_TRUE(store->Flush());
  EXPECT_FALSE(store->HasPendingChanges());
  EXPECT_EQ(store->GetInt("k"), 1);
}

// While another connection holds the write lock the flush fails as a whole, says so, keeps
// its changes pending, and stores them at the next flush.
TEST_F(PreferenceStoreTest, FailedFlushKeepsChangesPendingForTheNextFlush) {
  auto store = OpenStore();
  store->SetInt("a", 1);
  ASSERT_TRUE(store->Flush());

  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(dir.File().c_str(), &locker), SQLITE_OK);
  // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write, and the
  // flush below could then succeed.
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  store->SetInt("a", 2);
  store->SetInt("b", 3);
  EXPECT_FALSE(store->Flush());
  EXPECT_FALSE(store->LastError().empty());
  EXPECT_TRUE(store->HasPendingChanges());
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].level, platform::LogLevel::Error);
  EXPECT_EQ(store->GetInt("a"), 2);  // memory keeps the new values

  // Releases the lock. The locker changed nothing, so the file still holds the state of the first
  // flush.
  ASSERT_EQ(sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(locker);
  {
    auto other = OpenStore();
    // Neither change arrived: "a" has its old value and "b" is missing.
    EXPECT_EQ(other->GetInt("a"), 1);
    EXPECT_FALSE(other->HasKey("b"));
  }

  // Nothing is set again before this flush, so 2 and 3 can come only from the changes kept after
  // the failure.
  ASSERT_TRUE(store->Flush());
  auto reopened = OpenStore();
  EXPECT_EQ(reopened->GetInt("a"), 2);
  EXPECT_EQ(reopened->GetInt("b"), 3);
}

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string because setenv or unsetenv may invalidate the pointer getenv returned.
    // old_ stays empty if the variable was not set, which the destructor tells apart from set but
    // empty.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value means the variable is to be unset.
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultPreferencePathTest, FollowsXdgDataHomeElseHome) {
  struct Case {
    const char* xdg;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/data/xdg/duckhouse/prefs.db"},
      {nullptr, "/home/player/.local/share/duckhouse/prefs.db"},
      {"", "/home/player/.local/share/duckhouse/prefs.db"},
      {"relative/dir", "/home/player/.local/share/duckhouse/prefs.db"},  // not absolute: ignored
  };
  // Fixed for the whole test, so the expected paths do not depend on who runs it.
  ScopedEnv home("HOME", "/home/player");
  for (const Case& c : cases) {
    // Restored at the end of each pass, so no case sees the value of the one before.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(platform::DefaultPreferencePath(), std::filesystem::path(c.expected))
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST(PreferenceKindTest, NamesRoundTrip) {
  for (auto kind : {PreferenceKind::Int, PreferenceKind::Float, PreferenceKind::Text}) {
    // A name that fails to parse gives an empty optional, which equals no kind and so fails here.
    EXPECT_EQ(platform::ParsePreferenceKind(platform::PreferenceKindName(kind)), kind);
  }
  // The round trip would pass with any consistent set of names, so one spelling is checked
  // directly.
  EXPECT_EQ(platform::PreferenceKindName(PreferenceKind::Float), "float");
  EXPECT_FALSE(platform::ParsePreferenceKind("string").has_value());
  EXPECT_FALSE(platform::ParsePreferenceKind("").has_value());
}

}  // namespace
