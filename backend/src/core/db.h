#pragma once
// Database access through Qt SQL, on one of two stores: an SQLite file (WAL mode, busy timeout)
// or PostgreSQL (QPSQL driver). Each thread gets its own connection (Qt SQL connections must stay
// on the thread that opened them). SQL is kept portable: "?" placeholders, ON CONFLICT upserts,
// ISO texts for times, integers for Unix milliseconds; the few schema words that differ are
// translated by ddl().
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvane::backend {

class DbError : public std::runtime_error {
 public:
  enum class Kind { Other, Busy, Unique, ForeignKey, Check, NotNull };
  DbError(Kind kind, const std::string& what) : std::runtime_error(what), kind(kind) {}
  Kind kind;
};

// Where the data lives: an SQLite file, or a PostgreSQL URL
// (postgresql://user:password@host:port/db?option=value…, options passed on to libpq).
struct DbTarget {
  std::filesystem::path file;
  std::string url;
};

class Db {
 public:
  explicit Db(std::filesystem::path file) : Db(DbTarget{std::move(file), {}}) {}
  explicit Db(DbTarget target);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // This thread's connection, opened on first use.
  QSqlDatabase connection();

  // Prepares, binds and runs one statement; throws DbError on failure. Iterate the result with
  // next()/value().
  QSqlQuery exec(const QString& sql, const QVariantList& args = {});
  QSqlQuery exec(const char* sql, const QVariantList& args = {}) {
    return exec(QString::fromUtf8(sql), args);
  }

  // Runs fn inside one transaction that takes the write lock at once (BEGIN IMMEDIATE), so that
  // concurrent writers queue instead of failing on a lock upgrade. Commits when fn returns,
  // rolls back when it throws. Nested calls join the outer transaction.
  template <class F>
  auto write(F&& fn) -> decltype(fn()) {
    return inTransaction(true, std::forward<F>(fn));
  }
  // The same for the many small writes of the answer path (group commit): calls that arrive
  // while another thread is committing queue up, and the next thread to lead runs them all in one
  // transaction, each in a savepoint of its own, then commits once. Returns when fn's work is
  // committed; throws what fn threw (its own work undone, the others' kept) or what the commit
  // threw. Inside a transaction it joins that one.
  void writeGrouped(const std::function<void()>& fn);
  // Runs fn inside one read transaction (a consistent snapshot).
  template <class F>
  auto read(F&& fn) -> decltype(fn()) {
    return inTransaction(false, std::forward<F>(fn));
  }

  bool isSqlite() const { return !_postgres; }
  bool isPostgres() const { return _postgres; }
  const std::filesystem::path& file() const { return _target.file; }
  // The store for messages: the file, or the URL without its password.
  std::string describe() const;

  // A schema statement in this store's words: SQLite's REAL, AUTOINCREMENT keys and strftime
  // time defaults become their PostgreSQL forms. Statements are written in SQLite's words.
  QString ddl(const std::string& sql) const;

  // Runs fn while holding a lock that every process on this store shares (schema changes at
  // start). SQLite needs none: each step re-checks inside its own write transaction.
  template <class F>
  void exclusive(F&& fn) {
    lockExclusive();
    try {
      fn();
    } catch (...) {
      unlockExclusive();
      throw;
    }
    unlockExclusive();
  }

 private:
  class Tx {
   public:
    Tx(Db& db, bool write);
    ~Tx();
    void commit();

   private:
    Db& _db;
    bool _outer = false;
    bool _done = false;
    // Writers of this process queue here rather than in the store's lock (SQLite's busy handler
    // sleeps between tries).
    std::unique_lock<std::mutex> _writer;
  };
  friend class Tx;

  template <class F>
  auto inTransaction(bool write, F&& fn) -> decltype(fn()) {
    Tx tx(*this, write);
    if constexpr (std::is_void_v<decltype(fn())>) {
      fn();
      tx.commit();
    } else {
      auto result = fn();
      tx.commit();
      return result;
    }
  }

  void lockExclusive();
  void unlockExclusive();

  struct GroupJob {
    const std::function<void()>* fn;
    std::exception_ptr error;
    bool done = false;
  };
  void runGroup(const std::vector<GroupJob*>& batch);

  DbTarget _target;
  bool _postgres = false;
  std::uint64_t _id;
  std::mutex _writerMutex;
  std::mutex _groupMutex;
  std::condition_variable _groupDone;
  std::deque<GroupJob*> _groupQueue;
  bool _groupLeading = false;
};

inline QVariant qv(const std::string& s) { return QVariant(QString::fromStdString(s)); }
inline QVariant qvNull() { return QVariant(QMetaType(QMetaType::QString)); }
inline std::string str(const QVariant& v) { return v.toString().toStdString(); }

}  // namespace corvane::backend
