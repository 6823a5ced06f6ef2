/*
 * Keeps int, float and text preferences by key in an SQLite file, or in an in-memory database when
 * the file cannot be used. Open checks the file, sets a damaged one aside and starts a new one
 * before it gives up on disk. After that, reads and writes run on one set of prepared statements;
 * while stmts_ is null, reads return defaults and writes are refused. A write outside a batch
 * commits by itself, and writes inside one share a transaction. Failures are not returned to the
 * writer but logged and kept in lastError_.
 */
#include "engine/core/PreferenceStore.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <vector>

namespace corvel {

namespace {

// Marks our files so that a foreign database at the path is never mistaken for a store.
constexpr int kApplicationId = 0x43525650;
// A file with another version counts as unusable, and Open then moves it aside. Raising this
// number without adding a migration would therefore start existing users with an empty store.
constexpr int kSchemaVersion = 1;
// Long enough to ride out another instance's checkpoint, short enough not to stall a frame badly.
constexpr int kBusyTimeoutMs = 500;

constexpr const char* kCreateSchema =
    "CREATE TABLE preferences ("
    " key TEXT NOT NULL PRIMARY KEY,"
    " type INTEGER NOT NULL CHECK (type IN (1, 2, 3)),"
    " value"  // no affinity: values keep the storage class they were bound with
    ") WITHOUT ROWID";

// Side files SQLite keeps next to a database; they belong to it and must move with it.
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

// Must be in scope wherever a shared statement is stepped. A SELECT left on its row would hold its
// read transaction open and refuse new bindings. Clearing matters because text is bound with
// SQLITE_STATIC: SQLite keeps the caller's pointer, which is not valid after the call.
struct StatementReset {
  sqlite3_stmt* stmt;
  ~StatementReset() {
    if (stmt) {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
    }
  }
};

// An empty string_view may have a null data pointer, which SQLite would store as NULL.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                             SQLITE_UTF8);
}

int ClampToInt(sqlite3_int64 v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The range is tested before the cast because converting a double outside int's range is
// undefined. Values in range lose their fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
int RealToInt(double v, int defaultValue) {
  if (std::isnan(v)) return defaultValue;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// SQLite stores a NaN REAL as NULL.
double StoredReal(sqlite3_stmt* stmt, int column) {
  if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::numeric_limits<double>::quiet_NaN();
  return sqlite3_column_double(stmt, column);
}

// Looks at the name itself and does not follow links, so a dangling symbolic link counts as
// existing.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Leaves errno set on failure, which MoveAside reads to tell a taken name from a real error.
// EINVAL and ENOSYS mean the flag is not supported here, so a plain rename is tried.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot refuse to replace; the caller checked the target is free.
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Makes a rename survive power loss.
void SyncDirectoryOf(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// With URI names enabled, a relative path starting with "file:" would be parsed as a URI.
std::string SqliteFileName(const std::string& path) {
  if (path.rfind("file:", 0) == 0) return "./" + path;
  return path;
}

// Rejects what is plainly not a database before SQLite opens it: opening runs WAL recovery, which
// would rewrite the -shm file of the damaged set. An empty file is a valid new database.
bool HasDatabaseHeader(const std::string& path, std::string& why) {
  static constexpr char kMagic[] = "SQLite format 3";  // with its terminating NUL: 16 bytes
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = Str("cannot read it: ", std::strerror(errno));
    return false;
  }
  char header[sizeof kMagic] = {};
  const ssize_t n = ::read(fd, header, sizeof header);
  // Saved before close, which may overwrite errno.
  const int readError = errno;
  ::close(fd);
  if (n < 0) {
    why = Str("cannot read it: ", std::strerror(readError));
    return false;
  }
  if (n == 0) return true;
  if (n < static_cast<ssize_t>(sizeof header) || std::memcmp(header, kMagic, sizeof header) != 0) {
    why = "not a database file";
    return false;
  }
  return true;
}

// Collects the first column of each row, with NULL as an empty string. SQLITE_DONE is turned into
// SQLITE_OK so that callers test for one value; after an error `rows` may hold part of the result.
int QueryText(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
  rows.clear();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int QueryInt(sqlite3* db, const char* sql, int& out) {
  std::vector<std::string> rows;
  int rc = QueryText(db, sql, rows);
  out = rc == SQLITE_OK && !rows.empty() ? std::atoi(rows[0].c_str()) : 0;
  return rc;
}

// Busy, out of memory or disk full say nothing about the file; anything else means it cannot be
// used as it is.
bool IsTransient(int rc) {
  // Extended codes keep the primary code in the low byte: SQLITE_BUSY_RECOVERY is 261, and 261 &
  // 0xff is 5, SQLITE_BUSY. The answer decides whether Open leaves the file in place or moves it
  // aside.
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_FULL: return true;
    default: return false;
  }
}

}  // namespace

// Owns the statements, so it must be destroyed before the connection is closed. Finalizing a null
// pointer does nothing, which lets a partly prepared set be dropped as well.
struct PreferenceStore::Statements {
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* has = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* eraseAll = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* savepoint = nullptr;
  sqlite3_stmt* release = nullptr;
  sqlite3_stmt* rollbackTo = nullptr;

  ~Statements() {
    for (sqlite3_stmt* s : {get, has, set, erase, eraseAll, begin, commit, rollback, savepoint, release,
                            rollbackTo})
      sqlite3_finalize(s);
  }
};

// Returns a store object whatever happens. An existing file found unusable is moved aside and one
// fresh file is tried; a transient failure such as a locked database leaves the file where it is.
// Both kinds of final failure end in the in-memory store with persistent_ false.
std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& path) {
  std::unique_ptr<PreferenceStore> store(new PreferenceStore());
  store->path_ = path;
  if (path.empty()) {
    store->Fail("PreferenceStore: no path given; preferences are kept in memory only");
    store->OpenMemory();
    return store;
  }

  // The user's data directory may not exist yet on first run; a failure shows when opening.
  std::error_code ignored;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);

  // Taken before opening, since opening with the create flag makes the file and would hide whether
  // there was anything to move aside.
  const bool existed = Exists(path);
  OpenResult result = store->OpenFile(!existed);
  if (result == OpenResult::Unusable && existed) {
    store->Fail(Str("PreferenceStore: ", path, " is damaged or unreadable (", store->lastError_,
                    "); moving it aside and starting an empty store"));
    result = store->MoveAside() ? store->OpenFile(true) : OpenResult::Failed;
    // A fresh file that still cannot be used is not worth a second move.
    if (result == OpenResult::Unusable) result = OpenResult::Failed;
  }
  if (result == OpenResult::Ok) {
    store->persistent_ = true;
    return store;
  }

  store->Close();
  store->Fail(Str("PreferenceStore: cannot use ", path, " (", store->lastError_,
                  "); preferences are kept in memory only and will not be saved"));
  store->OpenMemory();
  return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory() {
  std::unique_ptr<PreferenceStore> store(new PreferenceStore());
  store->OpenMemory();
  return store;
}

PreferenceStore::~PreferenceStore() { Close(); }

PreferenceStore::OpenResult PreferenceStore::OpenFile(bool create) {
  if (!create && !HasDatabaseHeader(path_, lastError_)) return OpenResult::Unusable;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (create) flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(SqliteFileName(path_).c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, and it holds the message and
    // must be closed. It is null when there was no memory for it.
    lastError_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    return IsTransient(rc) ? OpenResult::Failed : OpenResult::Unusable;
  }
  OpenResult result = PrepareFile();
  if (result != OpenResult::Ok) Close();
  return result;
}

// Checks come before anything that writes: integrity, application id, version and statements
// first, then the journal mode and, for an empty database, the schema. A rejected file can so be
// moved aside unchanged by these steps.
PreferenceStore::OpenResult PreferenceStore::PrepareFile() {
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Until the file passed the checks, closing must not checkpoint a WAL into it: it may be moved
  // aside and has to keep its bytes.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));

  auto failed = [&](int rc, const std::string& what) {
    lastError_ = Str(what, ": ", sqlite3_errmsg(db_));
    return IsTransient(rc) ? OpenResult::Failed : OpenResult::Unusable;
  };

  // SQLite falls back to read-only access when a file cannot be opened for writing, so a
  // successful open does not prove that preferences can be saved.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    lastError_ = "the file is read-only";
    return OpenResult::Unusable;
  }

  std::vector<std::string> rows;
  int rc = QueryText(db_, "PRAGMA quick_check", rows);
  if (rc != SQLITE_OK) return failed(rc, "quick_check failed");
  if (rows.size() != 1 || rows[0] != "ok") {
    lastError_ = Str("quick_check reports: ", rows.empty() ? std::string("nothing") : rows[0]);
    return OpenResult::Unusable;
  }

  int objects = 0, applicationId = 0, version = 0;
  if ((rc = QueryInt(db_, "SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK ||
      (rc = QueryInt(db_, "PRAGMA application_id", applicationId)) != SQLITE_OK ||
      (rc = QueryInt(db_, "PRAGMA user_version", version)) != SQLITE_OK)
    return failed(rc, "cannot read the schema");
  // All three must be zero. A database with 3 tables and application id 0 is not fresh, so it goes
  // on to the id check and is refused, not given our table.
  const bool fresh = objects == 0 && applicationId == 0 && version == 0;
  if (!fresh) {
    if (applicationId != kApplicationId) {
      lastError_ = "it is a database of something else";
      return OpenResult::Unusable;
    }
    if (version != kSchemaVersion) {
      lastError_ = Str("unknown schema version ", version);
      return OpenResult::Unusable;
    }
    // Preparing checks the table, its columns and the key's uniqueness (the upsert needs it).
    if ((rc = PrepareStatements()) != SQLITE_OK) return failed(rc, "the preference table is unusable");
  }

  if ((rc = QueryText(db_, "PRAGMA journal_mode=WAL", rows)) != SQLITE_OK)
    return failed(rc, "cannot switch to WAL");
  if (rows.empty() || rows[0] != "wal")
    LogWarning(Str("PreferenceStore: ", path_, " cannot use WAL; using a rollback journal"));
  // With WAL, this syncs the log at every commit, so a committed preference survives power loss.
  // The setting belongs to the connection, not the file, and is needed on each open.
  if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK)
    return failed(rc, "cannot set synchronous=FULL");

  if (fresh) {
    // The table and both marks are committed together. If creation is interrupted, the file still
    // looks fresh next time; a table without its application id would be taken for a foreign
    // database.
    const std::string schema = Str("BEGIN IMMEDIATE; ", kCreateSchema, "; PRAGMA application_id=",
                                   kApplicationId, "; PRAGMA user_version=", kSchemaVersion, "; COMMIT");
    if ((rc = sqlite3_exec(db_, schema.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
      // The message is captured first because the ROLLBACK below would replace it. sqlite3_exec
      // stops at the failing statement and may leave the transaction open.
      OpenResult result = failed(rc, "cannot create the preference table");
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      // An empty file that cannot be written is a problem of the place, not of the file.
      return result == OpenResult::Unusable ? OpenResult::Failed : result;
    }
    if ((rc = PrepareStatements()) != SQLITE_OK) {
      failed(rc, "cannot prepare statements");
      return OpenResult::Failed;
    }
  }

  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
  return OpenResult::Ok;
}

bool PreferenceStore::OpenMemory() {
  Close();
  persistent_ = false;
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) == SQLITE_OK &&
      sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
      PrepareStatements() == SQLITE_OK)
    return true;
  Fail(Str("PreferenceStore: cannot create an in-memory store: ",
           db_ ? sqlite3_errmsg(db_) : "out of memory"));
  Close();
  return false;
}

// The set is built in a local and handed to stmts_ once complete, so a non-null stmts_ means every
// statement is ready. The table must exist by then, or preparing fails.
int PreferenceStore::PrepareStatements() {
  auto stmts = std::make_unique<Statements>();
  struct {
    sqlite3_stmt** slot;
    const char* sql;
  } const plan[] = {
      {&stmts->get, "SELECT type, value FROM preferences WHERE key = ?1"},
      {&stmts->has, "SELECT 1 FROM preferences WHERE key = ?1"},
      {&stmts->set,
       "INSERT INTO preferences (key, type, value) VALUES (?1, ?2, ?3)"
       " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&stmts->erase, "DELETE FROM preferences WHERE key = ?1"},
      {&stmts->eraseAll, "DELETE FROM preferences"},
      {&stmts->begin, "BEGIN IMMEDIATE"},
      {&stmts->commit, "COMMIT"},
      {&stmts->rollback, "ROLLBACK"},
      {&stmts->savepoint, "SAVEPOINT nested_batch"},
      {&stmts->release, "RELEASE nested_batch"},
      {&stmts->rollbackTo, "ROLLBACK TO nested_batch"},
  };
  for (const auto& entry : plan) {
    int rc = sqlite3_prepare_v3(db_, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, entry.slot, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  stmts_ = std::move(stmts);
  return SQLITE_OK;
}

// Statements go first: sqlite3_close_v2 puts off the real close while any remain, which would keep
// the file open during a move. Calling this again is harmless.
void PreferenceStore::Close() {
  stmts_.reset();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Needs the connection closed. A store "p.db" becomes "p.db.damaged-" plus a UTC time stamp, with
// "-1", "-2" and so on added if that name is taken. Side files follow under the same new name, so
// the set still belongs together.
bool PreferenceStore::MoveAside() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  const std::string base = Str(path_, ".damaged-", stamp);

  // A name is free only if its side file names are free too; otherwise an old "-wal" there would
  // be joined to the moved database.
  auto taken = [](const std::string& candidate) {
    if (Exists(candidate)) return true;
    for (const char* suffix : kSideSuffixes)
      if (Exists(candidate + suffix)) return true;
    return false;
  };

  std::string target;
  for (int n = 0; n < 1000 && target.empty(); ++n) {
    std::string candidate = n == 0 ? base : Str(base, '-', n);
    if (taken(candidate)) continue;
    if (RenameNoReplace(path_, candidate)) target = candidate;
    else if (errno != EEXIST) break;
  }
  if (target.empty()) {
    lastError_ = Str("cannot move the damaged file aside: ", std::strerror(errno));
    return false;
  }
  // A side file left behind would be read as part of the new store.
  for (const char* suffix : kSideSuffixes) {
    const std::string side = path_ + suffix;
    // By now the main file has moved, so movedAsidePath_ is set even though this fails, and Open
    // goes on in memory. The message is built before the directory sync, which could change errno.
    if (Exists(side) && !RenameNoReplace(side, target + suffix)) {
      lastError_ =
          Str("moved the damaged file to ", target, " but cannot move ", side, ": ", std::strerror(errno));
      SyncDirectoryOf(path_);
      movedAsidePath_ = target;
      return false;
    }
  }
  SyncDirectoryOf(path_);
  movedAsidePath_ = target;
  LogWarning(Str("PreferenceStore: moved the damaged store ", path_, " to ", target));
  return true;
}

// Const so that the read methods can report through it. A later success does not clear lastError_;
// after a damaged file was replaced, it still tells of the damage.
void PreferenceStore::Fail(std::string message) const {
  LogError(message);
  lastError_ = std::move(message);
}

bool PreferenceStore::RunControl(sqlite3_stmt* stmt, std::string_view what) {
  StatementReset reset{stmt};
  if (sqlite3_step(stmt) == SQLITE_DONE) return true;
  Fail(Str("PreferenceStore: cannot ", what, " a batch in ", Where(), ": ", sqlite3_errmsg(db_)));
  return false;
}

std::string_view PreferenceStore::Where() const {
  return persistent_ ? std::string_view(path_) : std::string_view("the in-memory store");
}

// On true the statement stays on its row for the caller to read columns from, so the caller must
// hold the StatementReset. False means either no such key or a failed read, which is logged.
bool PreferenceStore::Lookup(sqlite3_stmt* stmt, std::string_view key) const {
  int rc = BindText(stmt, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE)
    Fail(Str("PreferenceStore: cannot read key '", key, "' from ", Where(), ": ", sqlite3_errmsg(db_)));
  return false;
}

// Takes the result of the bindings and steps only if they succeeded. Inside a batch the key is
// noted whatever the outcome, so that a rollback can name it, and one failure dooms the whole
// batch. commits_ grows here for single writes and in EndBatch for batches.
void PreferenceStore::Finish(sqlite3_stmt* stmt, int rc, std::string_view key, std::string_view action) {
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  if (batchDepth_ > 0) batchKeys_.emplace_back(key);
  if (rc == SQLITE_DONE) {
    if (batchDepth_ == 0) ++commits_;
    return;
  }
  // The message names the key only: values may be secrets.
  Fail(Str("PreferenceStore: cannot ", action, " key '", key, "' in ", Where(), ": ", sqlite3_errmsg(db_)));
  if (batchDepth_ > 0) batchFailed_ = true;
}

// A refusal within a failed batch logs nothing here; EndBatch reports the noted keys in one
// message.
bool PreferenceStore::CanWrite(std::string_view key, std::string_view action) {
  if (!stmts_) {
    Fail(Str("PreferenceStore: cannot ", action, " key '", key, "': the store is not open"));
    return false;
  }
  if (batchDepth_ > 0 && batchFailed_) {
    // The batch will be rolled back whole; applying more of it would only mislead.
    batchKeys_.emplace_back(key);
    return false;
  }
  return true;
}

// A stored float is converted, so 2.9 reads as 2, while text and NaN give the default.
int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  if (!stmts_) return defaultValue;
  StatementReset reset{stmts_->get};
  if (!Lookup(stmts_->get, key)) return defaultValue;
  switch (static_cast<ValueType>(sqlite3_column_int(stmts_->get, 0))) {
    case ValueType::Int: return ClampToInt(sqlite3_column_int64(stmts_->get, 1));
    case ValueType::Float: return RealToInt(StoredReal(stmts_->get, 1), defaultValue);
    default: return defaultValue;
  }
}

// A stored int is converted, with rounding beyond 24 bits: 16777217 reads as 16777216. Unlike
// GetInt, a stored NaN comes back as NaN and not as the default.
float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  if (!stmts_) return defaultValue;
  StatementReset reset{stmts_->get};
  if (!Lookup(stmts_->get, key)) return defaultValue;
  switch (static_cast<ValueType>(sqlite3_column_int(stmts_->get, 0))) {
    case ValueType::Int: return static_cast<float>(sqlite3_column_int64(stmts_->get, 1));
    case ValueType::Float: return static_cast<float>(StoredReal(stmts_->get, 1));
    default: return defaultValue;
  }
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  if (!stmts_) return std::string(defaultValue);
  StatementReset reset{stmts_->get};
  if (!Lookup(stmts_->get, key) ||
      static_cast<ValueType>(sqlite3_column_int(stmts_->get, 0)) != ValueType::Text)
    return std::string(defaultValue);
  // The text is fetched before its size, as SQLite advises, so the size fits the UTF-8 form. Using
  // the size keeps embedded NUL characters.
  const unsigned char* text = sqlite3_column_text(stmts_->get, 1);
  const int size = sqlite3_column_bytes(stmts_->get, 1);
  if (!text) return std::string();
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

void PreferenceStore::SetInt(std::string_view key, int value) {
  if (!CanWrite(key, "save")) return;
  sqlite3_stmt* stmt = stmts_->set;
  StatementReset reset{stmt};
  int rc = BindText(stmt, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, static_cast<int>(ValueType::Int));
  if (rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, 3, value);
  Finish(stmt, rc, key, "save");
}

// Widening to double is exact, so GetFloat narrows back to the same value.
void PreferenceStore::SetFloat(std::string_view key, float value) {
  if (!CanWrite(key, "save")) return;
  sqlite3_stmt* stmt = stmts_->set;
  StatementReset reset{stmt};
  int rc = BindText(stmt, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, static_cast<int>(ValueType::Float));
  if (rc == SQLITE_OK) rc = sqlite3_bind_double(stmt, 3, static_cast<double>(value));
  Finish(stmt, rc, key, "save");
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  if (!CanWrite(key, "save")) return;
  sqlite3_stmt* stmt = stmts_->set;
  StatementReset reset{stmt};
  int rc = BindText(stmt, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, static_cast<int>(ValueType::Text));
  if (rc == SQLITE_OK) rc = BindText(stmt, 3, value);
  Finish(stmt, rc, key, "save");
}

bool PreferenceStore::HasKey(std::string_view key) const {
  if (!stmts_) return false;
  StatementReset reset{stmts_->has};
  return Lookup(stmts_->has, key);
}

void PreferenceStore::DeleteKey(std::string_view key) {
  if (!CanWrite(key, "delete")) return;
  StatementReset reset{stmts_->erase};
  Finish(stmts_->erase, BindText(stmts_->erase, 1, key), key, "delete");
}

void PreferenceStore::DeleteAll() {
  constexpr std::string_view kAll = "(all keys)";
  if (!CanWrite(kAll, "delete")) return;
  StatementReset reset{stmts_->eraseAll};
  Finish(stmts_->eraseAll, SQLITE_OK, kAll, "delete");
}

// The outermost call opens a transaction and nested calls open savepoints. `fn` runs even when the
// store is closed or the begin failed; its writes are then refused. An exception undoes the writes
// of its own level and is passed on, so an outer `fn` that catches it can still commit the rest.
void PreferenceStore::Batch(const std::function<void()>& fn) {
  if (!stmts_) {
    fn();
    return;
  }
  const bool outer = batchDepth_ == 0;
  const size_t keysBefore = batchKeys_.size();
  if (outer) {
    batchKeys_.clear();
    // BEGIN IMMEDIATE takes the write lock at once, so a competing writer shows up here and not
    // halfway through the batch.
    batchFailed_ = !RunControl(stmts_->begin, "begin");
  } else if (!batchFailed_) {
    // One savepoint name serves every nesting level, because SQLite matches RELEASE and ROLLBACK
    // TO with the most recent savepoint of that name.
    batchFailed_ = !RunControl(stmts_->savepoint, "begin");
  }

  ++batchDepth_;
  try {
    fn();
  } catch (...) {
    --batchDepth_;
    // For a nested batch, ROLLBACK TO undoes the writes but leaves the savepoint in place, so
    // RELEASE must follow. If either fails, the outer batch is marked failed; otherwise the nested
    // keys are dropped from the list.
    if (outer) {
      EndBatch(false);
    } else if (!batchFailed_) {
      // Undo only the nested writes; the outer batch decides about the rest.
      batchFailed_ = !(RunControl(stmts_->rollbackTo, "roll back") && RunControl(stmts_->release, "end"));
      if (!batchFailed_) batchKeys_.resize(keysBefore);
    }
    throw;
  }
  --batchDepth_;

  if (outer) EndBatch(true);
  else if (!batchFailed_) batchFailed_ = !RunControl(stmts_->release, "end");
}

// `commit` is false when an exception ended the batch; the rollback is then not reported as a
// failure, since the exception tells the caller.
void PreferenceStore::EndBatch(bool commit) {
  std::string reason;
  if (commit && !batchFailed_) {
    StatementReset reset{stmts_->commit};
    if (sqlite3_step(stmts_->commit) == SQLITE_DONE) {
      batchKeys_.clear();
      ++commits_;
      return;
    }
    // Pages of a transaction reach the file at commit, so this is where a full disk shows.
    reason = Str(": ", sqlite3_errmsg(db_));
  }
  // Some errors, such as a full disk, can make SQLite roll back by itself, and a ROLLBACK without
  // a transaction is an error. Autocommit being off shows that one is still open.
  if (!sqlite3_get_autocommit(db_)) RunControl(stmts_->rollback, "roll back");
  batchFailed_ = false;
  if (commit) {
    std::string keys;
    // Names at most 16 keys: with 20 noted, the message lists 16 and ends in "and 4 more".
    for (size_t i = 0; i < batchKeys_.size() && i < 16; ++i) keys += Str(i ? ", '" : "'", batchKeys_[i], "'");
    if (batchKeys_.size() > 16) keys += Str(" and ", batchKeys_.size() - 16, " more");
    Fail(Str("PreferenceStore: a batch in ", Where(), " was rolled back", reason, "; not saved: ",
             keys.empty() ? std::string("nothing") : keys));
  }
  batchKeys_.clear();
}

}  // namespace corvel
