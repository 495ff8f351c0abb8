// Links for the auth pages: what counts as one, and the queue the app reads them from.
#include <QSignalSpy>
#include <QTest>

#include "deep_link.h"

using deep_link::AuthLink;

// The tests use parseAuthLink directly and the shared DeepLinks instance. No engine is involved.
class TestDeepLink : public QObject {
  Q_OBJECT

 private slots:
  void authLinks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("email");
    QTest::addRow("recovery") << "corvane://recovery?email=ann%40example.org"
                              << int(AuthLink::Recovery) << "ann@example.org";
    // The at sign may also arrive unencoded.
    QTest::addRow("sign-up") << "corvane://signup?email=bo@example.co.uk" << int(AuthLink::Signup)
                             << "bo@example.co.uk";
    // Without "//" the page comes from the path, and its trailing slash is ignored.
    QTest::addRow("path form, trailing slash")
        << "corvane:recovery/?email=c%40d.io" << int(AuthLink::Recovery) << "c@d.io";
    QTest::addRow("scheme and page in capitals")
        << "CORVANE://Recovery?email=e%40f.org" << int(AuthLink::Recovery) << "e@f.org";
    QTest::addRow("address trimmed")
        << "corvane://recovery?email=%20g%40h.org%20" << int(AuthLink::Recovery) << "g@h.org";
    QTest::addRow("other scheme") << "https://recovery?email=a%40b.org" << int(AuthLink::None)
                                  << "";
    QTest::addRow("other page") << "corvane://settings?email=a%40b.org" << int(AuthLink::None)
                                << "";
    QTest::addRow("no address") << "corvane://recovery" << int(AuthLink::None) << "";
    QTest::addRow("not an address")
        << "corvane://recovery?email=nobody" << int(AuthLink::None) << "";
    // A dot is required after the at sign.
    QTest::addRow("no dot after the at sign")
        << "corvane://recovery?email=a%40localhost" << int(AuthLink::None) << "";
    QTest::addRow("two at signs") << "corvane://recovery?email=a%40b%40c.org" << int(AuthLink::None)
                                  << "";
    // %0A decodes to a line break, which the character check rejects.
    QTest::addRow("line break in the address")
        << "corvane://recovery?email=a%40b.org%0Ax" << int(AuthLink::None) << "";
    QTest::addRow("address too long")
        << "corvane://recovery?email=" + QString(250, u'a') + "%40b.org" << int(AuthLink::None)
        << "";
  }
  void authLinks() {
    QFETCH(QString, link);
    QFETCH(int, kind);
    QFETCH(QString, email);
    // Parsed with QUrl's default mode, not the strict mode that deliver uses for text.
    const AuthLink parsed = deep_link::parseAuthLink(QUrl(link));
    QCOMPARE(int(parsed.kind), kind);
    QCOMPARE(parsed.email, email);
  }

  void queueKeepsOurLinksInOrder() {
    auto* links = deep_link::DeepLinks::instance();
    // The instance is process-wide, so anything left queued is taken first.
    links->take();
    QSignalSpy received(links, &deep_link::DeepLinks::received);
    QVERIFY(links->deliver(QStringLiteral("corvane://recovery?email=a%40b.org")));
    QVERIFY(!links->deliver(QStringLiteral("https://example.org/")));
    QVERIFY(!links->deliver(QStringLiteral("not a link at all")));
    // 3000 extra characters pass the 2048 limit, so the text is refused before it is parsed.
    QVERIFY(!links->deliver(QStringLiteral("corvane://signup?email=") + QString(3000, u'x')));
    // The URL overload queues without any length check.
    QVERIFY(links->deliver(QUrl(QStringLiteral("corvane://signup?email=c%40d.org"))));
    // received is emitted only for the two links that were accepted.
    QCOMPARE(received.count(), 2);
    QVERIFY(links->hasPending());
    const QList<QUrl> taken = links->take();
    QCOMPARE(taken.size(), 2);
    QCOMPARE(taken[0].host(), QStringLiteral("recovery"));
    QCOMPARE(taken[1].host(), QStringLiteral("signup"));
    QVERIFY(!links->hasPending());
    // Taking from an empty queue gives an empty list.
    QVERIFY(links->take().isEmpty());
  }
};

// No GUI application object is needed: nothing here uses windows.
QTEST_GUILESS_MAIN(TestDeepLink)
#include "tst_deep_link.moc"
