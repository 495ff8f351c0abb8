// The auth-action wrapper: busy flag, message mapping, and silence for a page closed meanwhile.
#include <backend_client/backend_client.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <QtTest>
#include <stdexcept>

#include "features/common/toast.h"
#include "features/sign_in/auth_guard.h"
#include "features/sign_in/auth_rules.h"

using namespace std::chrono_literals;

namespace {

enum class Outcome { Ok, Auth, AuthNoCode, Connection, Data, Function, Other };

accounts::AuthAction actionWith(Outcome outcome, std::function<void()> midway = {}) {
  return [outcome, midway]() -> QCoro::Task<void> {
    co_await QCoro::sleepFor(5ms);
    if (midway) midway();
    switch (outcome) {
      case Outcome::Ok:
        co_return;
      case Outcome::Auth:
        throw backend::AuthError(400, "invalid_credentials", "Invalid login credentials");
      case Outcome::AuthNoCode:
        throw backend::AuthError(0, "", "Failed to send the request");
      case Outcome::Connection:
        throw backend::ConnectionError("Connection refused");
      case Outcome::Data:
        throw backend::DataError(500, "XX000", "boom");
      case Outcome::Function:
        throw backend::FunctionError(500, QJsonValue());
      case Outcome::Other:
        throw std::runtime_error("unexpected");
    }
  };
}

}  // namespace

class TstAuthGuard : public QObject {
  Q_OBJECT
 private slots:
  void init() { Toast::instance()->clear(); }

  void outcome_data() {
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("message");
    const QString fixed = accounts::texts::kConnection;
    QTest::addRow("completed") << Outcome::Ok << true << "";
    QTest::addRow("auth error shows its own text")
        << Outcome::Auth << false << "Invalid login credentials";
    QTest::addRow("auth error without code")
        << Outcome::AuthNoCode << false << "Failed to send the request";
    QTest::addRow("no reply at all") << Outcome::Connection << false << fixed;
    QTest::addRow("data error") << Outcome::Data << false << fixed;
    QTest::addRow("function error") << Outcome::Function << false << fixed;
    QTest::addRow("anything else") << Outcome::Other << false << fixed;
  }
  void outcome() {
    QFETCH(Outcome, outcome);
    QFETCH(bool, result);
    QFETCH(QString, message);
    QObject page;
    QList<bool> busy;
    bool busyDuringAction = false;
    const bool r = QCoro::waitFor(accounts::guard(
        &page, [&](bool b) { busy.append(b); },
        actionWith(outcome, [&] { busyDuringAction = busy == QList<bool>{true}; })));
    QCOMPARE(r, result);
    QVERIFY(busyDuringAction);
    QCOMPARE(busy, (QList<bool>{true, false}));
    QCOMPARE(Toast::instance()->message(), message);
    QCOMPARE(Toast::instance()->pending(), 0);
  }

  // A page closed while its request runs gets no message and no state change, whatever the end.
  void closedPage_data() {
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("result");
    QTest::addRow("completed") << Outcome::Ok << true;
    QTest::addRow("auth error") << Outcome::Auth << false;
    QTest::addRow("connection") << Outcome::Connection << false;
  }
  void closedPage() {
    QFETCH(Outcome, outcome);
    QFETCH(bool, result);
    auto* page = new QObject;
    QList<bool> busy;
    const bool r = QCoro::waitFor(accounts::guard(
        page, [&](bool b) { busy.append(b); }, actionWith(outcome, [&] { delete page; })));
    QCOMPARE(r, result);
    QCOMPARE(busy, QList<bool>{true});
    QVERIFY(!Toast::instance()->showing());
    QCOMPARE(Toast::instance()->pending(), 0);
  }
};

QTEST_GUILESS_MAIN(TstAuthGuard)
#include "tst_auth_guard.moc"
