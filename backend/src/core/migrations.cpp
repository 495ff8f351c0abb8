#include "core/migrations.h"

#include <QDateTime>
#include <set>
#include <stdexcept>

#include "core/db.h"
#include "core/log.h"

namespace corvane::backend {

namespace {

void applyMigrationsLocked(Db& db, const std::vector<Migration>& steps) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      " version INTEGER PRIMARY KEY,"
      " name TEXT NOT NULL,"
      " applied_at TEXT NOT NULL)");
  std::set<int> applied;
  {
    QSqlQuery q = db.exec("SELECT version FROM schema_migrations");
    while (q.next()) applied.insert(q.value(0).toInt());
  }
  std::set<int> known;
  for (const auto& s : steps) known.insert(s.version);
  for (int v : applied)
    if (!known.count(v))
      throw std::runtime_error(
          "the database has schema version " + std::to_string(v) +
          ", which this server does not know; it was written by a newer server");

  for (const auto& step : steps) {
    if (applied.count(step.version)) continue;
    const bool ran = db.write([&] {
      // Another server process may have applied it since we looked.
      if (db.exec("SELECT 1 FROM schema_migrations WHERE version = ?", {step.version}).next())
        return false;
      for (const auto& sql : step.statements) db.exec(db.ddl(sql));
      if (step.code) step.code(db);
      db.exec("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)",
              {step.version, QString::fromStdString(step.name),
               QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
      return true;
    });
    if (ran) log::info("schema: applied " + std::to_string(step.version) + " " + step.name);
  }
}

}  // namespace

void applyMigrations(Db& db, const std::vector<Migration>& steps) {
  // Several processes may start at once: one applies the steps, the others wait for it and find
  // them done.
  db.exclusive([&] { applyMigrationsLocked(db, steps); });
}

}  // namespace corvane::backend
