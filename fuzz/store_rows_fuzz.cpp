// Store files holding arbitrary rows: whatever the prefs table holds (any key bytes, any kind
// number, a value of any SQLite type), opening the store either reads it or moves it aside
// and starts fresh, and every key it reads can be read, rewritten and flushed.
//
// The rows are written into a database in memory and its image is put in a file in one write;
// the folder is in /dev/shm where there is one, so the store's own syncs cost no disk time and
// the store still opens, checks, moves aside and flushes a real file with its WAL.

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/prefs/preference_store.h"

namespace {

// Reads the fuzzer's bytes as a list of rows.
class Rows {
 public:
  Rows(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  [[nodiscard]] bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes() {
    const std::size_t n = std::min<std::size_t>(Byte() % 32, size_ - at_);
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base =
        std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    auto d = base / ("dh-fuzz-store-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path file = dir / "prefs.db";

  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) __builtin_trap();
  sqlite3_exec(db,
               "CREATE TABLE prefs (key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL, value)"
               " WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
  Rows rows(data, size);
  while (rows.More()) {
    const std::string key = rows.Bytes();
    sqlite3_bind_blob(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (rows.Byte() & 1)
      sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, static_cast<signed char>(rows.Byte()));
    const std::string value = rows.Bytes();
    switch (rows.Byte() % 5) {
      case 0:
        sqlite3_bind_null(insert, 3);
        break;
      case 1:
        sqlite3_bind_int64(insert, 3, static_cast<std::int64_t>(std::hash<std::string>{}(value)));
        break;
      case 2:
        sqlite3_bind_double(insert, 3, value.empty() ? 0.0 : static_cast<double>(value[0]) * 1e300);
        break;
      case 3:
        sqlite3_bind_text(insert, 3, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        break;
      default:
        sqlite3_bind_blob(insert, 3, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        break;
    }
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_int64 imageSize = 0;
  unsigned char* image = sqlite3_serialize(db, "main", &imageSize, 0);
  sqlite3_close(db);
  if (!image) __builtin_trap();
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) __builtin_trap();
  const bool written = std::fwrite(image, 1, static_cast<std::size_t>(imageSize), out) ==
                       static_cast<std::size_t>(imageSize);
  sqlite3_free(image);
  if (std::fclose(out) != 0 || !written) __builtin_trap();

  auto store = platform::PreferenceStore::Open(file);
  if (!store) __builtin_trap();  // the game never refuses to start over its save
  for (const platform::PreferenceEntry& entry : store->Entries()) {
    if (!store->HasKey(entry.key)) __builtin_trap();
    store->SetString(entry.key, store->GetString(entry.key) + "x");
  }
  store->SetInt("fuzz", 1);
  if (!store->Flush()) __builtin_trap();
  return 0;
}
