// The typed confirmation that arms account deletion, and a deletion's end on a page that has
// been closed meanwhile.
#include <QtTest>

#include "data/app_state.h"
#include "features/common/toast.h"
#include "features/settings/settings_controller.h"
#include "scripted_port.h"

class TstDeletionRule : public QObject {
  Q_OBJECT
 private slots:
  void confirms_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("armed");
    QTest::addRow("exact") << "DELETE" << true;
    QTest::addRow("spaces around") << "  DELETE " << true;
    QTest::addRow("tab and newline around") << "\tDELETE\n" << true;
    QTest::addRow("lower case") << "delete" << false;
    QTest::addRow("mixed case") << "Delete" << false;
    QTest::addRow("extra letter") << "DELETED" << false;
    QTest::addRow("extra character inside") << "DEL ETE" << false;
    QTest::addRow("trailing dot") << "DELETE." << false;
    QTest::addRow("empty") << "" << false;
  }
  void confirms() {
    QFETCH(QString, typed);
    QFETCH(bool, armed);
    QCOMPARE(AccountDeletionController::confirms(typed), armed);
    AccountDeletionController page;
    page.setConfirmation(typed);
    QCOMPARE(page.armed(), armed);
    QCOMPARE(page.deleteText(), QString("Delete my account"));
  }

  // The deletion fails after the page has left the stack (the router closed it; it is still
  // sliding out): no message over the page shown now, and the page is left as it was.
  void aFailureAfterThePageClosed_data() {
    QTest::addColumn<bool>("closed");
    QTest::addRow("page open") << false;
    QTest::addRow("page closed meanwhile") << true;
  }
  void aFailureAfterThePageClosed() {
    QFETCH(bool, closed);
    ScriptedPort& port = appStatePort();
    port.signOuts = 0;
    port.delayMs = 30;
    port.handler = [](const PortCall& c) -> QJsonValue {
      if (c.kind == QLatin1String("invoke") && c.name == QLatin1String("delete-account"))
        throw backend::ConnectionError(QStringLiteral("down"));
      return QJsonValue();
    };
    QStringList shown;
    const auto watch = connect(Toast::instance(), &Toast::changed, this, [&] {
      if (Toast::instance()->showing()) shown << Toast::instance()->message();
    });
    AccountDeletionController page;
    page.setConfirmation(QStringLiteral("DELETE"));
    page.deleteAccount();
    QVERIFY(page.deleting());
    if (closed) page.close();
    QTest::qWait(150);
    disconnect(watch);
    Toast::instance()->clear();
    QCOMPARE(shown.isEmpty(), closed);
    if (!closed)
      QCOMPARE(shown.constFirst(), QString("The account could not be deleted. Please try again."));
    QCOMPARE(page.deleting(), closed);
    QCOMPARE(port.signOuts, 0);
  }
};

QTEST_GUILESS_MAIN(TstDeletionRule)
#include "tst_deletion_rule.moc"
