// The fixed rules of a practice set: the summary text, the empty-set texts, answer modes and
// the measured time.
#include <QTest>

#include "features/practice_session/practice_rules.h"

class TstPracticeRules : public QObject {
  Q_OBJECT
 private slots:
  void summary_data() {
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("text");
    QTest::addRow("all right") << 4 << 4 << 4 << "You answered 4 of 4 and got 4 right (100%).";
    QTest::addRow("one of three") << 3 << 3 << 1
                                  << "You answered 3 of 3 and got 1 right (33%).\n\n"
                                     "The 2 you got wrong come back in Revision tomorrow.";
    QTest::addRow("nothing answered") << 0 << 5 << 0 << "You answered 0 of 5 and got 0 right.";
    QTest::addRow("half rounds up") << 8 << 8 << 1
                                    << "You answered 8 of 8 and got 1 right (13%).\n\n"
                                       "The 7 you got wrong come back in Revision tomorrow.";
    QTest::addRow("two thirds") << 3 << 3 << 2
                                << "You answered 3 of 3 and got 2 right (67%).\n\n"
                                   "The 1 you got wrong come back in Revision tomorrow.";
    QTest::addRow("none right") << 2 << 2 << 0
                                << "You answered 2 of 2 and got 0 right (0%).\n\n"
                                   "The 2 you got wrong come back in Revision tomorrow.";
  }
  void summary() {
    QFETCH(int, answered);
    QFETCH(int, total);
    QFETCH(int, right);
    QFETCH(QString, text);
    QCOMPARE(practice::summaryText(answered, total, right), text);
  }

  void emptyAndMode_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("review");
    const QString revise =
        "Nothing to revise right now. Questions you get wrong come back here on a schedule.";
    QTest::addRow("review") << "review" << revise << true;
    QTest::addRow("revision") << "revision" << revise << true;
    QTest::addRow("bookmarked")
        << "bookmarked"
        << "No bookmarks here yet. Tap the bookmark on any question to save it." << false;
    QTest::addRow("flagged")
        << "flagged"
        << "No flagged questions. Tap the flag on a question to add it to your revision." << false;
    QTest::addRow("wrong") << "wrong"
                           << "No wrong answers in this selection." << false;
    QTest::addRow("unseen") << "unseen"
                            << "You have seen every question in this selection." << false;
    QTest::addRow("all") << "all"
                         << "No questions match these filters." << false;
    QTest::addRow("unknown") << "something"
                             << "No questions match these filters." << false;
    QTest::addRow("case matters") << "Review"
                                  << "No questions match these filters." << false;
  }
  void emptyAndMode() {
    QFETCH(QString, filter);
    QFETCH(QString, text);
    QFETCH(bool, review);
    QCOMPARE(practice::emptyText(filter), text);
    QCOMPARE(practice::isReview(filter), review);
  }

  void measured_data() {
    QTest::addColumn<qint64>("shownUs");
    QTest::addColumn<qint64>("nowUs");
    QTest::addColumn<qint64>("ms");
    QTest::addRow("same instant") << qint64(5'000'000) << qint64(5'000'000) << qint64(0);
    QTest::addRow("within the millisecond") << qint64(0) << qint64(999) << qint64(0);
    QTest::addRow("truncated") << qint64(0) << qint64(42'999) << qint64(42);
    QTest::addRow("exactly an hour") << qint64(0) << qint64(3'600'000'000) << qint64(3'600'000);
    QTest::addRow("over an hour") << qint64(0) << qint64(3'600'000'000LL * 5) << qint64(3'600'000);
    QTest::addRow("negative gives 0") << qint64(10'000) << qint64(0) << qint64(0);
  }
  void measured() {
    QFETCH(qint64, shownUs);
    QFETCH(qint64, nowUs);
    QFETCH(qint64, ms);
    QCOMPARE(practice::measuredMs(shownUs, nowUs), ms);
  }
};

QTEST_GUILESS_MAIN(TstPracticeRules)
#include "tst_practice_rules.moc"
