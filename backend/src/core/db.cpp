#include "core/db.h"

#include <QSqlDriver>
#include <QSqlError>
#include <atomic>
#include <map>

#include "core/log.h"

namespace corvane::backend {

namespace {

std::atomic<std::uint64_t> g_nextId{1};

struct ThreadConnection {
  QString name;
  int depth = 0;  // open transactions on this connection (nesting joins the outer one)
};

// One connection per (thread, Db). Closed and removed when the thread ends.
struct ThreadConnections {
  std::map<std::uint64_t, ThreadConnection> byDb;
  ~ThreadConnections() {
    for (auto& [id, c] : byDb) {
      {
        QSqlDatabase db = QSqlDatabase::database(c.name, false);
        db.close();
      }
      QSqlDatabase::removeDatabase(c.name);
    }
  }
};

thread_local ThreadConnections t_connections;

DbError::Kind classify(const QSqlError& e) {
  const QString native = e.nativeErrorCode();
  const QString text = e.databaseText();
  // SQLite primary codes: 5 busy, 6 locked, 19 constraint (the driver reports the primary code).
  if (native == QLatin1String("5") || native == QLatin1String("6") ||
      text.contains(QLatin1String("locked")))
    return DbError::Kind::Busy;
  if (text.contains(QLatin1String("UNIQUE constraint")) || native == QLatin1String("23505") ||
      text.contains(QLatin1String("PRIMARY KEY")))
    return DbError::Kind::Unique;
  if (text.contains(QLatin1String("FOREIGN KEY")) || native == QLatin1String("23503"))
    return DbError::Kind::ForeignKey;
  if (text.contains(QLatin1String("NOT NULL")) || native == QLatin1String("23502"))
    return DbError::Kind::NotNull;
  if (text.contains(QLatin1String("CHECK constraint")) || native == QLatin1String("23514"))
    return DbError::Kind::Check;
  return DbError::Kind::Other;
}

}  // namespace

Db::Db(std::filesystem::path file) : _file(std::move(file)), _id(g_nextId++) {
  // Open once here so that a bad path fails at start, not on the first request.
  connection();
}

Db::~Db() {
  auto it = t_connections.byDb.find(_id);
  if (it != t_connections.byDb.end()) {
    const QString name = it->second.name;
    t_connections.byDb.erase(it);
    {
      QSqlDatabase db = QSqlDatabase::database(name, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }
}

QSqlDatabase Db::connection() {
  auto it = t_connections.byDb.find(_id);
  if (it != t_connections.byDb.end()) return QSqlDatabase::database(it->second.name, false);

  static std::atomic<std::uint64_t> counter{0};
  const QString name = QStringLiteral("corvane-%1-%2").arg(_id).arg(counter++);
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  db.setDatabaseName(QString::fromStdString(_file.string()));
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
  if (!db.open()) {
    const std::string why = db.lastError().text().toStdString();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    throw DbError(DbError::Kind::Other, "cannot open database " + _file.string() + ": " + why);
  }
  t_connections.byDb[_id] = ThreadConnection{name, 0};
  QSqlQuery q(db);
  for (const char* pragma :
       {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
    if (!q.exec(QString::fromLatin1(pragma)))
      throw DbError(DbError::Kind::Other,
                    std::string(pragma) + " failed: " + q.lastError().text().toStdString());
  }
  return db;
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& args) {
  QSqlQuery q(connection());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) {
    const QSqlError e = q.lastError();
    throw DbError(classify(e),
                  "prepare failed: " + e.text().toStdString() + " in: " + sql.toStdString());
  }
  for (const QVariant& a : args) q.addBindValue(a);
  if (!q.exec()) {
    const QSqlError e = q.lastError();
    throw DbError(classify(e), e.text().toStdString());
  }
  return q;
}

Db::Tx::Tx(Db& db, bool write) : _db(db) {
  db.connection();
  auto& c = t_connections.byDb.at(db._id);
  if (c.depth++ > 0) return;
  _outer = true;
  try {
    db.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
  } catch (...) {
    --c.depth;
    throw;
  }
}

void Db::Tx::commit() {
  if (_done) return;
  _done = true;
  auto& c = t_connections.byDb.at(_db._id);
  --c.depth;
  if (!_outer) return;
  try {
    _db.exec("COMMIT");
  } catch (...) {
    try {
      _db.exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
}

Db::Tx::~Tx() {
  if (_done) return;
  auto it = t_connections.byDb.find(_db._id);
  if (it != t_connections.byDb.end()) --it->second.depth;
  if (!_outer) {
    // An inner failure must undo the whole outer transaction: the exception keeps travelling.
    return;
  }
  try {
    _db.exec("ROLLBACK");
  } catch (const std::exception& e) {
    log::error(std::string("rollback failed: ") + e.what());
  }
}

}  // namespace corvane::backend
