// The message queue shows one message at a time, in order; Nav resolves each push once.
#include <QSignalSpy>
#include <QtTest>

#include "features/common/nav.h"
#include "features/common/toast.h"

class TestToastNav : public QObject {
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

  void blankMessagesAreIgnored() {
    Toast* t = Toast::instance();
    Toast::show("   ");
    Toast::show(QString());
    QVERIFY(!t->showing());
    QCOMPARE(t->pending(), 0);
  }

  void pushResolvesOnceWithTheResult() {
    Nav* nav = Nav::instance();
    QSignalSpy pushes(nav, &Nav::pushRequested);
    int calls = 0;
    QVariant got;
    const int id = nav->push(QVariant("qrc:/Page.qml"), {{"topic", "t1"}},
                             Nav::ResultHandler([&](const QVariant& r) {
                               ++calls;
                               got = r;
                             }));
    QCOMPARE(pushes.size(), 1);
    QCOMPARE(pushes.at(0).at(0).toString(), QString("qrc:/Page.qml"));
    QCOMPARE(pushes.at(0).at(1).toMap().value("topic").toString(), QString("t1"));
    QCOMPARE(pushes.at(0).at(2).toInt(), id);
    const int openBefore = nav->openPages();

    nav->closed(id, QVariant(42));
    nav->closed(id, QVariant(43));  // a second report of the same page changes nothing
    QCOMPARE(calls, 1);
    QCOMPARE(got.toInt(), 42);
    QCOMPARE(nav->openPages(), openBefore - 1);
  }

  void eachPushGetsItsOwnResult() {
    Nav* nav = Nav::instance();
    QStringList results;
    const int a =
        nav->push(QVariant("a"), {},
                  Nav::ResultHandler([&](const QVariant& r) { results << "a:" + r.toString(); }));
    const int b =
        nav->push(QVariant("b"), {},
                  Nav::ResultHandler([&](const QVariant& r) { results << "b:" + r.toString(); }));
    QVERIFY(a != b);
    nav->closed(b, "saved");
    nav->closed(a, QVariant());
    QCOMPARE(results, QStringList({"b:saved", "a:"}));
  }

  void unknownCloseIsHarmless() {
    Nav::instance()->closed(987654, QVariant(1));
    QVERIFY(true);
  }
};

QTEST_GUILESS_MAIN(TestToastNav)
#include "tst_toast_nav.moc"
