// Store files and keys that the store must survive: damaged files, rows it never wrote,
// and keys full of characters that would break a hand-built query.

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/prefs/preference_store.h"
#include "tests/platform/prefs/temp_store_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::LogLevel;
using platform::PreferenceStore;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A real store file with enough keys to span many pages, closed cleanly (no WAL left).
void WriteGoodStore(const fs::path& path) {
  auto store = PreferenceStore::Open(path);
  for (int i = 0; i < 400; ++i) {
    store->SetString("key_" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
  }
  ASSERT_TRUE(store->Flush());
}

void Exec(const fs::path& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

std::vector<fs::path> AsideFiles(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with("prefs.db.unreadable-")) {
      found.push_back(entry.path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

int CountAt(const platform::LogCapture& log, LogLevel level) {
  return static_cast<int>(std::count_if(log.Entries().begin(), log.Entries().end(),
                                        [&](const auto& e) { return e.level == level; }));
}

struct UnreadableCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
};

class UnreadableFileTest : public ::testing::TestWithParam<UnreadableCase> {
 protected:
  prefs_test::TempStoreDir dir;
  platform::LogCapture log;
};

// The damaged file is moved aside unchanged, one error is logged, and a fresh, working store
// takes its place.
TEST_P(UnreadableFileTest, IsMovedAsideAndAFreshStoreStarts) {
  const fs::path path = dir.File();
  GetParam().make(path);
  const bool isFile = fs::is_regular_file(path);
  const std::string original = isFile ? ReadFile(path) : std::string();
  log.Clear();

  {
    auto store = PreferenceStore::Open(path);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->Size(), 0u);
    store->SetInt("after", 1);
    ASSERT_TRUE(store->Flush()) << store->LastError();
  }
  ASSERT_EQ(CountAt(log, LogLevel::Error), 1) << ::testing::PrintToString(log.Lines());
  EXPECT_NE(log.Entries()[0].text.find("could not be read"), std::string::npos);

  const auto aside = AsideFiles(dir.Path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(log.Entries()[0].text.find(aside[0].string()), std::string::npos);
  if (isFile) {
    EXPECT_TRUE(ReadFile(aside[0]) == original) << "the copy set aside differs from the file";
  }

  log.Clear();
  auto reopened = PreferenceStore::Open(path);
  EXPECT_EQ(reopened->GetInt("after"), 1);
  EXPECT_TRUE(log.Entries().empty());
}

const UnreadableCase kUnreadableCases[] = {
    {"TextFile", [](const fs::path& p) { WriteFile(p, "this is not a database\n"); }},
    {"RandomBytes",
     [](const fs::path& p) {
       std::string bytes(8192, '\0');
       unsigned x = 12345;
       for (char& c : bytes)
         c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
       WriteFile(p, bytes);
     }},
    {"TruncatedHeader",
     [](const fs::path& p) {
       WriteGoodStore(p);
       fs::resize_file(p, 50);
     }},
    {"TruncatedToHalf",
     [](const fs::path& p) {
       WriteGoodStore(p);
       fs::resize_file(p, fs::file_size(p) / 2);
     }},
    {"DamagedPages",
     [](const fs::path& p) {
       WriteGoodStore(p);
       std::string bytes = ReadFile(p);
       for (std::size_t i = 4096; i < bytes.size(); i += 4096) {
         for (std::size_t j = i; j < i + 64 && j < bytes.size(); ++j)
           bytes[j] = '\xA5';
       }
       WriteFile(p, bytes);
     }},
    {"ForeignTableLayout",
     [](const fs::path& p) { Exec(p, "CREATE TABLE prefs (name TEXT, data BLOB)"); }},
};

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFileTest, ::testing::ValuesIn(kUnreadableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder (or any file that is not a regular file) at the store's path is not a damaged
// store: it is never moved, the store lives in memory, and what it is told is not saved.
TEST(StorePathTest, AFolderInTheWayIsLeftAloneAndNothingIsSaved) {
  prefs_test::TempStoreDir dir;
  const fs::path path = dir.File();
  fs::create_directories(path / "inside");
  EXPECT_THAT(PreferenceStore::PathProblem(path).value_or(""), testing::HasSubstr("is a folder"));
  platform::LogCapture log;
  {
    auto store = PreferenceStore::Open(path);
    EXPECT_FALSE(store->IsPersistent());
    store->SetInt("after", 1);
    store->Flush();
    EXPECT_FALSE(store->AllSaved());
  }
  EXPECT_EQ(CountAt(log, LogLevel::Error), 1) << ::testing::PrintToString(log.Lines());
  EXPECT_TRUE(fs::is_directory(path / "inside"));
  EXPECT_TRUE(AsideFiles(dir.Path()).empty());
  std::string why;
  EXPECT_EQ(PreferenceStore::OpenForReading(path, why), nullptr);
  EXPECT_THAT(why, testing::HasSubstr("is a folder"));
}

// Reading never changes the file: an unreadable one stays where it is, byte for byte, and a
// good one is read without a journal or shared-memory file left beside it.
TEST(StorePathTest, OpeningForReadingChangesNothingOnDisk) {
  prefs_test::TempStoreDir dir;
  const fs::path bad = dir.File("bad.db");
  WriteFile(bad, "this is not a database\n");
  std::string why;
  EXPECT_EQ(PreferenceStore::OpenForReading(bad, why), nullptr);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(ReadFile(bad), "this is not a database\n");

  const fs::path good = dir.File("good.db");
  WriteGoodStore(good);
  const std::string before = ReadFile(good);
  auto store = PreferenceStore::OpenForReading(good, why);
  ASSERT_NE(store, nullptr) << why;
  EXPECT_GT(store->Size(), 0u);
  EXPECT_EQ(ReadFile(good), before);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bad.db", "good.db"}));
  EXPECT_TRUE(AsideFiles(dir.Path()).empty());
}

// Two damaged files in the same second do not overwrite each other's copy.
TEST(BadStoreFileTest, RepeatedDamageKeepsEveryCopy) {
  prefs_test::TempStoreDir dir;
  platform::LogCapture log;
  const fs::path path = dir.File();
  for (const char* bytes : {"first bad file", "second bad file"}) {
    WriteFile(path, bytes);
    auto store = PreferenceStore::Open(path);
  }
  const auto aside = AsideFiles(dir.Path());
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents{ReadFile(aside[0]), ReadFile(aside[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first bad file", "second bad file"}));
}

TEST(BadStoreFileTest, EmptyFileIsAFreshStore) {
  prefs_test::TempStoreDir dir;
  platform::LogCapture log;
  WriteFile(dir.File(), "");
  auto store = PreferenceStore::Open(dir.File());
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_TRUE(AsideFiles(dir.Path()).empty());
}

// A good file locked by another process is left where it is: the store keeps to memory
// and says so, and the file's contents survive.
TEST(BadStoreFileTest, LockedFileIsNotMovedAside) {
  prefs_test::TempStoreDir dir;
  platform::LogCapture log;
  const fs::path path = dir.File();
  Exec(path,
       "CREATE TABLE prefs (key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL, value) "
       "WITHOUT ROWID; INSERT INTO prefs VALUES ('k', 0, 5)");
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &locker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    auto store = PreferenceStore::Open(path);
    EXPECT_FALSE(store->IsPersistent());
  }
  EXPECT_EQ(CountAt(log, LogLevel::Error), 1);
  EXPECT_TRUE(AsideFiles(dir.Path()).empty());
  sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(locker);
  EXPECT_EQ(PreferenceStore::Open(path)->GetInt("k"), 5);
}

// Rows this store could not have written are skipped with a warning; the rest loads and
// the file stays in place.
TEST(BadStoreFileTest, RowsOfAnotherKindAreSkippedAndTheRestLoads) {
  prefs_test::TempStoreDir dir;
  platform::LogCapture log;
  const fs::path path = dir.File();
  { auto store = PreferenceStore::Open(path); }
  Exec(path,
       "INSERT INTO prefs VALUES ('int holding text', 0, 'five');"
       "INSERT INTO prefs VALUES ('int out of range', 0, 4294967296);"
       "INSERT INTO prefs VALUES ('float holding text', 1, 'x');"
       "INSERT INTO prefs VALUES ('text holding int', 2, 5);"
       "INSERT INTO prefs VALUES ('unknown kind', 7, 1);"
       "INSERT INTO prefs VALUES ('kind as text', 'int', 1);"
       "INSERT INTO prefs VALUES (CAST('blob key' AS BLOB), 0, 1);"
       "INSERT INTO prefs VALUES ('good int', 0, 5);"
       "INSERT INTO prefs VALUES ('good float', 1, 0.5);"
       "INSERT INTO prefs VALUES ('float written as integer', 1, 3);"
       "INSERT INTO prefs VALUES ('good text', 2, 'yes')");
  log.Clear();

  auto store = PreferenceStore::Open(path);
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->Size(), 4u);
  EXPECT_EQ(store->GetInt("good int"), 5);
  EXPECT_EQ(store->GetFloat("good float"), 0.5f);
  EXPECT_EQ(store->GetFloat("float written as integer"), 3.0f);
  EXPECT_EQ(store->GetString("good text"), "yes");
  EXPECT_FALSE(store->HasKey("int holding text"));
  EXPECT_EQ(CountAt(log, LogLevel::Warning), 7) << ::testing::PrintToString(log.Lines());
  EXPECT_EQ(CountAt(log, LogLevel::Error), 0);
  EXPECT_TRUE(AsideFiles(dir.Path()).empty());
}

// Keys and values are bound, never spliced into SQL: every awkward key round-trips as
// itself and the table survives text that would end a quoted string.
TEST(AwkwardKeyTest, EveryKeyRoundTripsExactly) {
  const std::vector<std::string> keys = {
      "",
      "plain",
      "it's",
      "\"double\"",
      "100%",
      "%s%n%d",
      "_",
      "line\nbreak",
      "carriage\r\n",
      "tab\there",
      "back\\slash",
      "Ente ü é 鸭子 🦆",
      "'); DROP TABLE prefs; --",
      "x' OR '1'='1",
      std::string("nul\0inside", 10),
      std::string(5000, 'k'),
  };
  prefs_test::TempStoreDir dir;
  platform::LogCapture log;
  {
    auto store = PreferenceStore::Open(dir.File());
    int i = 0;
    for (const auto& key : keys)
      store->SetString(key, key + "=" + std::to_string(i++));
    store->SetInt("marker", 7);
    ASSERT_TRUE(store->Flush()) << store->LastError();
    store->DeleteKey("'); DROP TABLE prefs; --");
    ASSERT_TRUE(store->Flush()) << store->LastError();
  }

  auto reopened = PreferenceStore::Open(dir.File());
  EXPECT_TRUE(log.Entries().empty()) << ::testing::PrintToString(log.Lines());
  EXPECT_EQ(reopened->Size(), keys.size());  // all keys but the deleted one, plus the marker
  EXPECT_EQ(reopened->GetInt("marker"), 7);
  EXPECT_FALSE(reopened->HasKey("'); DROP TABLE prefs; --"));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == "'); DROP TABLE prefs; --") continue;
    EXPECT_EQ(reopened->GetString(keys[i]), keys[i] + "=" + std::to_string(i))
        << ::testing::PrintToString(keys[i]);
  }
  EXPECT_FALSE(reopened->HasKey("nul"));  // a NUL does not cut a key short
  EXPECT_TRUE(reopened->HasKey(""));
}

}  // namespace
