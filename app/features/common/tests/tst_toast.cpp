// The message queue shows one message at a time, in order.
#include <QSignalSpy>
#include <QtTest>

#include "features/common/toast.h"

class TestToast : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    Toast* t = Toast::instance();
    t->clear();
    t->setDuration(60);
    t->setGap(20);
  }

  void messagesQueueAndShowOneAtATime() {
    Toast* t = Toast::instance();
    Toast::show("First");
    Toast::show("Second");
    Toast::show("Third");
    QVERIFY(t->showing());
    QCOMPARE(t->message(), QString("First"));
    QCOMPARE(t->pending(), 2);

    // Record what is on screen each time it changes: never two at once, never out of order.
    QStringList seen{t->message()};
    const auto watch = connect(t, &Toast::changed, this, [&] {
      if (t->showing() && seen.last() != t->message()) seen.append(t->message());
    });
    const auto unwatch = qScopeGuard([&] { disconnect(watch); });
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 3, 2000);
    QCOMPARE(seen, QStringList({"First", "Second", "Third"}));
    QTRY_VERIFY_WITH_TIMEOUT(!t->showing(), 2000);
    QCOMPARE(t->pending(), 0);
  }

  void aBarLeavesBeforeTheNextArrives() {
    Toast* t = Toast::instance();
    t->setDuration(10000);
    t->setGap(200);
    Toast::show("One");
    Toast::show("Two");
    t->dismiss();
    QVERIFY(!t->showing());
    // During the pause a newly shown message waits its turn too.
    Toast::show("Three");
    QVERIFY(!t->showing());
    QTRY_VERIFY_WITH_TIMEOUT(t->showing(), 2000);
    QCOMPARE(t->message(), QString("Two"));
    QCOMPARE(t->pending(), 1);
  }

  // A message already waiting is not queued again; the one on screen may follow itself once.
  void aWaitingMessageIsNotQueuedTwice() {
    Toast* t = Toast::instance();
    t->setDuration(10000);
    for (int i = 0; i < 30; ++i) Toast::show("No connection");
    QCOMPARE(t->message(), QString("No connection"));
    QCOMPARE(t->pending(), 1);
    Toast::show("Other");
    Toast::show("No connection");
    QCOMPARE(t->pending(), 2);
  }

  void blankMessagesAreIgnored() {
    Toast* t = Toast::instance();
    Toast::show("   ");
    Toast::show(QString());
    QVERIFY(!t->showing());
    QCOMPARE(t->pending(), 0);
  }
};

QTEST_GUILESS_MAIN(TestToast)
#include "tst_toast.moc"
