// The performance pages' computations: the mode table, the activity charts (labels, captions,
// names, empty days, weeks across a year), mock scores, the revision card, the overview's
// texts, the order of the topics and the practice set of a subtopic.
#include <QtTest>

#include "features/analytics/analytics_rules.h"

// Registers std::optional<AreaStat> with the meta-type system, so areaText_data can use it as a
// column and areaText can QFETCH it, including the empty optional for a topic with no entry.
Q_DECLARE_METATYPE(std::optional<AreaStat>)

namespace {

// Builds one period dated at the start of day d in local time; correct defaults to 0.
DayStat period(const QDate& d, qint64 answered, qint64 correct = 0) {
  DayStat s;
  s.date = d.startOfDay();
  s.answered = answered;
  s.correct = correct;
  return s;
}

// 30 days ending on 12 March 2026, answers on the given indexes only.
QList<DayStat> days(const QHash<int, qint64>& answered, int count = 30) {
  QList<DayStat> out;
  // Index i lands on last.addDays(i - (count - 1)), so the last index is 12 March and, with 30
  // periods, index 1 is 12 February; correct is answered / 2 in integer division, so 34 answered
  // gives 17 right.
  const QDate last(2026, 3, 12);
  for (int i = 0; i < count; ++i)
    out << period(last.addDays(i - (count - 1)), answered.value(i), answered.value(i) / 2);
  return out;
}

MockSummary mock(qint64 score, qint64 total) {
  MockSummary m;
  m.score = score;
  m.total = total;
  return m;
}

// By default 4 of 10 questions are attempted and there is no average time; the areaText and
// orderTopics rows rely on these defaults.
AreaStat area(const QString& id, std::optional<double> accuracy, qint64 attempted = 4,
              qint64 available = 10, std::optional<qint64> avg = std::nullopt) {
  AreaStat a;
  a.id = id;
  a.accuracy = accuracy;
  a.attempted = attempted;
  a.available = available;
  a.avg_response_ms = avg;
  return a;
}

QStringList ids(const QList<Category>& cats) {
  QStringList out;
  for (const Category& c : cats) out << c.id;
  return out;
}

}  // namespace

class TestAnalyticsRules : public QObject {
  Q_OBJECT

 private slots:
  // The practice row shows the formatting: 1234 gets a thousands separator, 0.675 rounds to 68%
  // and 42,400 ms shows as 42 s. The rows always come in the order practice, revision, mock.
  void modeRows() {
    ModeStat practice;
    practice.attempts = 1234;
    practice.unique = 800;
    practice.accuracy = 0.675;
    practice.avg_response_ms = 42'400;
    ModeStat mockMode;  // answers but no accuracy or time sent
    mockMode.attempts = 3;
    mockMode.unique = 3;
    const auto rows =
        analytics::modeRows({{"practice", practice}, {"mock", mockMode}, {"other", practice}});
    QCOMPARE(rows.size(), 3);  // always three, unknown modes ignored
    QCOMPARE(rows[0], (analytics::ModeRow{"practice", "Practice", "1,234", "800", "68%", "42 s"}));
    // Revision is absent from the reply: 0, 0 and dashes.
    QCOMPARE(rows[1], (analytics::ModeRow{"review", "Revision", "0", "0", "\u2013", "\u2013"}));
    QCOMPARE(rows[2], (analytics::ModeRow{"mock", "Mock exams", "3", "3", "\u2013", "\u2013"}));
    QCOMPARE(analytics::modeRows({}).size(), 3);
  }

  // Labels count back from the last index in steps of every, so 30 periods with every 7 label 29,
  // 22, 15, 8 and 1. Fewer periods than every leave only the last label, and no periods leave
  // none.
  void labelledBars_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("every");
    QTest::addColumn<QList<int>>("labelled");
    QTest::addRow("30 days every 7") << 30 << 7 << QList<int>{1, 8, 15, 22, 29};
    QTest::addRow("12 weeks every 3") << 12 << 3 << QList<int>{2, 5, 8, 11};
    QTest::addRow("one period") << 1 << 7 << QList<int>{0};
    QTest::addRow("fewer than every") << 5 << 7 << QList<int>{4};
    QTest::addRow("every 1 labels all") << 3 << 1 << QList<int>{0, 1, 2};
    QTest::addRow("no periods") << 0 << 7 << QList<int>{};
  }
  void labelledBars() {
    QFETCH(int, count);
    QFETCH(int, every);
    QFETCH(QList<int>, labelled);
    QList<int> got;
    for (int i = 0; i < count; ++i)
      if (analytics::isLabelled(i, count, every)) got << i;
    QCOMPARE(got, labelled);
  }

  // Index 29 is 12 March, with 34 answered and 17 right, and index 3 holds 1200. The caption
  // totals 1234 over two active days, while the 28 empty days stay zero bars in their own places.
  void activityChartDays() {
    const auto c = analytics::activityChart(days({{29, 34}, {3, 1200}}), 7, true);
    QCOMPARE(c.values.size(), 30);
    QCOMPARE(c.values[0], 0);  // empty days are bars of their own
    QCOMPARE(c.values[29], 34);
    QCOMPARE(c.overlay[29], 17);
    QCOMPARE(c.labels.keys(), (QList<int>{1, 8, 15, 22, 29}));
    // Labels put the day before the month, so 12 March reads 12/3.
    QCOMPARE(c.labels.value(29), "12/3");
    QCOMPARE(c.labels.value(1), "12/2");
    QCOMPARE(c.labels.value(22), "5/3");  // no leading zeros
    QCOMPARE(c.names[29], "12 March: 34 answered, 17 right");
    QCOMPARE(c.caption, "1,234 answered \u00B7 active on 2 days");
  }

  // The weeks step seven days from 3 November 2025, so index 5 is 8 December, index 8 is 29
  // December and index 11 is 19 January. Only index 8 has answers; the other weeks hold 30 right
  // with none answered and still do not count as active.
  void weeksAcrossAYear() {
    QList<DayStat> weeks;
    const QDate first(2025, 11, 3);  // a Monday; twelve weeks reach into 2026
    for (int i = 0; i < 12; ++i) weeks << period(first.addDays(7 * i), i == 8 ? 40 : 0, 30);
    const auto c = analytics::activityChart(weeks, 3, false);
    QCOMPARE(c.labels.keys(), (QList<int>{2, 5, 8, 11}));
    QCOMPARE(c.labels.value(5), "8/12");
    QCOMPARE(c.labels.value(8), "29/12");
    QCOMPARE(c.labels.value(11), "19/1");
    QCOMPARE(c.names[8], "Week of 29 December: 40 answered, 30 right");
    QCOMPARE(c.caption, "40 answered \u00B7 active on 1 week");
  }

  // The noun follows the count and the period kind: one takes the singular, and zero or more takes
  // the plural. byDay picks day or week even for an empty list.
  void activityCaption_data() {
    QTest::addColumn<QList<DayStat>>("periods");
    QTest::addColumn<bool>("byDay");
    QTest::addColumn<QString>("caption");
    QTest::addRow("no active day: plural with 0")
        << days({}) << true << "0 answered \u00B7 active on 0 days";
    QTest::addRow("one active day: singular")
        << days({{4, 5}}) << true << "5 answered \u00B7 active on 1 day";
    QTest::addRow("weeks plural") << days({{0, 1}, {1, 2}}, 12) << false
                                  << "3 answered \u00B7 active on 2 weeks";
    QTest::addRow("no periods at all")
        << QList<DayStat>{} << false << "0 answered \u00B7 active on 0 weeks";
  }
  void activityCaption() {
    QFETCH(QList<DayStat>, periods);
    QFETCH(bool, byDay);
    QFETCH(QString, caption);
    QCOMPARE(analytics::activityCaption(periods, byDay), caption);
  }

  // Rounding is half up. 1 of 8 is 12.5 and gives 13, 29 of 200 is 14.5 and gives 15, 2 of 3 is
  // 66.7 and gives 67, and a zero total gives 0 instead of dividing by zero.
  void mockPercent_data() {
    QTest::addColumn<qint64>("score");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("percent");
    QTest::addRow("plain") << qint64(76) << qint64(100) << qint64(76);
    QTest::addRow("half rounds up") << qint64(1) << qint64(8) << qint64(13);
    QTest::addRow("29 of 200 is 14.5") << qint64(29) << qint64(200) << qint64(15);
    QTest::addRow("below half") << qint64(2) << qint64(3) << qint64(67);
    QTest::addRow("zero total") << qint64(0) << qint64(0) << qint64(0);
    QTest::addRow("full") << qint64(50) << qint64(50) << qint64(100);
  }
  void mockPercent() {
    QFETCH(qint64, score);
    QFETCH(qint64, total);
    QFETCH(qint64, percent);
    QCOMPARE(analytics::mockPercent(score, total), percent);
  }

  void mockChart_data() {
    QTest::addColumn<QList<MockSummary>>("mocks");  // newest first
    QTest::addColumn<QList<qint64>>("values");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("caption");
    QTest::addRow("one paper") << QList<MockSummary>{mock(30, 40)} << QList<qint64>{75}
                               << QStringList{"Paper 1: 75%"}
                               << "Latest 75% \u00B7 best 75% \u00B7 1 paper";
    // The input is newest first: 50%, then 90%, then 1 of 8 rounded to 13%. The chart reverses it
    // so the oldest is Paper 1. Latest reads the first entry given, and best scans all three.
    QTest::addRow("oldest on the left, best over all")
        << QList<MockSummary>{mock(20, 40), mock(36, 40), mock(1, 8)} << QList<qint64>{13, 90, 50}
        << QStringList{"Paper 1: 13%", "Paper 2: 90%", "Paper 3: 50%"}
        << "Latest 50% \u00B7 best 90% \u00B7 3 papers";
    // The newest paper has no questions and shows 0%, so Latest is 0% while best comes from the
    // older 5 of 10.
    QTest::addRow("a paper with no questions counts as 0")
        << QList<MockSummary>{mock(0, 0), mock(5, 10)} << QList<qint64>{50, 0}
        << QStringList{"Paper 1: 50%", "Paper 2: 0%"}
        << "Latest 0% \u00B7 best 50% \u00B7 2 papers";
  }
  void mockChart() {
    QFETCH(QList<MockSummary>, mocks);
    QFETCH(QList<qint64>, values);
    QFETCH(QStringList, names);
    QFETCH(QString, caption);
    const auto c = analytics::mockChart(mocks);
    QCOMPARE(c.values, values);
    QCOMPARE(c.names, names);
    QCOMPARE(c.caption, caption);
    QCOMPARE(c.labels.size(), values.size());
    QCOMPARE(c.labels.value(0), "1");
  }

  // The chart keeps entries 0 to 11 (20% to 31%) and reverses them, so the twelve bars are
  // labelled 1 to 12.
  void mockChartKeepsTheTwelveNewest() {
    QList<MockSummary> mocks;  // newest first: 20 %, 21 %, … 39 %
    for (int i = 0; i < 20; ++i) mocks << mock(20 + i, 100);
    const auto c = analytics::mockChart(mocks);
    QCOMPARE(c.values.size(), 12);
    QCOMPARE(c.values.first(), 31);  // the twelfth newest, on the left
    QCOMPARE(c.values.last(), 20);   // the newest, on the right
    QCOMPARE(c.labels.value(11), "12");
    // The caption still counts and ranks every paper sent.
    QCOMPARE(c.caption, "Latest 20% \u00B7 best 39% \u00B7 20 papers");
  }

  // Every row fits share = done ÷ (done + overdue): 3 of 4 is 0.75, and 1 of 3 is 0.333, shown as
  // 33%. With nothing done or overdue the share is 0 and the text reads nothing due yet, unlike
  // all behind, which shows 0%.
  void revisionCard_data() {
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("overdue");
    QTest::addColumn<double>("share");
    QTest::addColumn<QString>("trailing");
    QTest::addRow("three of four") << qint64(3) << qint64(1) << 0.75 << "75%";
    QTest::addRow("nothing due") << qint64(0) << qint64(0) << 0.0 << "nothing due yet";
    QTest::addRow("all behind") << qint64(0) << qint64(5) << 0.0 << "0%";
    QTest::addRow("all kept") << qint64(7) << qint64(0) << 1.0 << "100%";
    QTest::addRow("a third, rounded") << qint64(1) << qint64(2) << 1.0 / 3 << "33%";
  }
  void revisionCard() {
    QFETCH(qint64, done);
    QFETCH(qint64, overdue);
    QFETCH(double, share);
    QFETCH(QString, trailing);
    RevisionSummary s;
    s.done_7d = done;
    s.overdue = overdue;
    QCOMPARE(analytics::revisionShare(s), share);
    QCOMPARE(analytics::revisionTrailing(s), trailing);
  }

  void revisionCaption() {
    RevisionSummary s;
    s.done_7d = 3;
    s.due_now = 2;
    s.overdue = 1;
    s.in_schedule = 40;
    QCOMPARE(analytics::revisionCaption(s),
             "3 revised in 7 days \u00B7 2 due now \u00B7 1 overdue \u00B7 40 in your schedule");
  }

  // 1234 of 2000 is 61.7%, rounded to 62%, and both counts get thousands separators. Streaks are
  // whole days with a d suffix.
  void overviewTexts() {
    Analytics a;
    a.unique_attempted = 1234;
    a.available = 2000;
    QCOMPARE(analytics::completionText(a), "1,234 of 2,000 \u00B7 62%");
    a.available = 0;  // an empty bank: completion 0, not a division by zero
    QCOMPARE(analytics::completionText(a), "1,234 of 0 \u00B7 0%");
    QCOMPARE(analytics::streakText(4), "4 d");
    QCOMPARE(analytics::longestStreakText(12), "longest 12 d");
  }

  // 65,000 ms shows as 1 min 5 s. Without an average time the time part is dropped, 0.125 rounds
  // up to 13%, and a missing accuracy puts a dash before right while the counts stay.
  void areaText_data() {
    QTest::addColumn<std::optional<AreaStat>>("stat");
    QTest::addColumn<QString>("text");
    QTest::addRow("no entry") << std::optional<AreaStat>() << "\u2013";
    QTest::addRow("with time") << std::optional(area("c", 0.5, 1200, 3400, 65'000))
                               << "1,200/3,400 \u00B7 50% right \u00B7 1 min 5 s";
    QTest::addRow("no time") << std::optional(area("c", 0.125)) << "4/10 \u00B7 13% right";
    QTest::addRow("no accuracy") << std::optional(area("c", std::nullopt, 0))
                                 << "0/10 \u00B7 \u2013 right";
  }
  void areaText() {
    QFETCH(std::optional<AreaStat>, stat);
    QFETCH(QString, text);
    QCOMPARE(analytics::areaText(stat), text);
  }

  // Weakest first sorts by rising accuracy: d at 0.0, then b and e at 0.4 in syllabus order, then
  // a at 0.9. c and f have nothing to rank, so they follow in syllabus order.
  void orderTopics_data() {
    QTest::addColumn<bool>("weakestFirst");
    QTest::addColumn<QStringList>("order");
    // Syllabus order a…f; b and e tie at 0.4; c has no entry, f an entry without accuracy.
    QTest::addRow("syllabus order") << false << QStringList{"a", "b", "c", "d", "e", "f"};
    QTest::addRow("weakest first, ties and blanks in syllabus order")
        << true << QStringList{"d", "b", "e", "a", "c", "f"};
  }
  void orderTopics() {
    QFETCH(bool, weakestFirst);
    QFETCH(QStringList, order);
    QList<Category> cats;
    for (const char* id : {"a", "b", "c", "d", "e", "f"})
      cats << Category{id, QString(id).toUpper()};
    const QHash<QString, AreaStat> stats{{"a", area("a", 0.9)},
                                         {"b", area("b", 0.4)},
                                         {"d", area("d", 0.0)},
                                         {"e", area("e", 0.4)},
                                         {"f", area("f", std::nullopt)}};
    QCOMPARE(ids(analytics::orderTopics(cats, stats, weakestFirst)), order);
  }

  // x is first in the syllabus but has no entry, so y goes before it even at the top accuracy.
  void orderTopicsPerfectScoreBeforeBlanks() {
    // A topic at 100 % still comes before one without figures (the blank key is 2).
    QList<Category> cats{{"x", "X"}, {"y", "Y"}};
    QCOMPARE(ids(analytics::orderTopics(cats, {{"y", area("y", 1.0)}}, true)),
             (QStringList{"y", "x"}));
  }

  // The start takes the subtopic's name as its title. Its filter selects only that subtopic's id,
  // with filter all, limit 20 and talmere false, and it leaves categories, subject and images
  // unset so nothing else narrows the set.
  void subtopicPractice() {
    Subcategory sub;
    sub.id = "sub-7";
    sub.category_id = "cat-1";
    sub.name = "Upper limb";
    const auto start = analytics::subtopicPractice(sub);
    QCOMPARE(start.title, "Upper limb");
    PracticeFilter expected;
    expected.subcategories = QStringList{"sub-7"};
    expected.filter = "all";
    expected.limit = 20;
    expected.talmere = false;
    QCOMPARE(start.filter, expected);
    QVERIFY(!start.filter.categories);
    QVERIFY(!start.filter.subject);
    QVERIFY(!start.filter.images);
  }
};

// The rules are plain computations, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestAnalyticsRules)
#include "tst_analytics_rules.moc"
