// Nothing acknowledged is lost: many users answer at once, the server is killed with SIGKILL in
// the middle, restarted on the same store, and every answer that was acknowledged with 200 is in
// its user's history exactly once (answers still in flight may or may not be there, never
// twice). Runs on SQLite and, in the _pg run, on PostgreSQL. The data folder cases: a full disk
// refuses answers with a clear error and records nothing half-way, and a read-only data folder
// is refused at start with a clear message (both need a small tmpfs of their own: skipped where
// the test may not mount one).
#include <sched.h>
#include <sys/mount.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/crypto.h"
#include "core/db.h"
#include "qbank/seal.h"
#include "server_process.h"
#include "test_server.h"

using namespace corvane::backend;
using corvane::backend::testing::ProcessReply;
using corvane::backend::testing::ProcessStore;
using corvane::backend::testing::ServerProcess;
using nlohmann::json;

namespace {

const std::string kKey = "sb_publishable_durability_test_key";

// The servers of a test on one store; the full-disk cases stay on SQLite (a folder to fill).
ProcessStore newStore(bool postgres = true) {
  return ProcessStore(kKey, 16, postgres ? testing::postgresForTests() : std::nullopt);
}

struct Answerer {
  std::string email, token, key;
  std::vector<std::string> questions;  // served, answered in this order
  std::vector<std::pair<std::string, int>> acked;
  std::size_t sent = 0;
};

json sealedCall(const ServerProcess& p, const Answerer& u, const json& body, int* status) {
  const ProcessReply r = p.call("POST", "/functions/v1/qbank", kKey, body, u.token);
  *status = r.status;
  if (r.status != 200) return json();
  auto opened = qbank::openReply(u.key, r.json);
  return opened ? *opened : json();
}

void setUp(const ServerProcess& p, Answerer& u, int setSize = 50) {
  ProcessReply r = p.call("POST", "/auth/v1/signup", kKey,
                          json{{"email", u.email}, {"password", "correct horse"}});
  if (r.status != 200) throw std::runtime_error("sign-up: " + r.body);
  u.token = r.json["access_token"];
  r = p.call("POST", "/functions/v1/qbank", kKey, json{{"action", "session"}}, u.token);
  if (r.status != 200) throw std::runtime_error("session: " + r.body);
  u.key = *crypto::fromBase64(r.json["key"].get<std::string>());
  int status = 0;
  const json set =
      sealedCall(p, u, {{"action", "practice"}, {"filter", "all"}, {"limit", setSize}}, &status);
  if (status != 200) throw std::runtime_error("practice set refused");
  for (const auto& q : set["questions"]) u.questions.push_back(q["id"]);
}

// The answers recorded for a user, straight from the answer history.
std::map<std::pair<std::string, int>, int> recorded(Db& db, const std::string& email) {
  std::map<std::pair<std::string, int>, int> out;
  QSqlQuery q = db.exec(
      "SELECT a.question_id, a.chosen FROM qb_answers a JOIN users u ON u.id = a.user_id"
      " WHERE u.email = ?",
      {qv(email)});
  while (q.next()) ++out[{str(q.value(0)), q.value(1).toInt()}];
  return out;
}

std::unique_ptr<Db> openStore(const ProcessStore& s) { return std::make_unique<Db>(s.target()); }

// A tmpfs of `kib` KiB at `dir`, seen by this process and the servers it starts. False where
// mounting is not allowed.
bool mountSmallDisk(const QString& dir, int kib) {
  static bool ownNamespace = false;
  if (!ownNamespace) {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    ownNamespace = true;
  }
  const std::string opts = "size=" + std::to_string(kib) + "k,mode=0700";
  return ::mount("tmpfs", dir.toLocal8Bit().constData(), "tmpfs", 0, opts.c_str()) == 0;
}

}  // namespace

class TestBackendDurability : public QObject {
  Q_OBJECT

 private slots:
  void killedMidLoadLosesNothingAcknowledged() {
    const ProcessStore store = newStore();
    auto server = store.start();
    std::vector<Answerer> users(8);
    for (std::size_t i = 0; i < users.size(); ++i) {
      users[i].email = "user" + std::to_string(i) + "@example.com";
      setUp(*server, users[i]);
    }
    // Each user answers each served question once at most; the kill comes when about a third
    // of all answers have been acknowledged.
    std::atomic<int> acked{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (auto& u : users)
      threads.emplace_back([&, up = &u] {
        for (std::size_t i = 0; i < up->questions.size() && !stop; ++i) {
          const int chosen = int(i % 5);
          ++up->sent;
          int status = 0;
          const json reply = sealedCall(*server, *up,
                                        {{"action", "answer"},
                                         {"question", up->questions[i]},
                                         {"chosen", chosen},
                                         {"ms", 1500},
                                         {"mode", "practice"}},
                                        &status);
          if (status == 200 && reply.is_object()) {
            up->acked.emplace_back(up->questions[i], chosen);
            ++acked;
          } else if (status == 0) {
            return;  // the server is gone
          }
        }
      });
    const int total = int(users.size() * users[0].questions.size());
    QElapsedTimer t;
    t.start();
    while (acked < total / 3 && t.elapsed() < 120000) QThread::msleep(2);
    server->kill();
    stop = true;
    for (auto& th : threads) th.join();
    QVERIFY2(acked > 0, "no answer was acknowledged before the kill");
    QVERIFY2(acked < total, "the kill came after every answer");

    server = store.start();
    auto db = openStore(store);
    int recordedTotal = 0;
    for (const auto& u : users) {
      const auto have = recorded(*db, u.email);
      for (const auto& a : u.acked) {
        const auto it = have.find(a);
        QVERIFY2(it != have.end(),
                 ("acknowledged answer lost: " + u.email + " " + a.first).c_str());
      }
      int n = 0;
      for (const auto& [answer, count] : have) {
        QVERIFY2(count == 1, ("answer recorded twice: " + u.email + " " + answer.first).c_str());
        n += count;
      }
      QVERIFY(n >= int(u.acked.size()));
      QVERIFY(n <= int(u.sent));
      recordedTotal += n;
      // The restarted server counts the same.
      const ProcessReply signIn =
          server->call("POST", "/auth/v1/token?grant_type=password", kKey,
                       json{{"email", u.email}, {"password", "correct horse"}});
      QCOMPARE(signIn.status, 200);
      const ProcessReply an = server->call("POST", "/rest/v1/rpc/my_analytics", kKey,
                                           json::object(), signIn.json["access_token"]);
      QCOMPARE(an.status, 200);
      QCOMPARE(an.json["totals"]["attempts"].get<int>(), n);
    }
    qInfo("%d answers acknowledged before the kill, %d recorded", int(acked), recordedTotal);
  }

  void fullDiskRefusesCleanly() {
    if (testing::postgresForTests()) QSKIP("the data folder's disk matters to SQLite only");
    const ProcessStore store = newStore(false);
    if (!mountSmallDisk(store.data(), 16 * 1024)) QSKIP("cannot mount a small tmpfs here");
    auto server = store.start();
    Answerer u;
    u.email = "full@example.com";
    setUp(*server, u, 100);
    auto answer = [&](std::size_t i) {
      int status = 0;
      sealedCall(*server, u,
                 {{"action", "answer"},
                  {"question", u.questions[i % u.questions.size()]},
                  {"chosen", int(i / u.questions.size()) % 5},
                  {"mode", "practice"}},
                 &status);
      return status;
    };
    QCOMPARE(answer(0), 200);
    int acked = 1;

    // Fill the disk to the last byte; the database's files then grow until a write fails.
    const QString filler = store.data() + QStringLiteral("/filler");
    {
      QFile f(filler);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
      const QByteArray block(64 * 1024, 'x');
      while (f.write(block) == block.size()) {
      }
      const QByteArray byte(1, 'x');
      while (f.write(byte) == 1) {
      }
    }
    int refused = 0;
    std::size_t i = 1;
    for (; i < 450 && refused < 5; ++i) {
      const int status = answer(i);
      QVERIFY2(status == 200 || status == 500 || status == 503, std::to_string(status).c_str());
      (status == 200 ? acked : refused) += 1;
    }
    QVERIFY2(refused > 0, "a full disk should refuse answers");
    QVERIFY2(server->waitOutput(QStringLiteral("the disk is full")), qPrintable(server->output()));

    // With room again, answers are taken, and the history holds exactly the acknowledged ones.
    QVERIFY(QFile::remove(filler));
    QCOMPARE(answer(i), 200);
    ++acked;
    auto db = openStore(store);
    int n = 0;
    for (const auto& [a, count] : recorded(*db, u.email)) n += count;
    QCOMPARE(n, acked);
    const ProcessReply an =
        server->call("POST", "/rest/v1/rpc/my_analytics", kKey, json::object(), u.token);
    QCOMPARE(an.status, 200);
    QCOMPARE(an.json["totals"]["attempts"].get<int>(), acked);
    server.reset();
    db.reset();
    ::umount2(store.data().toLocal8Bit().constData(), MNT_DETACH);
  }

  void readOnlyDataFolderIsRefusedAtStart() {
    const ProcessStore store = newStore(false);
    if (!mountSmallDisk(store.data(), 4096)) QSKIP("cannot mount a small tmpfs here");
    store.start().reset();  // a data folder with a database in it
    QVERIFY(::mount(nullptr, store.data().toLocal8Bit().constData(), nullptr,
                    MS_REMOUNT | MS_RDONLY, nullptr) == 0);
    ServerProcess p(store.args());
    QVERIFY(!p.waitListening());
    QVERIFY(p.waitExit() != 0);
    QVERIFY2(p.output().contains(QStringLiteral("read-only")), qPrintable(p.output()));
    ::umount2(store.data().toLocal8Bit().constData(), MNT_DETACH);
  }
};

QTEST_GUILESS_MAIN(TestBackendDurability)
#include "tst_backend_durability.moc"
