#pragma once
// Typed key/value preferences kept in one SQLite file in the user's data directory.
//
// Every write outside a Batch is durable when the call returns (WAL journal, synchronous=FULL);
// a Batch is one transaction. A damaged file is never overwritten: Open moves it aside and starts
// an empty store, and when no file can be used at all the store lives in memory only. Write
// failures are logged with the key but never the value, since values may be secrets.
// One thread at a time; there is no internal locking.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace corvel {

class PreferenceStore {
public:
  // Opens or creates the store at path (creating missing parent directories). A file that cannot
  // be used as a store is logged, moved to "<path>.damaged-<UTC yyyymmdd-hhmmss>[-N]" together
  // with its -wal/-shm side files, and replaced by an empty store. When no store file can be made
  // the result works in memory only: IsPersistent() is false and LastError() says why.
  static std::unique_ptr<PreferenceStore> Open(const std::string& path);
  static std::unique_ptr<PreferenceStore> InMemory();

  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // A missing key reads as the default. Int and float convert into each other (float to int
  // truncates toward zero and saturates; NaN gives the default); text and numbers never do.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

  // Setting a key replaces its value and its type.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Runs fn with every write inside it in one transaction, committed durably when fn returns and
  // rolled back when it throws (the exception is rethrown). A nested Batch joins the outer
  // transaction; if the nested fn throws, only its own writes are undone. When a write inside
  // fails, the whole outermost batch is rolled back and later writes in it are not applied.
  void Batch(const std::function<void()>& fn);

  bool IsPersistent() const { return persistent_; }
  // The path given to Open; empty for InMemory.
  const std::string& Path() const { return path_; }
  // The most recent failure (opening, reading or writing); empty when nothing failed.
  const std::string& LastError() const { return lastError_; }
  // Transactions committed so far (a write outside a Batch is one, a whole Batch is one).
  uint64_t Commits() const { return commits_; }
  // Where Open moved a damaged store file; empty when it moved nothing.
  const std::string& MovedAsidePath() const { return movedAsidePath_; }

private:
  enum class ValueType : int { Int = 1, Float = 2, Text = 3 };
  enum class OpenResult { Ok, Unusable, Failed };
  struct Statements;

  PreferenceStore() = default;

  OpenResult OpenFile(bool create);
  OpenResult PrepareFile();
  bool OpenMemory();
  int PrepareStatements();
  void Close();
  bool MoveAside();

  // Steps the bound lookup for key; true with the row ready to read, false when absent or failed.
  bool Lookup(sqlite3_stmt* stmt, std::string_view key) const;
  // False when nothing may be written now (no database, or the batch already failed).
  bool CanWrite(std::string_view key, std::string_view action);
  // Steps a bound write unless binding failed (rc); reports failures with the key only.
  void Finish(sqlite3_stmt* stmt, int rc, std::string_view key, std::string_view action);
  bool RunControl(sqlite3_stmt* stmt, std::string_view what);
  // Ends the outermost batch: commits it, or rolls it back (reporting the keys lost unless fn threw).
  void EndBatch(bool commit);
  void Fail(std::string message) const;
  std::string_view Where() const;

  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> stmts_;
  std::string path_;
  mutable std::string lastError_;
  std::string movedAsidePath_;
  bool persistent_ = false;
  int batchDepth_ = 0;
  bool batchFailed_ = false;
  uint64_t commits_ = 0;
  std::vector<std::string> batchKeys_;  // keys written in the open batch, to report a failed commit
};

}  // namespace corvel
