#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The three kinds of value a key can hold. A key holds exactly one value of one kind.
enum class PreferenceKind { Int, Float, Text };

// "int", "float", "text": the names used by `duckhouse prefs` and the run report.
std::string_view PreferenceKindName(PreferenceKind kind);
// The reverse of PreferenceKindName; nothing for any other text.
std::optional<PreferenceKind> ParsePreferenceKind(std::string_view name);

// A stored value; the alternative's index is its PreferenceKind.
using PreferenceValue = std::variant<std::int32_t, float, std::string>;

inline PreferenceKind KindOf(const PreferenceValue& value) {
  return static_cast<PreferenceKind>(value.index());
}

struct PreferenceEntry {
  std::string key;
  PreferenceValue value;
  [[nodiscard]] PreferenceKind Kind() const { return KindOf(value); }
};

// The game's persistent key-value store, backed by one SQLite file.
//
// Reads come from memory. Writes change memory at once and are remembered as pending;
// Flush commits every pending change in one transaction and returns only once the
// transaction is durable (WAL journal, synchronous=FULL), so a crash at any moment leaves
// the file with every flushed change and none half-written. Pending changes that were
// never flushed are dropped when the store is destroyed.
//
// Keys are any text, the empty text included; keys and values reach SQLite only as bound
// parameters. Main thread only. Neither copied nor moved.
class PreferenceStore {
 public:
  // Opens the store file at `path`, creating it and its folders when missing. Never
  // fails: a file that cannot be opened or read is renamed aside with a time stamp
  // in UTC ("<name>.unreadable-YYYYMMDD-HHMMSS"), an error is logged and a fresh store starts
  // in its place. A file that is only busy (locked by another process past a 2 s wait) is
  // left alone. In that case, and when even a fresh file cannot be made, an error is
  // logged and the store lives in memory only; IsPersistent tells the cases apart.
  // A path that names a folder or any other non-regular file is never moved aside: the
  // store lives in memory only (callers refuse such a path first, see PathProblem).
  static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& path);
  // Opens an existing store file for reading only: nothing on disk is created, moved or
  // written. Null, with `why` set, when the file is missing or cannot be read. Changes made
  // to the returned store stay in memory (Flush fails).
  static std::unique_ptr<PreferenceStore> OpenForReading(const std::filesystem::path& path,
                                                         std::string& why);
  // What is wrong with `path` as a store file before anything opens it: it names a folder
  // or another non-regular file (a missing file or a symbolic link to a file is fine).
  [[nodiscard]] static std::optional<std::string> PathProblem(const std::filesystem::path& path);
  // A store that is never written to a file (tests, and the fallback above).
  static std::unique_ptr<PreferenceStore> OpenInMemory();

  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;
  PreferenceStore(PreferenceStore&&) = delete;
  PreferenceStore& operator=(PreferenceStore&&) = delete;

  // A missing key, or a key holding another kind, yields `fallback`.
  [[nodiscard]] std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
  [[nodiscard]] float GetFloat(std::string_view key, float fallback = 0.0f) const;
  [[nodiscard]] std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  // The key's value of any kind; null when the key is missing. Valid until the next write.
  [[nodiscard]] const PreferenceValue* Find(std::string_view key) const;

  // Setting a key of another kind replaces its value and kind.
  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void Set(std::string_view key, PreferenceValue value);

  [[nodiscard]] bool HasKey(std::string_view key) const;
  // Removes the key if present; nothing happens otherwise.
  void DeleteKey(std::string_view key);

  // Commits all pending changes in one durable transaction. Returns true when everything
  // is stored (at once when nothing is pending). On failure nothing of this flush is
  // stored, the changes stay pending for the next flush, an error is logged and
  // LastError describes it.
  bool Flush();
  [[nodiscard]] bool HasPendingChanges() const { return !pending_.empty(); }
  [[nodiscard]] const std::string& LastError() const { return lastError_; }

  // Every entry, ordered by key (byte order).
  [[nodiscard]] std::vector<PreferenceEntry> Entries() const;
  [[nodiscard]] std::size_t Size() const { return values_.size(); }

  // The file behind the store; empty for a store in memory.
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  // Whether flushed changes reach a file (false in memory, including the fallback).
  [[nodiscard]] bool IsPersistent() const { return !path_.empty(); }
  // Whether every change made so far is in the file: nothing pending, and nothing dropped by
  // a store that fell back to memory (or was opened for reading only). A store opened in
  // memory on purpose (OpenInMemory) counts as saved.
  [[nodiscard]] bool AllSaved() const { return pending_.empty() && !dropped_; }

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  using ValueMap = std::unordered_map<std::string, PreferenceValue, KeyHash, std::equal_to<>>;
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

  PreferenceStore() = default;
  void MarkPending(std::string_view key);
  // Opens, checks and reads the file at `path`; on failure says why and whether the file
  // itself is at fault (as opposed to a lock held elsewhere or a lack of memory).
  bool Attach(const std::filesystem::path& path, std::string& why, bool& fileAtFault,
              bool readOnly = false);
  void Detach();
  bool Fail(const char* what);  // records lastError_ from the connection; returns false

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  ValueMap values_;
  KeySet pending_;  // keys changed since the last successful flush
  std::string lastError_;
  bool fallback_ = false;  // meant for a file, living in memory: flushed changes are lost
  bool dropped_ = false;   // a flush of a fallback store threw changes away
};

// Where the game keeps its store: $XDG_DATA_HOME/duckhouse/prefs.db when XDG_DATA_HOME
// is an absolute path, else ~/.local/share/duckhouse/prefs.db.
std::filesystem::path DefaultPreferencePath();

}  // namespace platform
