#pragma once
// Database access through Qt SQL, on one of two stores: an SQLite file (WAL mode, busy timeout)
// or PostgreSQL (QPSQL driver). Each thread gets its own connection (Qt SQL connections must stay
// on the thread that opened them). SQL is kept portable: "?" placeholders, ON CONFLICT upserts,
// ISO texts for times, integers for Unix milliseconds; the few schema words that differ are
// translated by ddl().
#include <QSqlDatabase>
#include <QSqlError>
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
#include <thread>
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
  // The rows of one SELECT run through a statement the connection keeps prepared (see query()).
  // The statement is reset when this object goes, so that no half-read statement outlives its
  // reader (on SQLite it would hold a read snapshot open).
  class Rows {
   public:
    bool next() { return _q->next(); }
    QVariant value(int i) const { return _q->value(i); }
    // Done reading: the statement is reset now rather than at the end of the scope.
    void finish();
    Rows(Rows&& other) noexcept;
    Rows& operator=(Rows&&) = delete;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    ~Rows() { finish(); }

   private:
    friend class Db;
    Rows(QSqlQuery* q, bool* busy) : _q(q), _busy(busy) {}
    explicit Rows(QSqlQuery own);
    QSqlQuery _own;
    QSqlQuery* _q = nullptr;
    bool* _busy = nullptr;  // the cached statement's in-use mark, cleared when done
  };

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

  // The same for a SELECT on a hot path: the statement is prepared once per connection and kept
  // (its text is the key). A statement already being read
  // by an outer caller is not disturbed: the inner call prepares a copy of its own.
  Rows query(const char* sql, const QVariantList& args = {});

  // Runs fn inside one transaction that takes the write lock at once (BEGIN IMMEDIATE), so that
  // concurrent writers queue instead of failing on a lock upgrade. Commits when fn returns,
  // rolls back when it throws. Nested calls join the outer transaction.
  template <class F>
  auto write(F&& fn) -> decltype(fn()) {
    return inTransaction(true, std::forward<F>(fn));
  }
  // The same for the many small writes of the answer path. SQLite (group commit): fn runs on
  // this store's writer thread, on a connection of its own, together with the calls that
  // arrived meanwhile: all in one transaction, each in a savepoint of its own, committed once.
  // Being the one connection that writes these, the writer keeps the pages they touch in its
  // cache (a connection drops its whole cache whenever another one has written). PostgreSQL,
  // given the `owner` whose rows alone fn writes (a user): fn runs on the caller's connection
  // under that owner's lock and a shared hold of the writers' lock, so that different owners'
  // writes run at once in every process while a whole-store writer still waits for them (and
  // they for it); without an owner, grouped as on SQLite. Returns when fn's work is committed;
  // throws what fn threw (its own work undone, the others' kept) or what the commit threw. Inside a
  // transaction it joins that one, on the caller's thread.
  void writeGrouped(const std::function<void()>& fn, const QString& owner = {});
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
    // `owner`: PostgreSQL, a write of that owner's rows only (see writeGrouped).
    Tx(Db& db, bool write, const QString* owner = nullptr);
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
  // Throws the DbError for a failed statement; logs a full disk and marks a connection the
  // server dropped, so that the next request opens a new one.
  [[noreturn]] void fail(const QSqlError& e, const std::string& what);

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
  void runWriter();

  std::mutex _groupMutex;
  std::condition_variable _groupWork;  // the writer waits here for jobs
  std::condition_variable _groupDone;  // callers wait here for theirs
  std::deque<GroupJob*> _groupQueue;
  bool _groupStop = false;
  std::thread _groupWriter;  // started on first use
};

inline QVariant qv(const std::string& s) { return QVariant(QString::fromStdString(s)); }
inline QVariant qvNull() { return QVariant(QMetaType(QMetaType::QString)); }
inline std::string str(const QVariant& v) { return v.toString().toStdString(); }

}  // namespace corvane::backend
