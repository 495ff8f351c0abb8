// The store layer on its own: statements kept prepared for reading, and the group commit on the
// writer thread. Runs on SQLite, and on PostgreSQL when the test run gives one.
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/db.h"
#include "test_server.h"

using namespace corvane::backend;
using corvane::backend::testing::postgresForTests;
using corvane::backend::testing::PostgresSchema;

namespace {

// A store of its own for each test: a file in a temporary folder, or a fresh schema.
struct Store {
  QTemporaryDir dir;
  std::unique_ptr<PostgresSchema> schema;
  std::unique_ptr<Db> db;
  // PostgreSQL: the name this store's connections give the server, so a test can find them.
  std::string appName = "tst_db_" + std::to_string(::getpid());

  Store() {
    if (auto base = postgresForTests()) {
      schema = std::make_unique<PostgresSchema>(*base);
      db = std::make_unique<Db>(DbTarget{{}, schema->url() + "&application_name=" + appName});
    } else {
      db = std::make_unique<Db>(std::filesystem::path(dir.path().toStdString()) / "t.db");
    }
    db->exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL)");
  }
  ~Store() { db.reset(); }  // before the schema is dropped

  std::set<int> keys() {
    std::set<int> out;
    QSqlQuery q = db->exec("SELECT k FROM t");
    while (q.next()) out.insert(q.value(0).toInt());
    return out;
  }
};

const char* kByKey = "SELECT v FROM t WHERE k >= ? ORDER BY k";

}  // namespace

class TestBackendDb : public QObject {
  Q_OBJECT
 private slots:
  void nestedReadersOfOneStatement() {
    Store s;
    for (int k = 1; k <= 4; ++k) s.db->exec("INSERT INTO t (k, v) VALUES (?, ?)", {k, k * 10});
    // The inner reader of the same text must not disturb the outer one's rows.
    QStringList outer, inner;
    auto r = s.db->query(kByKey, {2});
    while (r.next()) {
      outer << r.value(0).toString();
      auto again = s.db->query(kByKey, {4});
      while (again.next()) inner << again.value(0).toString();
    }
    QCOMPARE(outer, QStringList({"20", "30", "40"}));
    QCOMPARE(inner, QStringList({"40", "40", "40"}));
    // And the kept statement is reused afterwards with new values.
    auto last = s.db->query(kByKey, {3});
    QVERIFY(last.next());
    QCOMPARE(last.value(0).toString(), QStringLiteral("30"));
  }

  void aDroppedReaderHoldsNoSnapshot() {
    Store s;
    for (int k = 1; k <= 3; ++k) s.db->exec("INSERT INTO t (k, v) VALUES (?, 'old')", {k});
    {
      auto r = s.db->query(kByKey, {1});
      QVERIFY(r.next());  // read one row of three, then drop it
    }
    // Another connection writes; this one must see it (a statement left half-read would keep
    // this connection on its old snapshot).
    std::thread([&] { s.db->exec("UPDATE t SET v = 'new' WHERE k = 3"); }).join();
    auto r = s.db->query("SELECT v FROM t WHERE k = ?", {3});
    QVERIFY(r.next());
    QCOMPARE(r.value(0).toString(), QStringLiteral("new"));
    r.finish();
    // The writer can take the write lock on this connection too.
    s.db->write([&] { s.db->exec("UPDATE t SET v = 'mine' WHERE k = ?", {1}); });
    QCOMPARE(s.db->query("SELECT v FROM t WHERE k = ?", {1}).next(), true);
  }

  void aFailingQueryThrowsAndTheNextOneWorks() {
    Store s;
    QVERIFY_THROWS_EXCEPTION(DbError, s.db->query("SELECT v FROM missing WHERE k = ?", {1}));
    s.db->exec("INSERT INTO t (k, v) VALUES (1, 'one')");
    auto r = s.db->query(kByKey, {1});
    QVERIFY(r.next());
    QCOMPARE(r.value(0).toString(), QStringLiteral("one"));
  }

  void groupedWritesFromManyThreads() {
    Store s;
    constexpr int kThreads = 8, kEach = 40;
    std::atomic<int> thrown{0}, wrongError{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          const int k = t * kEach + i;
          try {
            s.db->writeGrouped([&] {
              s.db->exec("INSERT INTO t (k, v) VALUES (?, 'x')", {k});
              // Every fifth fails after writing: its row must go, the others' stay.
              if (k % 5 == 0) throw std::runtime_error("no " + std::to_string(k));
            });
          } catch (const std::runtime_error& e) {
            if (std::string(e.what()) == "no " + std::to_string(k))
              ++thrown;
            else
              ++wrongError;
          }
        }
      });
    }
    for (auto& t : threads) t.join();
    QCOMPARE(wrongError.load(), 0);
    QCOMPARE(thrown.load(), kThreads * kEach / 5);
    std::set<int> expected;
    for (int k = 0; k < kThreads * kEach; ++k)
      if (k % 5 != 0) expected.insert(k);
    QCOMPARE(s.keys(), expected);
  }

  void aGroupedWriteInsideATransactionJoinsIt() {
    Store s;
    // Undone with the outer transaction: it ran on this thread, inside it, not on the writer.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.db->write([&] {
      s.db->writeGrouped([&] { s.db->exec("INSERT INTO t (k, v) VALUES (1, 'x')"); });
      throw std::runtime_error("outer fails");
    }));
    QCOMPARE(s.keys(), std::set<int>{});
    s.db->write(
        [&] { s.db->writeGrouped([&] { s.db->exec("INSERT INTO t (k, v) VALUES (2, 'x')"); }); });
    QCOMPARE(s.keys(), std::set<int>{2});
  }

  void aUniqueClashInOneGroupedWriteIsItsOwn() {
    Store s;
    s.db->exec("INSERT INTO t (k, v) VALUES (1, 'x')");
    // A store error (not only a C++ one) leaves the others of the batch in place.
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 6; ++k) {
      threads.emplace_back([&, k] {
        try {
          s.db->writeGrouped([&] { s.db->exec("INSERT INTO t (k, v) VALUES (?, 'y')", {k}); });
        } catch (const DbError& e) {
          if (e.kind == DbError::Kind::Unique) ++clashes;
        }
      });
    }
    for (auto& t : threads) t.join();
    QCOMPARE(clashes.load(), 1);
    QCOMPARE(s.keys(), (std::set<int>{0, 1, 2, 3, 4, 5}));
  }

  // PostgreSQL: an owner's writes wait only for that owner's, and a whole-store write waits for
  // every owner's.
  void ownedWritesWaitOnlyForTheirOwner() {
    if (!postgresForTests()) QSKIP("PostgreSQL only: SQLite has one writer");
    Store s;
    const auto insert = [&](int k, const QString& owner) {
      s.db->writeGrouped([&] { s.db->exec("INSERT INTO t (k, v) VALUES (?, 'x')", {k}); }, owner);
    };
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::thread holder([&] {
      s.db->writeGrouped(
          [&] {
            s.db->exec("INSERT INTO t (k, v) VALUES (1, 'x')");
            entered.set_value();
            released.wait();
          },
          QStringLiteral("ann"));
    });
    entered.get_future().wait();

    std::atomic<bool> otherDone{false}, sameDone{false}, wholeDone{false};
    std::thread other([&] {
      insert(2, QStringLiteral("bob"));
      otherDone = true;
    });
    QTRY_VERIFY(otherDone.load());  // while ann's write is open
    std::thread same([&] {
      insert(3, QStringLiteral("ann"));
      sameDone = true;
    });
    std::thread whole([&] {
      s.db->write([&] { s.db->exec("INSERT INTO t (k, v) VALUES (4, 'x')"); });
      wholeDone = true;
    });
    QTest::qWait(300);
    QVERIFY(!sameDone.load());
    QVERIFY(!wholeDone.load());
    release.set_value();
    for (std::thread* t : {&holder, &other, &same, &whole}) t->join();
    QVERIFY(sameDone.load() && wholeDone.load());
    QCOMPARE(s.keys(), (std::set<int>{1, 2, 3, 4}));
  }

  void aConnectionTheServerDroppedIsOpenedAgain() {
    const auto base = postgresForTests();
    if (!base) QSKIP("PostgreSQL only: an SQLite file has no connection to lose");
    Store s;
    s.db->exec("INSERT INTO t (k, v) VALUES (1, 'x')");
    s.db->writeGrouped([&] { s.db->exec("INSERT INTO t (k, v) VALUES (2, 'x')"); });
    // The server ends this store's connections (this thread's and the writer's), as a restart
    // or a failover would.
    Db admin(DbTarget{{}, *base});
    const QString name = QString::fromStdString(s.appName);
    admin.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = ?",
               {name});
    QTRY_VERIFY(
        admin.query("SELECT 1 FROM pg_stat_activity WHERE application_name = ?", {name}).next() ==
        false);
    // The first use of each finds it gone and says "busy" (a client retries); the next works.
    const auto firstFailsThenWorks = [](const std::function<void()>& use) {
      try {
        use();
        return false;
      } catch (const DbError& e) {
        if (e.kind != DbError::Kind::Busy) return false;
      }
      use();
      return true;
    };
    QVERIFY(firstFailsThenWorks([&] { s.db->exec("INSERT INTO t (k, v) VALUES (3, 'x')"); }));
    QVERIFY(firstFailsThenWorks(
        [&] { s.db->writeGrouped([&] { s.db->exec("INSERT INTO t (k, v) VALUES (4, 'x')"); }); }));
    QCOMPARE(s.keys(), (std::set<int>{1, 2, 3, 4}));
  }
};

QTEST_GUILESS_MAIN(TestBackendDb)
#include "tst_backend_db.moc"
