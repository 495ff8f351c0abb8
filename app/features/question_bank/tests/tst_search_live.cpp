// The search page against the real local backend with the sample bank: what is typed reaches the
// store's text search as plain words, found questions are handed over as a set titled with the
// query, and queries full of search syntax or far too long end in hits or "No questions found."
// but never in an error.
#include <QTest>

#include "live_backend.h"
#include "search_controller.h"

class TestSearchLive : public QObject {
  Q_OBJECT

  std::unique_ptr<LiveBackend> live;

  struct Outcome {
    QStringList toasts;
    QList<Question> hits;
    QString title;
    int handed = 0;
  };

  Outcome run(const QString& typed) {
    Outcome out;
    SearchController c;
    c.setAppState(live->state.get());
    c.setMessenger([&](const QString& t) { out.toasts << t; });
    c.setPresetOpener([&](const QList<Question>& qs, const PracticeStart& s) {
      out.hits = qs;
      out.title = s.title;
      ++out.handed;
    });
    c.setQuery(typed);
    QCoro::waitFor(c.searchNow());
    [&] { QVERIFY(!c.busy()); }();
    return out;
  }

  static QString textOf(const Question& q) {
    return (q.stem + u' ' + q.question + u' ' + q.options.join(u' ')).toLower();
  }

 private slots:
  void initTestCase() {
    live = liveOnSampleBank(QStringLiteral("search@example.com"));
    QCoro::waitFor(live->state->openSession());
    QVERIFY(live->state->opened());
  }
  void cleanupTestCase() { live.reset(); }

  void wordsInAnyOrderAndStems() {
    const Outcome a = run(QStringLiteral("  perforated ulcer "));
    QCOMPARE(a.toasts, QStringList{});
    QCOMPARE(a.handed, 1);
    QVERIFY(!a.hits.isEmpty());
    QVERIFY(a.hits.size() <= 20);
    QCOMPARE(a.title, QStringLiteral("\u201Cperforated ulcer\u201D"));
    QCOMPARE(live->port->actions("search").last().value("query").toString(), "perforated ulcer");
    // The best hit speaks of a perforation in its lead-in or options, whatever the word's form.
    QVERIFY2(textOf(a.hits.first()).contains(u"perforat"), qPrintable(a.hits.first().stem));

    QStringList ids, reversed;
    for (const Question& q : a.hits) ids << q.id;
    for (const Question& q : run(QStringLiteral("ULCER Perforation")).hits) reversed << q.id;
    std::sort(ids.begin(), ids.end());
    std::sort(reversed.begin(), reversed.end());
    QCOMPARE(reversed, ids);
  }

  void tooShortAsksNothing() {
    const qsizetype before = live->port->actions("search").size();
    QCOMPARE(run(QStringLiteral("  ab ")).toasts, QStringList{"Type at least three letters."});
    QCOMPARE(live->port->actions("search").size(), before);
  }

  // Search syntax in a query is only words: each query ends in hits or in "No questions found."
  void syntaxIsPlainWords_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::addRow("nothing like it") << "zyxwvut qwertyq" << false;
    QTest::addRow("unbalanced quote") << "\"perforated" << true;
    QTest::addRow("star is no wildcard") << "hern*" << false;
    QTest::addRow("star alone") << "***" << false;
    QTest::addRow("NEAR") << "NEAR(perforated ulcer)" << false;
    QTest::addRow("minus") << "perforated -ulcer" << true;
    QTest::addRow("brackets") << "((perforated" << true;
    QTest::addRow("quotes and colon") << "'; DROP TABLE questions; --" << false;
    // Searched by its first 200 characters: the word beyond them does not count.
    QTest::addRow("longer than 200 characters")
        << QStringLiteral("perforated") + QString(250, u' ') + QStringLiteral("zyxwvut") << true;
  }
  void syntaxIsPlainWords() {
    QFETCH(QString, typed);
    QFETCH(bool, found);
    const Outcome o = run(typed);
    if (found) {
      QCOMPARE(o.toasts, QStringList{});
      QCOMPARE(o.handed, 1);
      QVERIFY(!o.hits.isEmpty());
    } else {
      QCOMPARE(o.toasts, QStringList{"No questions found."});
      QCOMPARE(o.handed, 0);
    }
  }

  void serviceRefusalIsShown() {
    live->port->failNext["search"] = QStringLiteral("rate_limited");
    const Outcome o = run(QStringLiteral("perforated"));
    QCOMPARE(o.toasts, QStringList{BankException(QStringLiteral("rate_limited")).message()});
    QCOMPARE(o.handed, 0);
  }
};

QTEST_MAIN(TestSearchLive)
#include "tst_search_live.moc"
