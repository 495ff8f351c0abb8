#include "core/db.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

#include "core/log.h"

namespace corvane::backend {

namespace {

std::atomic<std::uint64_t> g_nextId{1};

struct ThreadConnection {
  QString name;
  // Prepared writes kept for reuse (a write leaves no cursor open, so reuse is safe; reads are
  // prepared afresh so that no half-read cursor outlives its caller).
  std::map<QString, QSqlQuery> prepared;
  // Prepared reads, each handed to one reader at a time through Db::Rows.
  struct CachedRead {
    QSqlQuery query;
    bool busy = false;
  };
  std::map<std::string, CachedRead, std::less<>> reads;
  int depth = 0;        // open transactions on this connection (nesting joins the outer one)
  bool locked = false;  // PostgreSQL: the open transaction holds the writers' lock
  bool lost = false;    // the server dropped the connection: opened afresh when next idle
};

// One connection per (thread, Db). Closed and removed when the thread ends.
struct ThreadConnections {
  std::map<std::uint64_t, ThreadConnection> byDb;
  ~ThreadConnections() {
    for (auto& [id, c] : byDb) {
      c.prepared.clear();
      c.reads.clear();
      {
        QSqlDatabase db = QSqlDatabase::database(c.name, false);
        db.close();
      }
      QSqlDatabase::removeDatabase(c.name);
    }
  }
};

thread_local ThreadConnections t_connections;

bool diskFull(const QSqlError& e) {
  // SQLite 13 SQLITE_FULL; PostgreSQL 53100 disk_full.
  const QString native = e.nativeErrorCode();
  return native == QLatin1String("13") || native == QLatin1String("53100") ||
         e.databaseText().contains(QLatin1String("disk is full"));
}

// PostgreSQL: the server ended the connection (restarted, failed over, or ended the session):
// SQLSTATE class 08 or 57P01–57P03, or libpq's own words when no SQLSTATE came.
bool connectionLost(const QSqlError& e) {
  const QString native = e.nativeErrorCode();
  if (native.startsWith(QLatin1String("08")) || native == QLatin1String("57P01") ||
      native == QLatin1String("57P02") || native == QLatin1String("57P03"))
    return true;
  const QString text = e.databaseText() + QLatin1Char(' ') + e.driverText();
  return text.contains(QLatin1String("server closed the connection")) ||
         text.contains(QLatin1String("no connection to the server")) ||
         text.contains(QLatin1String("terminating connection"));
}

DbError::Kind classify(const QSqlError& e) {
  const QString native = e.nativeErrorCode();
  const QString text = e.databaseText();
  // A full disk refuses the write like a busy database: nothing is recorded, the client may
  // retry later, and the log says why.
  if (diskFull(e)) return DbError::Kind::Busy;
  // So is a lost connection: the next request gets a new one.
  if (connectionLost(e)) return DbError::Kind::Busy;
  // SQLite primary codes: 5 busy, 6 locked, 19 constraint (the driver reports the primary code).
  // PostgreSQL SQLSTATEs: 40001 serialization failure, 40P01 deadlock, 55P03 lock not available,
  // 57014 statement timeout (a lock wait that ran out).
  if (native == QLatin1String("5") || native == QLatin1String("6") ||
      text.contains(QLatin1String("locked")) || native == QLatin1String("40001") ||
      native == QLatin1String("40P01") || native == QLatin1String("55P03") ||
      native == QLatin1String("57014"))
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

bool isCachedWrite(const QString& sql) {
  return (sql.startsWith(QLatin1String("INSERT ")) || sql.startsWith(QLatin1String("UPDATE ")) ||
          sql.startsWith(QLatin1String("DELETE "))) &&
         !sql.contains(QLatin1String("RETURNING"));
}

// A value for a libpq connection string: quoted, with quotes and backslashes escaped.
QString conninfoValue(const QString& v) {
  QString out = v;
  out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  out.replace(QLatin1Char('\''), QLatin1String("\\'"));
  return QLatin1Char('\'') + out + QLatin1Char('\'');
}

struct PgParams {
  QString host, user, password, database, options;
  int port = -1;
};

PgParams parsePostgresUrl(const std::string& text) {
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() ||
      (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres")))
    throw DbError(DbError::Kind::Other,
                  "the database URL must look like postgresql://user:password@host:port/db");
  PgParams p;
  p.host = url.host(QUrl::FullyDecoded);
  p.port = url.port(-1);
  p.user = url.userName(QUrl::FullyDecoded);
  p.password = url.password(QUrl::FullyDecoded);
  p.database = url.path(QUrl::FullyDecoded).mid(1);
  // Everything else (sslmode, options, connect_timeout, host=/socket/dir …) goes to libpq as is.
  QStringList opts;
  for (const auto& [k, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
    static const QRegularExpression key(QStringLiteral("^[a-z_]+$"));
    if (!key.match(k).hasMatch() || v.contains(QLatin1Char(';')))
      throw DbError(DbError::Kind::Other,
                    "the database URL has an unusable option: " + k.toStdString());
    if (k == QLatin1String("host"))
      p.host = v;
    else
      opts << k + QLatin1Char('=') + conninfoValue(v);
  }
  p.options = opts.join(QLatin1Char(';'));
  return p;
}

}  // namespace

Db::Db(DbTarget target) : _target(std::move(target)), _id(g_nextId++) {
  // SQLite, before its first connection: each connection here stays on the thread that opened it,
  // so SQLite's lock around every connection is not needed, nor its allocation statistics (kept
  // under one lock for the whole process, which every thread's every allocation would take). When
  // SQLite was already in use (another Qt SQL user opened it first) it keeps its defaults.
  static std::once_flag configured;
  std::call_once(configured, [] {
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  });
  _postgres = !_target.url.empty();
  if (_postgres) parsePostgresUrl(_target.url);  // a malformed URL fails here, with its reason
  // Open once here so that a bad path or an unreachable server fails at start, not on the first
  // request.
  connection();
}

std::string Db::describe() const {
  if (!_postgres) return _target.file.string();
  QUrl url(QString::fromStdString(_target.url));
  url.setPassword(QString());
  url.setQuery(QString());
  return url.toString().toStdString();
}

QString Db::ddl(const std::string& sql) const {
  QString s = QString::fromStdString(sql);
  if (!_postgres) return s;
  s.replace(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
            QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
  static const QRegularExpression real(QStringLiteral("\\bREAL\\b"));
  s.replace(real, QStringLiteral("DOUBLE PRECISION"));
  s.replace(
      QStringLiteral("(strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))"),
      QStringLiteral("(to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'))"));
  return s;
}

// One lock per schema, so that several deployments can share a database: (1, schema) guards
// schema changes, (2, schema) serialises writers; an owner's writes hold (2, schema) shared and
// (3, schema and owner) alone (Db::writeGrouped).
static const char* kSchemaLock = "hashtext('corvane:' || current_schema())";
static const char* kOwnerLock = "hashtext('corvane:' || current_schema() || ':' || ?)";

void Db::lockExclusive() {
  if (_postgres)
    exec(QStringLiteral("SELECT pg_advisory_lock(1, %1)").arg(QLatin1String(kSchemaLock)));
}

void Db::unlockExclusive() {
  if (_postgres)
    exec(QStringLiteral("SELECT pg_advisory_unlock(1, %1)").arg(QLatin1String(kSchemaLock)));
}

Db::~Db() {
  {
    std::lock_guard<std::mutex> lock(_groupMutex);
    _groupStop = true;
    _groupWork.notify_all();
  }
  if (_groupWriter.joinable()) _groupWriter.join();
  auto it = t_connections.byDb.find(_id);
  if (it != t_connections.byDb.end()) {
    const QString name = it->second.name;
    it->second.prepared.clear();
    it->second.reads.clear();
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
  if (it != t_connections.byDb.end()) {
    ThreadConnection& c = it->second;
    // A connection the server dropped is replaced once nothing of this thread uses it (no open
    // transaction, no reader half-way through its rows).
    const bool reading =
        std::any_of(c.reads.begin(), c.reads.end(), [](const auto& r) { return r.second.busy; });
    if (!c.lost || c.depth > 0 || reading) return QSqlDatabase::database(c.name, false);
    const QString name = c.name;
    c.prepared.clear();
    c.reads.clear();
    t_connections.byDb.erase(it);
    {
      QSqlDatabase db = QSqlDatabase::database(name, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }

  static std::atomic<std::uint64_t> counter{0};
  const QString name = QStringLiteral("corvane-%1-%2").arg(_id).arg(counter++);
  QSqlDatabase db;
  if (_postgres) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
      throw DbError(DbError::Kind::Other,
                    "PostgreSQL needs Qt's QPSQL driver (Debian package libqt6sql6-psql)");
    const PgParams p = parsePostgresUrl(_target.url);
    db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!p.host.isEmpty()) db.setHostName(p.host);
    if (p.port > 0) db.setPort(p.port);
    if (!p.user.isEmpty()) db.setUserName(p.user);
    if (!p.password.isEmpty()) db.setPassword(p.password);
    if (!p.database.isEmpty()) db.setDatabaseName(p.database);
    db.setConnectOptions(p.options);
  } else {
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QString::fromStdString(_target.file.string()));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
  }
  if (!db.open()) {
    const std::string why = db.lastError().text().toStdString();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    throw DbError(DbError::Kind::Other, "cannot open database " + describe() + ": " + why);
  }
  t_connections.byDb[_id].name = name;
  QSqlQuery q(db);
  // PostgreSQL: writers queue on a lock for at most 10 s, as SQLite's busy timeout; times are
  // never converted by the server.
  const std::vector<const char*> setup =
      _postgres ? std::vector<const char*>{"SET lock_timeout = '10s'", "SET TIME ZONE 'UTC'",
                                           "SET client_min_messages = warning"}
                : std::vector<const char*>{"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                                           "PRAGMA foreign_keys=ON"};
  for (const char* statement : setup) {
    // Switching a new SQLite file to WAL takes it whole for a moment, and SQLite reports the
    // clash at once rather than through the busy timeout: processes that start together on a
    // new data folder wait their turn here, as long as that timeout.
    QElapsedTimer waited;
    waited.start();
    while (!q.exec(QString::fromLatin1(statement))) {
      const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
      const bool busy = !_postgres && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
      if (!busy || waited.elapsed() > 10000)
        throw DbError(DbError::Kind::Other,
                      std::string(statement) + " failed: " + q.lastError().text().toStdString());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return db;
}

void Db::fail(const QSqlError& e, const std::string& what) {
  if (diskFull(e)) log::error("the disk is full: " + describe() + ": " + e.text().toStdString());
  if (_postgres && connectionLost(e)) {
    auto it = t_connections.byDb.find(_id);
    if (it != t_connections.byDb.end() && !it->second.lost) {
      it->second.lost = true;
      log::warn("lost the connection to " + describe() + "; a new one opens for the next request");
    }
  }
  throw DbError(classify(e), what);
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& args) {
  QSqlQuery q(connection());
  // PostgreSQL streams forward-only results row by row, and a second query on the connection
  // would drop the rest of the first: there the whole result is fetched at once.
  q.setForwardOnly(!_postgres);
  if (args.isEmpty()) {
    // Without values, one plain statement (PostgreSQL cannot prepare BEGIN, SET and the like).
    if (!q.exec(sql))
      fail(q.lastError(), q.lastError().text().toStdString() + " in: " + sql.toStdString());
    return q;
  }
  if (isCachedWrite(sql)) {
    auto& prepared = t_connections.byDb.at(_id).prepared;
    auto it = prepared.find(sql);
    if (it == prepared.end()) {
      if (!q.prepare(sql))
        fail(q.lastError(),
             "prepare failed: " + q.lastError().text().toStdString() + " in: " + sql.toStdString());
      it = prepared.emplace(sql, std::move(q)).first;
    }
    QSqlQuery& p = it->second;
    for (int i = 0; i < args.size(); ++i) p.bindValue(i, args[i]);
    if (!p.exec()) fail(p.lastError(), p.lastError().text().toStdString());
    // The copy shares the executed statement (QSqlQuery is a handle): the caller reads the
    // result while the cache keeps the prepared form.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return p;
    QT_WARNING_POP
  }
  if (!q.prepare(sql))
    fail(q.lastError(),
         "prepare failed: " + q.lastError().text().toStdString() + " in: " + sql.toStdString());
  for (const QVariant& a : args) q.addBindValue(a);
  if (!q.exec()) fail(q.lastError(), q.lastError().text().toStdString());
  return q;
}

Db::Rows::Rows(QSqlQuery own) : _own(std::move(own)) { _q = &_own; }

Db::Rows::Rows(Rows&& other) noexcept
    : _own(std::move(other._own)), _q(other._q), _busy(other._busy) {
  if (other._q == &other._own) _q = &_own;
  other._q = nullptr;
  other._busy = nullptr;
}

void Db::Rows::finish() {
  if (!_q) return;
  _q->finish();
  if (_busy) *_busy = false;
  _q = nullptr;
  _busy = nullptr;
}

Db::Rows Db::query(const char* sql, const QVariantList& args) {
  const QSqlDatabase db = connection();
  auto& reads = t_connections.byDb.at(_id).reads;
  auto it = reads.find(std::string_view(sql));
  if (it != reads.end() && it->second.busy) return Rows(exec(sql, args));
  if (it == reads.end()) {
    QSqlQuery q(db);
    q.setForwardOnly(!_postgres);
    if (!q.prepare(QString::fromUtf8(sql)))
      fail(q.lastError(), "prepare failed: " + q.lastError().text().toStdString() + " in: " + sql);
    it = reads.emplace(sql, ThreadConnection::CachedRead{std::move(q), false}).first;
  }
  QSqlQuery& q = it->second.query;
  for (int i = 0; i < args.size(); ++i) q.bindValue(i, args[i]);
  if (!q.exec()) {
    const QSqlError e = q.lastError();
    // Prepared afresh next time (the schema may have changed under it).
    reads.erase(it);
    fail(e, e.text().toStdString() + " in: " + sql);
  }
  it->second.busy = true;
  return Rows(&q, &it->second.busy);
}

Db::Tx::Tx(Db& db, bool write, const QString* owner) : _db(db) {
  db.connection();
  auto& c = t_connections.byDb.at(db._id);
  if (c.depth++ > 0) {
    // A write inside a read: take the writers' lock before the first write.
    if (write && db._postgres && !c.locked) {
      db.exec(
          QStringLiteral("SELECT pg_advisory_xact_lock(2, %1)").arg(QLatin1String(kSchemaLock)));
      c.locked = true;
    }
    return;
  }
  _outer = true;
  const bool owned = write && owner && db._postgres;
  // One owner's writes wait only for that owner's (in the store's lock), not for this process's
  // other writers.
  if (write && !owned) _writer = std::unique_lock<std::mutex>(db._writerMutex);
  try {
    if (!db._postgres) {
      db.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    } else if (owned) {
      db.exec("BEGIN");
      db.exec(QStringLiteral("SELECT pg_advisory_xact_lock_shared(2, %1)")
                  .arg(QLatin1String(kSchemaLock)));
      db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(3, %1)").arg(QLatin1String(kOwnerLock)),
              {*owner});
      c.locked = true;
    } else if (write) {
      // Writers queue on one lock per schema, as on SQLite's single writer: each statement
      // then sees every earlier commit, so read-modify-write steps stay correct across
      // processes.
      db.exec("BEGIN");
      db.exec(
          QStringLiteral("SELECT pg_advisory_xact_lock(2, %1)").arg(QLatin1String(kSchemaLock)));
      c.locked = true;
    } else {
      db.exec("BEGIN ISOLATION LEVEL REPEATABLE READ");
    }
  } catch (...) {
    if (db._postgres) {
      try {
        db.exec("ROLLBACK");
      } catch (...) {
      }
    }
    c.locked = false;
    --c.depth;
    if (_writer.owns_lock()) _writer.unlock();
    throw;
  }
}

void Db::Tx::commit() {
  if (_done) return;
  _done = true;
  auto& c = t_connections.byDb.at(_db._id);
  --c.depth;
  if (!_outer) return;
  c.locked = false;
  try {
    _db.exec("COMMIT");
  } catch (...) {
    try {
      _db.exec("ROLLBACK");
    } catch (...) {
    }
    if (_writer.owns_lock()) _writer.unlock();
    throw;
  }
  if (_writer.owns_lock()) _writer.unlock();
}

Db::Tx::~Tx() {
  if (_done) return;
  auto it = t_connections.byDb.find(_db._id);
  if (it != t_connections.byDb.end()) {
    --it->second.depth;
    if (_outer) it->second.locked = false;
  }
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

void Db::writeGrouped(const std::function<void()>& fn, const QString& owner) {
  connection();
  if (t_connections.byDb.at(_id).depth > 0) {
    write(fn);
    return;
  }
  if (_postgres && !owner.isEmpty()) {
    Tx tx(*this, true, &owner);
    fn();
    tx.commit();
    return;
  }
  GroupJob job{&fn, nullptr, false};
  {
    std::unique_lock<std::mutex> lock(_groupMutex);
    if (!_groupWriter.joinable()) _groupWriter = std::thread([this] { runWriter(); });
    _groupQueue.push_back(&job);
    _groupWork.notify_one();
    _groupDone.wait(lock, [&] { return job.done; });
  }
  if (job.error) std::rethrow_exception(job.error);
}

void Db::runWriter() {
  constexpr std::size_t kMaxBatch = 256;
  // The pages the answer path writes stay in this connection's cache between batches: room for
  // them beyond SQLite's default 2 MB (filled only as pages are used).
  if (!_postgres) {
    try {
      exec("PRAGMA cache_size=-32768");
    } catch (const std::exception& e) {
      log::warn(std::string("cache size not set: ") + e.what());
    }
  }
  std::unique_lock<std::mutex> lock(_groupMutex);
  for (;;) {
    _groupWork.wait(lock, [&] { return _groupStop || !_groupQueue.empty(); });
    if (_groupQueue.empty()) break;  // stopping, nothing left
    std::vector<GroupJob*> batch;
    while (!_groupQueue.empty() && batch.size() < kMaxBatch) {
      batch.push_back(_groupQueue.front());
      _groupQueue.pop_front();
    }
    lock.unlock();
    runGroup(batch);
    lock.lock();
    for (GroupJob* j : batch) j->done = true;
    _groupDone.notify_all();
  }
  // This thread's connection closes as the thread ends (ThreadConnections).
}

void Db::runGroup(const std::vector<GroupJob*>& batch) {
  try {
    write([&] {
      if (batch.size() == 1) {
        (*batch.front()->fn)();
        return;
      }
      for (GroupJob* j : batch) {
        exec("SAVEPOINT grouped");
        try {
          (*j->fn)();
          exec("RELEASE grouped");
        } catch (...) {
          j->error = std::current_exception();
          // When the store has already dropped the whole transaction (SQLite does on a full
          // disk), the savepoint is gone too: the batch ends here and nothing of it is kept.
          exec("ROLLBACK TO grouped");
          exec("RELEASE grouped");
        }
      }
    });
  } catch (...) {
    for (GroupJob* j : batch)
      if (!j->error) j->error = std::current_exception();
  }
}

}  // namespace corvane::backend
