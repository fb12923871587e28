/*
 * Keeps preferences in a hash map loaded once from SQLite and writes changed keys back in batches.
 * Attach opens, checks and reads the file, then prepares the statements that Flush reuses; Detach
 * undoes all of it, so a failed Attach leaves an empty store that still works in memory. Setters
 * and DeleteKey change values_ and note the key in pending_; Flush then looks up each noted key to
 * decide between an upsert and a delete. Open retries once with a fresh file after moving a bad
 * one aside, and otherwise falls back to memory.
 */
#include "platform/prefs/preference_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>

#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/engine/log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Another process (the `duckhouse prefs` command, a second game) may hold the write lock
// for a moment; wait this long before calling the store busy.
constexpr int kBusyTimeoutMs = 2000;

// The value column has no declared type, so SQLite keeps each value in the storage class it was
// bound with. DecodeValue relies on that: a TEXT column, for example, would turn ints into text
// and every Int row would be skipped.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kCountTable =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM prefs";
// Parameters are numbered in the order Flush binds them: key, kind, value. kRemove uses ?1 for the
// key too, so one bind call serves both statements.
constexpr const char* kUpsert =
    "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)";
constexpr const char* kRemove = "DELETE FROM prefs WHERE key = ?1";

// Errors that say nothing about the file itself: it may be perfectly good and in use
// elsewhere, so it must not be moved aside.
bool FileAtFault(int code) {
  // The low byte of an extended result code is its primary code, so variants are matched too:
  // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
      return false;
    default:
      return true;
  }
}

// Runs a statement that returns at most one interesting row and keeps its first column.
int QueryText(sqlite3* db, const char* sql, std::string& first) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    first = text ? text : "";
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    // No row at all still counts as success; first then keeps whatever the caller put in it.
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc;
}

// The text is fetched before its byte count, so the count refers to the UTF-8 form. Taking the
// length from SQLite rather than from a terminator keeps embedded NUL characters.
std::string ColumnString(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return std::string(text ? text : "",
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// Decodes one stored row; nothing when the row is not one this store could have written.
std::optional<PreferenceValue> DecodeValue(sqlite3_stmt* stmt) {
  if (sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) return std::nullopt;
  const sqlite3_int64 kind = sqlite3_column_int64(stmt, 1);
  const int type = sqlite3_column_type(stmt, 2);
  switch (kind) {
    case static_cast<int>(PreferenceKind::Int): {
      if (type != SQLITE_INTEGER) return std::nullopt;
      const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
      // SQLite integers have 64 bits. A stored 2147483648 is one past the int32 maximum and is
      // rejected here instead of wrapping to a negative number.
      if (v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
      }
      return PreferenceValue(static_cast<std::int32_t>(v));
    }
    case static_cast<int>(PreferenceKind::Float):
      // SQLite keeps no NaN: a float NaN is written as NULL.
      if (type == SQLITE_NULL) return PreferenceValue(std::numeric_limits<float>::quiet_NaN());
      // An integer is accepted as well, so a row of kind Float whose value was entered as 3 loads
      // as 3.0f.
      if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
      return PreferenceValue(static_cast<float>(sqlite3_column_double(stmt, 2)));
    case static_cast<int>(PreferenceKind::Text):
      if (type != SQLITE_TEXT) return std::nullopt;
      return PreferenceValue(ColumnString(stmt, 2));
    default:
      return std::nullopt;
  }
}

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

// Appends to the file name itself: "prefs.db" with "-wal" gives "prefs.db-wal", where operator/
// would have made a child path.
fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
  fs::path out = path;
  out += suffix;
  return out;
}

// Looks at the link itself, not its target, so a dangling symbolic link counts as existing. A
// status that cannot be read counts as absent.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// "file:" and the absolute path, every byte but unreserved ones and '/' percent-encoded, so
// that no character of the path is read as part of the URI's syntax.
std::string FileUri(const fs::path& path) {
  // For example, "/tmp/a b?" becomes "file:/tmp/a%20b%3F"; left bare, the '?' would start the
  // query part and cut the path short.
  std::error_code ec;
  const std::string text = fs::absolute(path, ec).string();
  std::string uri = "file:";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += c;
    } else {
      uri += fmt::format("%{:02X}", byte);
    }
  }
  return uri;
}

// Renames the store file, with its WAL and shared-memory files, to
// "<name>.unreadable-<UTC time stamp>[-n]" so it can be examined or recovered later.
std::optional<fs::path> MoveAside(const fs::path& path, std::string& error) {
  const std::string base = ".unreadable-" + TimeStamp();
  fs::path aside;
  // The first candidate has no number and later ones count from 2: base, base-2, base-3. A
  // leftover WAL also rules a name out, since it would end up paired with the file moved there.
  for (int n = 1;; ++n) {
    aside = WithSuffix(path, n == 1 ? base : fmt::format("{}-{}", base, n));
    if (!Exists(aside) && !Exists(WithSuffix(aside, "-wal"))) break;
  }
  std::error_code ec;
  // This check follows symbolic links, while the rename below moves the link itself and leaves its
  // target where it is.
  if (!fs::is_regular_file(path, ec)) {
    error = "not a regular file";
    return std::nullopt;
  }
  fs::rename(path, aside, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  // A WAL left beside a fresh file would be replayed into it: it must go with its file.
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path side = WithSuffix(path, suffix);
    if (!Exists(side)) continue;
    fs::rename(side, WithSuffix(aside, suffix), ec);
    // A side file that cannot be renamed is deleted instead, for the reason given above: losing it
    // is preferred to having it replayed into the fresh store.
    if (ec) fs::remove(side, ec);
  }
  return aside;
}

// Rows this store never writes (edited by hand or by another program) are left in the file
// untouched; the rest of the save still loads.
void WarnSkipped(const fs::path& path, const std::vector<std::string>& skipped) {
  for (const std::string& key : skipped) {
    Log::Warning(
        fmt::format("Preference store {}: skipped key \"{}\", whose stored value is not "
                    "an int, a float or a text",
                    path.string(), key));
  }
}

}  // namespace

std::string_view PreferenceKindName(PreferenceKind kind) {
  switch (kind) {
    case PreferenceKind::Int:
      return "int";
    case PreferenceKind::Float:
      return "float";
    case PreferenceKind::Text:
      return "text";
  }
  // Reached only by a value cast from outside the enumerators; the switch covers all the named
  // ones.
  return "text";
}

// Compares against PreferenceKindName, so the two functions cannot drift apart. The match is
// exact: "Int" yields nothing.
std::optional<PreferenceKind> ParsePreferenceKind(std::string_view name) {
  for (auto kind : {PreferenceKind::Int, PreferenceKind::Float, PreferenceKind::Text}) {
    if (PreferenceKindName(kind) == name) return kind;
  }
  return std::nullopt;
}

std::optional<std::string> PreferenceStore::PathProblem(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // A status error is not reported as a problem here; the attempt to open the file gives the more
  // precise reason.
  if (ec || status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular)
    return std::nullopt;
  if (status.type() == fs::file_type::directory)
    return path.string() + " is a folder, not a store file";
  return path.string() + " is not a regular file";
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const fs::path& path) {
  std::unique_ptr<PreferenceStore> store(new PreferenceStore());
  if (auto problem = PathProblem(path)) {
    store->fallback_ = true;
    Log::Error(fmt::format(
        "Preference store {} could not be opened ({}); preferences are kept in memory only and "
        "will not be saved",
        path.string(), *problem));
    return store;
  }
  std::string why;
  bool fileAtFault = false;
  if (store->Attach(path, why, fileAtFault)) return store;

  // Only a file that is itself at fault is moved. A busy one, or a parent folder that could not be
  // created, goes straight to the memory fallback below.
  if (fileAtFault && Exists(path)) {
    std::string moveError;
    if (auto aside = MoveAside(path, moveError)) {
      Log::Error(fmt::format(
          "Preference store {} could not be read ({}); moved it to {} and started a fresh store",
          path.string(), why, aside->string()));
      // The second attempt starts from no file, and its failure replaces why with the new reason.
      // There is no third attempt and no second move.
      if (store->Attach(path, why, fileAtFault)) return store;
    } else {
      why += "; moving it aside failed: " + moveError;
    }
  }
  Log::Error(fmt::format(
      "Preference store {} could not be opened ({}); preferences are kept in memory only and "
      "will not be saved",
      path.string(), why));
  store->fallback_ = true;
  return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenForReading(const fs::path& path,
                                                                 std::string& why) {
  if (auto problem = PathProblem(path)) {
    why = *problem;
    return nullptr;
  }
  if (!Exists(path)) {
    why = "no such file";
    return nullptr;
  }
  std::unique_ptr<PreferenceStore> store(new PreferenceStore());
  bool fileAtFault = false;
  if (!store->Attach(path, why, fileAtFault, true)) return nullptr;
  // Makes a Flush with pending changes set dropped_, so AllSaved then reports false.
  store->fallback_ = true;  // nothing it holds reaches the file
  return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
  return std::unique_ptr<PreferenceStore>(new PreferenceStore());
}

PreferenceStore::~PreferenceStore() {
  Detach();
}

// Runs in a fixed order: open, check, read all rows, and only then switch the journal mode, create
// the table and prepare statements. On every failure after the open, Detach has closed the
// connection and emptied values_, so the caller may call Attach again on the same object.
bool PreferenceStore::Attach(const fs::path& path, std::string& why, bool& fileAtFault,
                             bool readOnly) {
  fileAtFault = false;
  std::error_code ec;
  // A bare name such as "prefs.db" has no parent path, and create_directories on an empty path
  // would report an error, hence the test.
  if (!readOnly && path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  if (ec) {
    why = fmt::format("cannot create folder {}: {}", path.parent_path().string(), ec.message());
    return false;
  }

  auto fail = [&](int rc) {
    // The message belongs to the connection, so it is copied before Detach closes it. SQLite
    // usually hands back a handle even when opening fails; only without one is the generic text
    // for rc used.
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    fileAtFault = FileAtFault(rc);
    Detach();
    return false;
  };

  int rc = SQLITE_OK;
  if (readOnly) {
    // Without a WAL beside it the file alone holds every committed change, and "immutable"
    // keeps SQLite from making a journal or shared-memory file; with one, the WAL is read.
    const bool walBeside = Exists(WithSuffix(path, "-wal"));
    const std::string uri = FileUri(path) + (walBeside ? "?mode=ro" : "?immutable=1");
    rc = sqlite3_open_v2(uri.c_str(), &db_,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  } else {
    rc = sqlite3_open_v2(path.c_str(), &db_,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  }
  // Opening is lazy: a file that is not a database is normally noticed only at the first statement
  // that reads it, which is the check below.
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // Everything is checked and read before anything is written, so a file that turns out
  // to be unreadable is moved aside exactly as it was found.
  std::string check;
  if ((rc = QueryText(db_, "PRAGMA quick_check", check)) != SQLITE_OK) return fail(rc);
  // quick_check yields the single row "ok" for a sound file, otherwise rows describing problems,
  // of which QueryText keeps the first. rc is SQLITE_OK here, so the failure is filled in by hand
  // instead of through fail.
  if (check != "ok") {
    why = "integrity check failed: " + check;
    fileAtFault = true;
    Detach();
    return false;
  }
  std::string tables;
  if ((rc = QueryText(db_, kCountTable, tables)) != SQLITE_OK) return fail(rc);
  std::vector<std::string> skipped;
  // The count arrives as text, "0" or "1". A newly created file has no table yet, and preparing
  // the select against it would fail.
  if (tables != "0") {
    sqlite3_stmt* select = nullptr;
    if ((rc = sqlite3_prepare_v2(db_, kSelectAll, -1, &select, nullptr)) != SQLITE_OK) {
      return fail(rc);
    }
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
      // TEXT affinity turns numbers into text but leaves blobs alone, so a key inserted as a blob
      // by another program can still turn up here.
      if (sqlite3_column_type(select, 0) != SQLITE_TEXT) {
        skipped.push_back(ColumnString(select, 0));
        continue;
      }
      std::string key = ColumnString(select, 0);
      if (auto value = DecodeValue(select)) {
        values_.insert_or_assign(std::move(key), std::move(*value));
      } else {
        skipped.push_back(std::move(key));
      }
    }
    // Finalized before rc is examined, so no statement is outstanding when fail closes the
    // connection. Any end other than SQLITE_DONE means the rows were not all read, and the partial
    // load is discarded.
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return fail(rc);
  }
  if (readOnly) {
    // Everything is read: the file is let go at once, so that nothing can be written to it.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    path_ = path;
    WarnSkipped(path, skipped);
    return true;
  }

  // WAL with synchronous=FULL syncs the log at every commit: a commit that returned is
  // on disk. Should WAL be unavailable, the rollback journal with FULL is durable too.
  std::string mode;
  if ((rc = QueryText(db_, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return fail(rc);
  if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK) {
    return fail(rc);
  }
  if ((rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr)) != SQLITE_OK) {
    return fail(rc);
  }

  // Prepared after the table exists, since the upsert and the delete would not compile without it.
  // If one fails, Detach finalizes those already made; the rest are still null, which
  // sqlite3_finalize ignores.
  for (auto [sql, stmt] : {std::pair{"BEGIN IMMEDIATE", &begin_}, std::pair{"COMMIT", &commit_},
                           std::pair{kUpsert, &upsert_}, std::pair{kRemove, &remove_}}) {
    if ((rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr)) !=
        SQLITE_OK) {
      return fail(rc);
    }
  }

  // Set only once everything has succeeded, because IsPersistent takes a non-empty path as its
  // answer.
  path_ = path;
  // Asked to open a write-protected file for writing, SQLite may open it read-only instead. Its
  // values are still usable, so this is logged rather than treated as a failure.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    Log::Error(
        fmt::format("Preference store {} is read-only; changes will not be saved", path.string()));
  }
  WarnSkipped(path, skipped);
  return true;
}

// Statements are finalized before their connection is closed. Pending changes are discarded, not
// flushed, and lastError_, fallback_ and dropped_ keep their values.
void PreferenceStore::Detach() {
  for (sqlite3_stmt** stmt : {&begin_, &commit_, &upsert_, &remove_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  path_.clear();
  values_.clear();
  pending_.clear();
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // Kinds are never converted: a key holding the float 3.0 gives the fallback here, not 3.
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : fallback;
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(fallback);
}

const PreferenceValue* PreferenceStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
  Set(key, PreferenceValue(value));
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  Set(key, PreferenceValue(value));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Set(key, PreferenceValue(std::string(value)));
}

// The transparent hash lets find take the string_view directly, so a std::string key is built only
// for a new entry. The key is marked pending even when the new value equals the old one.
void PreferenceStore::Set(std::string_view key, PreferenceValue value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  MarkPending(key);
}

bool PreferenceStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  // A key that is not in memory needs no delete in the file, so nothing becomes pending. A key set
  // and deleted before a flush does stay pending, and its DELETE then simply matches no row.
  if (it == values_.end()) return;
  values_.erase(it);
  MarkPending(key);
}

// Only the key is remembered; Flush reads the value current at that time. Setting one key to 1, 2
// and 3 between flushes therefore writes a single row holding 3.
void PreferenceStore::MarkPending(std::string_view key) {
  if (pending_.find(key) == pending_.end()) pending_.emplace(key);
}

bool PreferenceStore::Fail(const char* what) {
  // Read first, because the ROLLBACK below would replace the connection's error message.
  lastError_ = fmt::format("{}: {}", what, sqlite3_errmsg(db_));
  // Autocommit is off only inside a transaction. After a failed BEGIN it is still on and there is
  // nothing to roll back; after a failed write or COMMIT the transaction may still be open and
  // must end before the next flush can begin.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  for (sqlite3_stmt* stmt : {begin_, commit_, upsert_, remove_})
    sqlite3_reset(stmt);
  Log::Error(fmt::format("Preference store {}: flush failed ({}); {} changes stay pending",
                         path_.string(), lastError_, pending_.size()));
  return false;
}

bool PreferenceStore::Flush() {
  if (pending_.empty()) return true;
  if (!db_) {  // in memory: nothing further to reach
    // Remembers that changes were meant for a file and did not reach it, which AllSaved reports. A
    // store from OpenInMemory leaves the flag alone.
    if (fallback_) dropped_ = true;
    pending_.clear();
    return true;
  }

  // BEGIN IMMEDIATE takes the write lock at once, so waiting for another process, up to the busy
  // timeout, happens here and not halfway through the rows.
  if (sqlite3_step(begin_) != SQLITE_DONE) return Fail("begin");
  sqlite3_reset(begin_);
  for (const std::string& key : pending_) {
    auto it = values_.find(key);
    // A pending key missing from values_ was deleted since the last flush.
    sqlite3_stmt* stmt = it == values_.end() ? remove_ : upsert_;
    // SQLITE_STATIC makes SQLite use the bytes in place without a copy. That holds because neither
    // pending_ nor values_ changes during the loop and the bindings are cleared before the next
    // key.
    sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (it != values_.end()) {
      const PreferenceValue& value = it->second;
      // The variant index is the stored kind, so reordering PreferenceValue or PreferenceKind
      // would misread existing files. SetInt("a", 5) is bound as 'a', 0, 5; a text would carry
      // kind 2.
      sqlite3_bind_int(stmt, 2, static_cast<int>(value.index()));
      if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(stmt, 3, *i);
      } else if (const auto* f = std::get_if<float>(&value)) {
        if (std::isnan(*f)) {
          sqlite3_bind_null(stmt, 3);
        } else {
          // Every float is exactly representable as a double, so the cast back in DecodeValue
          // restores the same value.
          sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
        }
      } else {
        const auto& text = std::get<std::string>(value);
        sqlite3_bind_text64(stmt, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
      }
    }
    const int rc = sqlite3_step(stmt);
    // Reset and cleared before rc is judged, so the statement is ready for the next key whatever
    // the outcome.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_DONE) return Fail(it == values_.end() ? "delete" : "write");
  }
  if (sqlite3_step(commit_) != SQLITE_DONE) return Fail("commit");
  sqlite3_reset(commit_);
  // Forgotten only after the commit has succeeded; every earlier return leaves pending_ whole, so
  // the next flush retries all of it.
  pending_.clear();
  lastError_.clear();
  return true;
}

std::vector<PreferenceEntry> PreferenceStore::Entries() const {
  std::vector<PreferenceEntry> entries;
  entries.reserve(values_.size());
  for (const auto& [key, value] : values_)
    entries.push_back({key, value});
  // The hash map has no useful order. Byte order puts "B" before "a".
  std::sort(entries.begin(), entries.end(),
            [](const PreferenceEntry& a, const PreferenceEntry& b) { return a.key < b.key; });
  return entries;
}

fs::path DefaultPreferencePath() {
  const fs::path file = fs::path("duckhouse") / "prefs.db";
  // A relative value such as "data" is ignored, so the store's place does not depend on the
  // working folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / file;
  }
  const char* home = std::getenv("HOME");
  std::string fromPasswd;
  // An empty HOME is treated like an unset one, and the user's passwd entry is asked instead.
  if (!home || !*home) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
      // Copied because pw_dir points into buffer, which is gone at the end of this block, while
      // home is still used after it.
      fromPasswd = found->pw_dir;
      home = fromPasswd.c_str();
    }
  }
  if (!home || !*home) return file;  // no home at all: beside the working folder
  return fs::path(home) / ".local" / "share" / file;
}

}  // namespace platform
