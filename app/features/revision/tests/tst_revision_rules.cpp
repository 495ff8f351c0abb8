// The revision pages' figures and texts as tables: before analytics has loaded, the weekly
// meter, the due highlight, weak topics with and without statistics, the incorrect questions
// by topic, and singular and plural texts.
#include <QTest>

#include "revision_rules.h"

namespace {

// Builds an AreaStat with just the fields the rules read; accuracy may be nullopt to test the
// dash.
AreaStat stat(qint64 attempted, qint64 latestCorrect, qint64 attempts,
              std::optional<double> accuracy) {
  AreaStat s;
  s.attempted = attempted;
  s.latest_correct = latestCorrect;
  s.attempts = attempts;
  s.accuracy = accuracy;
  return s;
}

std::optional<Subcategory> findSub(const QString& id) {
  // Knows only s1 and s2, both under c1; any other id resolves to nothing, as for an unknown
  // subtopic.
  if (id == u"s1") return Subcategory{"s1", "c1", "Upper limb", {}};
  if (id == u"s2") return Subcategory{"s2", "c1", "Thorax", {}};
  return std::nullopt;
}

// Only done_7d and overdue feed the kept-up meter; the other counters stay at their defaults.
RevisionSummary summary(qint64 done7d, qint64 overdue) {
  RevisionSummary s;
  s.done_7d = done7d;
  s.overdue = overdue;
  return s;
}

}  // namespace

class TestRevisionRules : public QObject {
  Q_OBJECT

 private slots:
  void beforeAnalyticsHasLoaded() {
    // A disengaged optional models analytics that has not loaded yet.
    const std::optional<Analytics> none;
    const RevisionSummary s = revision::summaryOf(none);
    // Summing the counters checks that all of them are zero in one comparison.
    QCOMPARE(s.due_now + s.done_today + s.in_schedule + s.flagged + s.overdue, 0);
    QCOMPARE(revision::keptUpFraction(s), 0.0);
    QCOMPARE(revision::keptUpTrailing(s), "nothing due yet");
    QVERIFY(!revision::dueHighlighted(s));
    QCOMPARE(revision::dueSubtitle(s), "0 due now");
    QCOMPARE(revision::flaggedSubtitle(s), "0 flagged");
    QCOMPARE(revision::incorrectSubtitle(none),
             "0 with a wrong latest answer \u00B7 0 wrong more than once");
    QVERIFY(!revision::showWeakTopics(none));
    QVERIFY(revision::weakTopics(none, findSub).isEmpty());
    QCOMPARE(revision::incorrectIntro(none),
             "0 questions where your latest answer was wrong. Practising them again keeps your "
             "earlier answers in your history.");
    // Even a known topic yields no rows without analytics.
    QVERIFY(revision::incorrectTopics({{"c1", "Anatomy"}}, none).isEmpty());
  }

  void keptUpThisWeek_data() {
    QTest::addColumn<qint64>("done7d");
    QTest::addColumn<qint64>("overdue");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("trailing");
    QTest::addRow("nothing due") << qint64(0) << qint64(0) << 0.0 << "nothing due yet";
    QTest::addRow("three of four") << qint64(3) << qint64(1) << 0.75 << "75% \u00B7 1 overdue";
    // Overdue alone makes the denominator 5 and the numerator 0, so the text is "0%", not "nothing
    // due yet".
    QTest::addRow("all overdue") << qint64(0) << qint64(5) << 0.0 << "0% \u00B7 5 overdue";
    QTest::addRow("kept up") << qint64(8) << qint64(0) << 1.0 << "100% \u00B7 0 overdue";
    // 2/3 is compared as the same double, and its text rounds to 67%.
    QTest::addRow("two of three") << qint64(2) << qint64(1) << 2.0 / 3 << "67% \u00B7 1 overdue";
  }
  void keptUpThisWeek() {
    QFETCH(qint64, done7d);
    QFETCH(qint64, overdue);
    QFETCH(double, fraction);
    QFETCH(QString, trailing);
    QCOMPARE(revision::keptUpFraction(summary(done7d, overdue)), fraction);
    QCOMPARE(revision::keptUpTrailing(summary(done7d, overdue)), trailing);
  }

  void dueHighlight() {
    RevisionSummary s;
    QVERIFY(!revision::dueHighlighted(s));
    // One due question is the threshold for the highlight.
    s.due_now = 1;
    QVERIFY(revision::dueHighlighted(s));
    QCOMPARE(revision::dueSubtitle(s), "1 due now");
  }

  void focusSubtitles() {
    Analytics a;
    a.unique_incorrect = 1234;
    a.revision.repeatedly_wrong = 7;
    a.revision.flagged = 3;
    // Only the incorrect total is grouped ("1,234"); repeatedly_wrong goes in as a plain number.
    QCOMPARE(revision::incorrectSubtitle(a),
             "1,234 with a wrong latest answer \u00B7 7 wrong more than once");
    QCOMPARE(revision::flaggedSubtitle(a.revision), "3 flagged");
    QCOMPARE(revision::bookmarksSubtitle(0), "0 saved");
    QCOMPARE(revision::bookmarksSubtitle(1), "1 saved");
  }

  void weakTopics() {
    Analytics a;
    a.weak = {"s9", "s2", "s1"};  // s9 names no known subtopic
    a.subcategories.insert("s2", stat(20, 10, 24, 0.456));
    QVERIFY(revision::showWeakTopics(a));
    const QList<revision::WeakTopic> w = revision::weakTopics(a, findSub);
    QCOMPARE(w.size(), 2);
    // An accuracy of 0.456 shows rounded as 46%, and the answer count is attempts (24), not
    // attempted (20).
    QCOMPARE(w[0], (revision::WeakTopic{"s2", "Thorax", "46% right over 24 answers"}));
    // Without statistics: the dash and no answers.
    QCOMPARE(w[1], (revision::WeakTopic{"s1", "Upper limb", "\u2013 right over 0 answers"}));
    // With statistics but no accuracy.
    QCOMPARE(revision::weakSubtitle(stat(3, 1, 7, std::nullopt)), "\u2013 right over 7 answers");
    // Every id unknown: the section stays, with no entries.
    a.weak = {"s9"};
    // showWeakTopics looks only at whether the weak list is non-empty, not whether its ids
    // resolve.
    QVERIFY(revision::showWeakTopics(a));
    QVERIFY(revision::weakTopics(a, findSub).isEmpty());
    a.weak.clear();
    QVERIFY(!revision::showWeakTopics(a));
  }

  void incorrectByTopic() {
    const QList<Category> topics{
        {"c1", "Anatomy"}, {"c2", "Surgery"}, {"c3", "Physiology"}, {"c4", "Pathology"}};
    Analytics a;
    a.unique_incorrect = 9;
    a.categories.insert("c4", stat(10, 4, 12, 0.5));
    a.categories.insert("c2", stat(5, 5, 5, 1.0));  // none wrong: left out
    // Insertion order here is c4, c2, c1, but the result follows the topics list.
    a.categories.insert("c1", stat(3, 2, 3, 0.6));
    // c3 has no statistics: left out.
    const auto list = revision::incorrectTopics(topics, a);
    // c1 has 3 − 2 = 1 wrong and c4 has 10 − 4 = 6; c1 comes first because it comes first among
    // the topics.
    QCOMPARE(list, (QList<revision::IncorrectTopic>{{"c1", "Anatomy", 1}, {"c4", "Pathology", 6}}));
    QCOMPARE(revision::incorrectCount(6), "6 incorrect");
    // The intro count comes from unique_incorrect (9), not from the per-topic sums (7).
    QCOMPARE(revision::incorrectIntro(a).left(12), "9 questions ");
    // Wrong answers counted in total but in no topic: nothing to practise.
    a.categories.clear();
    QVERIFY(revision::incorrectTopics(topics, a).isEmpty());
  }

  void bookmarksHeading_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("heading");
    QTest::addRow("none") << 0 << "No bookmarks yet";
    QTest::addRow("one") << 1 << "1 bookmarked question";
    QTest::addRow("two") << 2 << "2 bookmarked questions";
    // 1200 prints without grouping, because the heading uses a plain arg.
    QTest::addRow("many") << 1200 << "1200 bookmarked questions";
  }
  void bookmarksHeading() {
    QFETCH(int, n);
    QFETCH(QString, heading);
    QCOMPARE(revision::bookmarksHeading(n), heading);
  }
};

QTEST_GUILESS_MAIN(TestRevisionRules)
#include "tst_revision_rules.moc"
