#pragma once
// Database access through Qt SQL. Each thread gets its own connection (Qt SQL connections must
// stay on the thread that opened them); SQLite runs in WAL mode with a busy timeout. SQL is kept
// portable to PostgreSQL: "?" placeholders, ON CONFLICT upserts, ISO texts for times, integers
// for Unix milliseconds.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace corvane::backend {

class DbError : public std::runtime_error {
 public:
  enum class Kind { Other, Busy, Unique, ForeignKey, Check, NotNull };
  DbError(Kind kind, const std::string& what) : std::runtime_error(what), kind(kind) {}
  Kind kind;
};

class Db {
 public:
  explicit Db(std::filesystem::path file);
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
  // Runs fn inside one read transaction (a consistent snapshot).
  template <class F>
  auto read(F&& fn) -> decltype(fn()) {
    return inTransaction(false, std::forward<F>(fn));
  }

  bool isSqlite() const { return true; }
  const std::filesystem::path& file() const { return _file; }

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

  std::filesystem::path _file;
  std::uint64_t _id;
};

inline QVariant qv(const std::string& s) { return QVariant(QString::fromStdString(s)); }
inline QVariant qvNull() { return QVariant(QMetaType(QMetaType::QString)); }
inline std::string str(const QVariant& v) { return v.toString().toStdString(); }

}  // namespace corvane::backend
