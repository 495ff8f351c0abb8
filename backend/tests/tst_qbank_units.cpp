// Units of the question-bank area that need no server: sealing, the spacing rule, the activity
// series and streaks, and the bank reader's checks.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/crypto.h"
#include "qbank/activity.h"
#include "qbank/bank.h"
#include "qbank/local_day.h"
#include "qbank/mocks.h"
#include "qbank/schedule.h"
#include "qbank/seal.h"

// nlohmann::json converts to too many types for QCOMPARE; compare the compact texts instead.
#define QCOMPARE_JSON(actual, expected)                           \
  QCOMPARE(QString::fromStdString(nlohmann::json(actual).dump()), \
           QString::fromStdString(nlohmann::json(expected).dump()))

using namespace corvane::backend;
using namespace corvane::backend::qbank;
using nlohmann::json;

namespace {

// Turns a hex string into raw bytes, two digits per byte; the loop stops when fewer than two
// characters remain, so an odd trailing digit is dropped.
std::string unhex(const char* h) {
  std::string out;
  for (const char* p = h; p[0] && p[1]; p += 2)
    out.push_back(char(std::stoi(std::string(p, 2), nullptr, 16)));
  return out;
}

// Marks a schedule row with no exam date; it lies far outside the small day offsets the rows use,
// so it cannot clash with a real exam day.
constexpr int kNoExam = -1000;

// Parses an ISO 8601 time such as "2026-06-01T10:00:00Z" and gives milliseconds since the epoch;
// the trailing Z makes it UTC.
std::int64_t utcMs(const char* iso) {
  return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

// Creates any missing parent folders first, so callers can write "questions/a.json" into an empty
// temporary folder.
void writeJson(const QString& path, const json& j) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::fromStdString(j.dump(2)));
}

// A question that passes every reader check against goodBank(): its subcategory "sub-a" exists and
// "Alpha" is one of its subjects, with five options, five notes and an answer index inside 0..4.
json goodQuestion(const std::string& id, int ref) {
  return {{"id", id},
          {"ref", ref},
          {"subcategory_id", "sub-a"},
          {"subject", "Alpha"},
          {"stem", "A 40-year-old man has pain."},
          {"question", "Which is the most likely cause?"},
          {"options", {"one", "two", "three", "four", "five"}},
          {"answer", 2},
          {"explanation", "Because."},
          {"option_notes", {"n1", "n2", "n3", "n4", "n5"}},
          {"learning_points", {"lp"}},
          {"references",
           {{{"citation", "Book, ch. 1."}}, {{"citation", "Paper."}, {"pmid", "123456"}}}},
          {"talmere", true},
          {"under_review", false},
          {"difficulty", 2},
          {"reviewed_at", "2026-10-14"}};
}

// The smallest bank.json the tests build on: one mock format, one category and one subcategory
// "sub-a" with the subjects "Alpha" and "Beta".
json goodBank() {
  return {
      {"name", "Test bank"},
      {"sample", true},
      {"notice", "Sample"},
      {"mock_formats",
       {{{"code", "mini"},
         {"name", "Mini"},
         {"description", "d"},
         {"questions", 2},
         {"minutes", 2}}}},
      {"categories",
       {{{"id", "cat-a"},
         {"name", "A"},
         {"sort", 1},
         {"subcategories",
          {{{"id", "sub-a"}, {"name", "Sub A"}, {"sort", 1}, {"subjects", {"Alpha", "Beta"}}}}}}}}};
}

}  // namespace

// Each private slot is a test; a slot with a "_data" twin runs once per row that the twin adds.
class TestQbankUnits : public QObject {
  Q_OBJECT

 private slots:
  // ---- sealing ------------------------------------------------------------------------
  void sealMatchesKnownVector() {
    // The published AES-256-GCM vector (zero key, zero nonce, one zero block): any client
    // implementing the standard opens what we seal.
    const std::string key(32, '\0'), nonce(12, '\0'), plain(16, '\0');
    // The result holds 32 bytes: the 16 encrypted bytes of the block, then the 16-byte tag.
    const Sealed s = seal(key, nonce, plain);
    QCOMPARE(crypto::hex(s.ct), std::string("cea7403d4d606b6e074ec5d3baf39d18"
                                            "d0d1c8a799996bf0265b98b5d48ab919"));
    // Opening the same 32 bytes under the same key and nonce must give back the 16-byte block
    // exactly.
    QCOMPARE(
        open(key, nonce, unhex("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"))
            .value(),
        plain);
  }

  // Checks the reply envelope: base64 members "iv" and "ct", and opening that works only with the
  // sealing key.
  void sealedReplyOpensOnlyWithItsKey() {
    const std::string key = crypto::randomBytes(32);
    // Non-ASCII text checks that the JSON survives the round trip through its UTF-8 bytes
    // unchanged.
    const json reply = {{"questions", json::array({{{"id", "q-1"}, {"stem", "Ünïcode – text"}}})}};
    const json env = sealReply(key, reply);
    QVERIFY(env["iv"].is_string() && env["ct"].is_string());
    // The nonce is 12 bytes, the size the cipher's standard nonce takes.
    QCOMPARE(crypto::fromBase64(env["iv"].get<std::string>())->size(), std::size_t(12));
    // "ct" carries the compact JSON text plus a 16-byte tag, so its size is the dump size plus 16;
    // the nonce is sent apart in "iv".
    QCOMPARE(crypto::fromBase64(env["ct"].get<std::string>())->size(), reply.dump().size() + 16);
    QCOMPARE_JSON(openReply(key, env).value(), reply);
    // A random other key fails the tag check, so openReply gives an empty result rather than
    // garbage JSON.
    QVERIFY(!openReply(crypto::randomBytes(32), env));
    // A fresh nonce per reply: the same reply never seals to the same bytes twice.
    const json again = sealReply(key, reply);
    // Two seals of the same reply under the same key differ in both nonce and ciphertext.
    QVERIFY(again["iv"] != env["iv"]);
    QVERIFY(again["ct"] != env["ct"]);
  }

  // Counts back from the end of the sealed bytes: 1 and 16 hit the last and first bytes of the
  // 16-byte tag, 17 the last byte of ciphertext proper.
  void tamperedSealFails_data() {
    QTest::addColumn<int>("byteFromEnd");
    QTest::addRow("last tag byte") << 1;
    QTest::addRow("first tag byte") << 16;
    QTest::addRow("last ciphertext byte") << 17;
  }
  // Flipping a single bit anywhere in ciphertext or tag must make opening fail.
  void tamperedSealFails() {
    QFETCH(int, byteFromEnd);
    const std::string key = crypto::randomBytes(32);
    Sealed s = seal(key, std::string("{\"a\":1}"));
    // XOR with 0x01 flips the lowest bit of the chosen byte.
    s.ct[s.ct.size() - std::size_t(byteFromEnd)] ^= 0x01;
    QVERIFY(!open(key, s.nonce, s.ct));
    // Fifteen bytes cannot even hold a whole tag, so opening a truncated text must fail too.
    QVERIFY(!open(key, s.nonce, s.ct.substr(0, 15)));
  }

  // ---- spacing rule -------------------------------------------------------------------
  void fsrsFormulas() {
    using namespace fsrs;
    // A default-built rule, so the expected numbers below are those of its default parameters.
    const ScheduleRule rule;
    // First review: the default parameters as they stand.
    QCOMPARE(initialStability(rule, Grade::Again), 0.212);
    // A right first answer starts with much higher stability than a wrong one.
    QCOMPARE(initialStability(rule, Grade::Good), 2.3065);
    // Difficulty moves the other way: a wrong first answer starts harder.
    QCOMPARE(initialDifficulty(rule, Grade::Again), 6.4133);
    QVERIFY(qAbs(initialDifficulty(rule, Grade::Good) - 2.1181) < 1e-4);
    // Stability is the time until recall falls to 90 %.
    QVERIFY(qAbs(retrievability(rule, 10, 10) - 0.9) < 1e-12);
    // At zero elapsed days recall is certain whatever the stability.
    QCOMPARE(retrievability(rule, 0, 3), 1.0);
    // Recall falls as elapsed time grows: 20 days at stability 10 is below 5 days.
    QVERIFY(retrievability(rule, 20, 10) < retrievability(rule, 5, 10));
    // At the default desired retention the interval equals the stability, since stability is where
    // recall reaches 90 %.
    QVERIFY(qAbs(interval(rule, 10) - 10) < 1e-9);
    // A lower desired retention lets recall fall further, so the gap grows: 0.8 gives about 33.2
    // days for stability 10.
    ScheduleRule lenient = rule;
    lenient.desiredRetention = 0.8;
    QVERIFY(qAbs(interval(lenient, 10) - 33.1596) < 1e-3);
    // A higher desired retention shortens it: 0.95 gives about 4.0 days for stability 10.
    ScheduleRule strict = rule;
    strict.desiredRetention = 0.95;
    QVERIFY(qAbs(interval(strict, 10) - 4.0256) < 1e-3);
    // A miss makes a question harder and its memory weaker; a right answer the opposite.
    QVERIFY(qAbs(nextDifficulty(rule, 5, Grade::Again) - 8.3418) < 1e-3);
    // Arguments are stability 10, difficulty 5, recall 0.9 and 10 elapsed days; a right answer
    // raises stability to about 32, a miss drops it to about 1.4.
    QVERIFY(qAbs(nextDifficulty(rule, 5, Grade::Good) - 4.9902) < 1e-3);
    QVERIFY(qAbs(nextStability(rule, 10, 5, 0.9, 10, Grade::Good) - 32.0267) < 1e-3);
    QVERIFY(qAbs(nextStability(rule, 10, 5, 0.9, 10, Grade::Again) - 1.3920) < 1e-3);
  }

  // A question's history replayed: each answer (R right, W wrong) at its minute after
  // 2026-06-01 11:00 in London, and the day (counted from that one) on which each answer makes
  // it due. Answers "on the due day" are given at 09:00 that day.
  void schedule_data() {
    // The letters of "answers" pair with "minutes" by index, so both lists must be equally long.
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QList<int>>("minutes");
    QTest::addColumn<int>("examDay");  // kNoExam: none
    QTest::addColumn<QList<int>>("dueDays");
    // The start is 10:00 UTC, which is 11:00 in London in summer; day*1440 lands on 11:00 of that
    // day and minus 120 minutes gives 09:00, so on(2) is 2760 minutes, 09:00 on 3 June.
    auto on = [](int day) { return day == 0 ? 0 : day * 1440 - 120; };  // 09:00 on that day
    // First review.
    QTest::addRow("first answer wrong: next day")
        << "W" << QList<int>{0} << kNoExam << QList<int>{1};
    // Due days count from the local date of day 0, so a right first answer at day 0 is due on day
    // 2.
    QTest::addRow("first answer right: two days")
        << "R" << QList<int>{0} << kNoExam << QList<int>{2};
    // Each answer comes on the day the previous one made due, and the gap grows each time: 2, 11,
    // 46, then 163 days.
    QTest::addRow("right on each due day: growing gaps")
        << "RRRR" << QList<int>{0, on(2), on(13), on(59)} << kNoExam << QList<int>{2, 13, 59, 222};
    // A miss first keeps the following gaps shorter than in the all-right row.
    QTest::addRow("right after a miss: growing gaps")
        << "WRRR" << QList<int>{0, on(1), on(3), on(9)} << kNoExam << QList<int>{1, 3, 9, 26};
    // Lapses.
    QTest::addRow("a miss: back the next day")
        << "RRRW" << QList<int>{0, on(2), on(13), on(59)} << kNoExam << QList<int>{2, 13, 59, 60};
    // A right answer after the lapse on day 59 gives only a 5-day gap, not the long gaps before
    // it.
    QTest::addRow("after a lapse the gap starts small")
        << "RRRWR" << QList<int>{0, on(2), on(13), on(59), on(60)} << kNoExam
        << QList<int>{2, 13, 59, 60, 65};
    // Three misses then two right answers give gaps of only 2 and 3 days.
    QTest::addRow("misses in a row slow the growth")
        << "WWWRR" << QList<int>{0, on(1), on(2), on(3), on(5)} << kNoExam
        << QList<int>{1, 2, 3, 5, 8};
    // Early reviews.
    QTest::addRow("practised again minutes after a miss")
        << "WRR" << QList<int>{0, 5, 10} << kNoExam << QList<int>{1, 1, 1};
    // A right answer a day early still lands on day 13, later than the day it was due, never
    // sooner.
    QTest::addRow("early right answer never brings it back sooner")
        << "RRR" << QList<int>{0, on(2), on(3)} << kNoExam << QList<int>{2, 13, 18};
    // A miss is due the next day whether it came early or late.
    QTest::addRow("early wrong answer: next day")
        << "RRW" << QList<int>{0, on(2), on(3)} << kNoExam << QList<int>{2, 13, 4};
    // Late reviews: the time actually elapsed counts.
    QTest::addRow("late right answer: a longer gap than on time")
        << "RRR" << QList<int>{0, on(2), on(33)} << kNoExam << QList<int>{2, 13, 111};
    // Answered on day 33 instead of day 13, a right answer is next due on day 111, far beyond what
    // the on-time row gives.
    QTest::addRow("late wrong answer: next day")
        << "RRW" << QList<int>{0, on(2), on(33)} << kNoExam << QList<int>{2, 13, 34};
    // The exam date.
    QTest::addRow("exam ahead cuts the gap") << "R" << QList<int>{0} << 1 << QList<int>{1};
    // An exam on day 5 falls after the usual 2-day gap, so the gap is left alone.
    QTest::addRow("exam after the gap changes nothing")
        << "R" << QList<int>{0} << 5 << QList<int>{2};
    // Offset 0 is the answer's own day and -1 lies before it; neither shortens the gap.
    QTest::addRow("on the exam day itself no cap") << "R" << QList<int>{0} << 0 << QList<int>{2};
    QTest::addRow("exam past: no cap") << "R" << QList<int>{0} << -1 << QList<int>{2};
    // A miss is due the next day anyway, which here is also the exam day.
    QTest::addRow("wrong the day before the exam: due on it")
        << "W" << QList<int>{0} << 1 << QList<int>{1};
    // After the answer on day 13 the next gap would be 46 days; the exam on day 23 cuts it so the
    // question is due on the exam day.
    QTest::addRow("long gap ends on the exam day")
        << "RRR" << QList<int>{0, on(2), on(13)} << 23 << QList<int>{2, 13, 23};
  }

  // Replays one row answer by answer, carrying each step's state into the next, and checks the due
  // dates plus the step's own fields.
  void schedule() {
    QFETCH(QString, answers);
    QFETCH(QList<int>, minutes);
    QFETCH(int, examDay);
    QFETCH(QList<int>, dueDays);
    const ScheduleRule rule;
    // London's summer offset is what makes the on() helper land on 09:00 local time.
    const QTimeZone london = zoneNamed("Europe/London");
    const std::int64_t start = utcMs("2026-06-01T10:00:00Z");
    // Day 0 is the local date of the first answer, 1 June.
    const QDate day0 = localDate(start, london);
    const std::optional<QDate> exam =
        examDay == kNoExam ? std::nullopt : std::optional<QDate>(day0.addDays(examDay));
    SchedState st;
    QList<int> got;
    for (int i = 0; i < answers.size(); ++i) {
      const std::int64_t now = start + std::int64_t(minutes[i]) * 60000;
      const SchedStep step = nextStep(rule, st, answers[i] == QLatin1Char('R'), now, london, exam);
      const QDate due = localDate(step.dueMs, london);
      // Each due time lies exactly at the start of its local day, not at the time of the answer.
      QCOMPARE(step.dueMs, startOfDayMs(due, london));
      // intervalDays counts from the local date of this answer, not from day 0; for the late
      // answer on day 33 due on day 111 it is 78.
      QCOMPARE(step.state.intervalDays, int(localDate(now, london).daysTo(due)));
      QCOMPARE(step.state.lastReviewMs, now);
      got << int(day0.daysTo(due));
      // Carrying the state forward is what lets later answers see stability, difficulty and the
      // last review time.
      st = step.state;
    }
    QCOMPARE(got, dueDays);
  }

  // Eight right answers in a row, each given nine hours after it came due, must reach the rule's
  // longest allowed interval and stop there.
  void intervalsAreCapped() {
    const ScheduleRule rule;
    const QTimeZone utc = QTimeZone::utc();
    SchedState st;
    std::int64_t now = utcMs("2026-06-01T10:00:00Z");
    for (int i = 0; i < 8; ++i) {
      st = nextStep(rule, st, true, now, utc).state;
      // In UTC the due time is midnight, so nine hours on is 09:00 on the due day.
      now = st.dueMs + 9 * 3600 * 1000;
    }
    QCOMPARE(st.intervalDays, rule.maxDays);
  }

  void dueAtLocalMidnightAcrossClockChange() {
    // Answered in the evening before the spring clock change in London: the wrong answer is
    // due at midnight GMT, the right one two days on at midnight BST (23:00 UTC).
    const QTimeZone london = zoneNamed("Europe/London");
    const std::int64_t evening = utcMs("2026-03-28T21:00:00Z");
    // Default rule and empty state with the exam omitted; 21:00 UTC on 28 March is still 28 March
    // in London, so a miss is due at midnight on 29 March, then GMT, which is 00:00 UTC.
    QCOMPARE(nextStep({}, {}, false, evening, london).dueMs, utcMs("2026-03-29T00:00:00Z"));
    // A right answer is due two days on, midnight on 30 March, after the clock has moved to BST,
    // which is 23:00 UTC on the 29th.
    QCOMPARE(nextStep({}, {}, true, evening, london).dueMs, utcMs("2026-03-29T23:00:00Z"));
    // 23:30 UTC in summer is already the next day in London.
    QCOMPARE(localDate(utcMs("2026-06-01T23:30:00Z"), london), QDate(2026, 6, 2));
  }

  // ---- activity -----------------------------------------------------------------------
  void dailyAndWeeklySeriesIncludeEmptyPeriods() {
    // The series end on this day: 30 days back to 17 November, and 12 weeks whose weeks start on
    // Monday.
    const QDate today(2026, 12, 16);  // a Wednesday
    // Each DayCount holds answered then correct, so {5, 3} is five answered and three right.
    std::map<QDate, DayCount> byDay{{QDate(2026, 12, 16), {5, 3}},
                                    {QDate(2026, 12, 14), {2, 2}},  // Monday of this week
                                    {QDate(2026, 12, 13), {1, 0}},  // Sunday of last week
                                    {QDate(2026, 11, 16), {4, 1}},  // 30 days ago: outside the days
                                    {QDate(2026, 9, 1), {9, 9}}};   // outside both
    // Days with no entry still appear with zero counts, so the series always has exactly 30
    // entries, oldest first.
    const json daily = dailySeries(byDay, today, 30);
    QCOMPARE(daily.size(), std::size_t(30));
    QCOMPARE(daily.front()["day"].get<std::string>(), std::string("2026-11-17"));
    QCOMPARE(daily.back()["day"].get<std::string>(), std::string("2026-12-16"));
    QCOMPARE(daily.back()["answered"].get<int>(), 5);
    QCOMPARE(daily.back()["correct"].get<int>(), 3);
    // Index 28 is 15 December, the day before today, which has no entry.
    QCOMPARE(daily[28]["answered"].get<int>(), 0);  // the 15th had nothing
    int sum = 0;
    for (const auto& d : daily) sum += d["answered"].get<int>();
    // Only the 16th, 14th and 13th fall inside the 30 days: 5 + 2 + 1 = 8; 16 November is one day
    // too early.
    QCOMPARE(sum, 8);

    // Weeks are named by their Monday, so the last entry is the week of 14 December.
    const json weekly = weeklySeries(byDay, today, 12);
    QCOMPARE(weekly.size(), std::size_t(12));
    QCOMPARE(weekly.back()["week"].get<std::string>(), std::string("2026-12-14"));
    // The current week holds the 14th and 16th: 2 + 5 = 7.
    QCOMPARE(weekly.back()["answered"].get<int>(), 7);
    // Index 10 is the week of 7 to 13 December, which holds only the Sunday entry.
    QCOMPARE(weekly[10]["answered"].get<int>(), 1);
    // Eleven weeks before 14 December is 28 September, so 1 September lies outside the weekly
    // series too.
    QCOMPARE(weekly.front()["week"].get<std::string>(), std::string("2026-09-28"));
    // Four weeks before the last, so it holds 16 November, the day that fell outside the daily
    // series.
    QCOMPARE(weekly[7]["week"].get<std::string>(), std::string("2026-11-16"));
    QCOMPARE(weekly[7]["answered"].get<int>(), 4);
  }

  // Only the days matter; order within the list varies across rows.
  void streaks_data() {
    QTest::addColumn<QList<int>>("daysAgo");  // active days, as days before today
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("longest");
    QTest::addRow("never active") << QList<int>{} << 0 << 0;
    QTest::addRow("today only") << QList<int>{0} << 1 << 1;
    // Not yet active today but active yesterday and the day before: the run still counts as
    // current until today ends.
    QTest::addRow("alive until today ends") << QList<int>{2, 1} << 2 << 2;
    // Last active two days ago leaves yesterday empty, so the current run is 0 while the longest
    // stays 4.
    QTest::addRow("broken by a missed day") << QList<int>{5, 4, 3, 2} << 0 << 4;
    // Two runs: three days long a week back, two days ending today; current and longest differ.
    QTest::addRow("new run after a gap") << QList<int>{9, 8, 7, 1, 0} << 2 << 3;
    // Fourteen to seventeen days before 16 December span 29 November to 2 December, so four days
    // count as one run across the month change.
    QTest::addRow("across a month end") << QList<int>{17, 16, 15, 14} << 0 << 4;
  }
  void streaks() {
    QFETCH(QList<int>, daysAgo);
    QFETCH(int, current);
    QFETCH(int, longest);
    const QDate today(2026, 12, 16);
    std::vector<QDate> days;
    for (int n : daysAgo) days.push_back(today.addDays(-n));
    // Qualified with the namespace because the slot's own name hides the free function.
    const Streak s = qbank::streaks(days, today);
    QCOMPARE(s.current, current);
    QCOMPARE(s.longest, longest);
  }

  // ---- bank reader --------------------------------------------------------------------
  void goodBankReads() {
    // Each test gets a fresh folder, removed with the QTemporaryDir.
    QTemporaryDir dir;
    writeJson(dir.filePath("bank.json"), goodBank());
    json q2 = goodQuestion("q-2", 2);
    // An image and credit together are accepted only because images/pic.png is written below.
    q2["image"] = "pic.png";
    q2["credit"] = "Diagram: test";
    // A null subject reads as an empty optional rather than a problem.
    q2["subject"] = nullptr;
    writeJson(dir.filePath("questions/a.json"), {{"questions", {goodQuestion("q-1", 1), q2}}});
    QDir().mkpath(dir.filePath("images"));
    QFile img(dir.filePath("images/pic.png"));
    QVERIFY(img.open(QIODevice::WriteOnly));
    img.write("png");
    img.close();
    QList<BankProblem> problems;
    // The reader appends every problem to the list and still returns what it read.
    const Bank bank = readBank(dir.path(), problems);
    // On failure the message shows the first problem's text.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.value(0).toString()));
    QCOMPARE(bank.questions.size(), 2);
    // The category is not stored in the question; the reader finds it through the question's
    // subcategory "sub-a".
    QCOMPARE(bank.questions[0].category_id, QString("cat-a"));
    QCOMPARE(bank.questions[1].image.value(), QString("pic.png"));
    QVERIFY(!bank.questions[1].subject);
    QCOMPARE(bank.formats.size(), 1);
    QCOMPARE(bank.categories[0].subcategories[0].subjects, QStringList({"Alpha", "Beta"}));
    // Both reference forms pass: a citation alone and a citation with a PubMed number.
    QCOMPARE(bank.questions[0].references.size(), std::size_t(2));
  }

  // Each row breaks one member of the second question; "expected" need only be part of a problem's
  // text, so rows may give just its tail.
  void badQuestionIsReportedWithItsPlace_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("value");  // JSON; "<drop>" removes the member
    QTest::addColumn<QString>("expected");
    QTest::addRow("four options")
        << "options"
        << R"(["a","b","c","d"])"
        << "questions/a.json: questions[1] (q-2).options: needs exactly 5 options, found 4";
    // Five options mean indexes 0 to 4, so 5 is one past the end.
    QTest::addRow("answer out of range")
        << "answer"
        << "5"
        << "questions[1] (q-2).answer: must be between 0 and 4, not 5";
    QTest::addRow("unknown subcategory")
        << "subcategory_id"
        << R"("sub-x")"
        << "questions[1] (q-2).subcategory_id: \"sub-x\" is not a subcategory";
    // "Gamma" is not among the subjects "Alpha" and "Beta" of "sub-a".
    QTest::addRow("subject of another subtopic")
        << "subject"
        << R"("Gamma")"
        << "questions[1] (q-2).subject: \"Gamma\" is not a subject of \"sub-a\"";
    QTest::addRow("missing explanation") << "explanation"
                                         << "<drop>"
                                         << "questions[1] (q-2).explanation: missing";
    QTest::addRow("notes short") << "option_notes"
                                 << R"(["a"])"
                                 << "option_notes: needs one note per option";
    QTest::addRow("misspelt member") << "optoins"
                                     << "[]"
                                     << "questions[1] (q-2).optoins: unknown member";
    // Image names must stay inside images/, so a parent-folder step is refused before any lookup.
    QTest::addRow("image outside its folder") << "image"
                                              << R"("../bank.json")"
                                              << "image: must be a plain file name inside images/";
    QTest::addRow("image missing") << "image"
                                   << R"("nope.png")"
                                   << "image: images/nope.png does not exist";
    QTest::addRow("credit without image") << "credit"
                                          << R"("x")"
                                          << "credit: a credit line without an image";
    // The clash is with the first question, which already uses "q-1".
    QTest::addRow("duplicate id") << "id"
                                  << R"("q-1")"
                                  << "id: \"q-1\" is also used in questions/a.json";
    // Refs must also be unique: "1" belongs to q-1.
    QTest::addRow("duplicate ref") << "ref"
                                   << "1"
                                   << "ref: 1 is also used by q-1";
    QTest::addRow("bad pmid") << "references"
                              << R"([{"citation":"x","pmid":"PMC12"}])"
                              << "references[0].pmid: must be a PubMed number";
    QTest::addRow("bad date") << "reviewed_at"
                              << R"("14/10/2026")"
                              << "reviewed_at: must be a date";
  }
  // Builds a bank whose second question has one member replaced, added or removed, then looks for
  // the expected text among all problems.
  void badQuestionIsReportedWithItsPlace() {
    QFETCH(QString, member);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    writeJson(dir.filePath("bank.json"), goodBank());
    // Only the second question is broken, so every message names questions[1] (q-2).
    json bad = goodQuestion("q-2", 2);
    if (value == "<drop>")
      bad.erase(member.toStdString());
    else
      bad[member.toStdString()] = json::parse(value.toStdString());
    // The first question stays good and is written first, which is what makes the duplicate id and
    // ref rows clash.
    writeJson(dir.filePath("questions/a.json"), {{"questions", {goodQuestion("q-1", 1), bad}}});
    QList<BankProblem> problems;
    // The returned bank is ignored; only the problem list matters here.
    readBank(dir.path(), problems);
    QStringList texts;
    for (const auto& p : problems) texts << p.toString();
    // All problem texts are joined so one contains() covers every problem, and the whole list is
    // shown on failure.
    QVERIFY2(texts.join('\n').contains(expected), qPrintable(texts.join('\n')));
  }

  // Faults in bank.json, in two questions of one file and a syntax error in another file must all
  // appear in one reading, not just the first.
  void everyProblemIsReportedAtOnce() {
    QTemporaryDir dir;
    json bank = goodBank();
    // A mock format with zero questions breaks the bank's lower bound of 1.
    bank["mock_formats"][0]["questions"] = 0;
    writeJson(dir.filePath("bank.json"), bank);
    json a = goodQuestion("q-1", 1);
    a["answer"] = -1;
    json b = goodQuestion("q-2", 2);
    b.erase("stem");
    writeJson(dir.filePath("questions/a.json"), {{"questions", {a, b}}});
    QDir().mkpath(dir.filePath("questions"));
    QFile broken(dir.filePath("questions/b.json"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The trailing comma after "q-3" on the third line makes the file invalid JSON; the problem
    // must give its line and column.
    broken.write("{\n  \"questions\": [\n    {\"id\": \"q-3\",}\n  ]\n}\n");
    broken.close();
    QList<BankProblem> problems;
    readBank(dir.path(), problems);
    QStringList texts;
    for (const auto& p : problems) texts << p.toString();
    const QString all = texts.join('\n');
    QVERIFY2(all.contains("bank.json: mock_formats[0].questions: must be between 1"),
             qPrintable(all));
    QVERIFY2(all.contains("questions[0] (q-1).answer"), qPrintable(all));
    QVERIFY2(all.contains("questions[1] (q-2).stem: missing"), qPrintable(all));
    QVERIFY2(all.contains("questions/b.json: line 3, column"), qPrintable(all));
  }

  void sampleBankIsValid() {
    // Reads the sample bank from the folder the CORVANE_SAMPLE_BANK_DIR macro names.
    const QString folder = QStringLiteral(CORVANE_SAMPLE_BANK_DIR);
    QList<BankProblem> problems;
    const Bank bank = readBank(folder, problems);
    QStringList texts;
    for (const auto& p : problems) texts << p.toString();
    QVERIFY2(problems.isEmpty(), qPrintable(texts.join('\n')));
    // At least eight categories and three mock formats are expected of the sample.
    QVERIFY(bank.categories.size() >= 8);
    QVERIFY(bank.formats.size() >= 3);
  }

  // ---- mock paper spread --------------------------------------------------------------
  void apportion_data() {
    // Sizes are the question counts per topic and n the paper length; each topic's seats are
    // checked in order.
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<int>>("expected");
    QTest::addRow("exact shares") << QList<int>{50, 30, 20} << 10 << QList<int>{5, 3, 2};
    // Shares of 20 are 6.8, 6.6 and 6.6: floors give 18 and the two seats left go to the largest
    // remainders, the first topic then the second of the tied pair.
    QTest::addRow("largest remainder") << QList<int>{34, 33, 33} << 20 << QList<int>{7, 7, 6};
    // Shares of 5 are 3.5 and 1.5; the floors give 4, and the one seat left at a tied remainder
    // goes to the topic with 7.
    QTest::addRow("tie goes to the larger topic") << QList<int>{7, 3} << 5 << QList<int>{4, 1};
    QTest::addRow("small topic keeps a seat") << QList<int>{96, 2, 2} << 50 << QList<int>{48, 1, 1};
    // No topic gets more seats than questions, so the paper shrinks to the 5 the bank holds.
    QTest::addRow("paper longer than the bank") << QList<int>{3, 2} << 120 << QList<int>{3, 2};
    // The bank holds 225; the shares are about 14.93 for each 28 and 15.47 for the 29, floors give
    // 113, and the 7 seats left go to the seven larger remainders, leaving 15 each.
    QTest::addRow("eight topics, a full paper") << QList<int>{28, 28, 28, 28, 28, 28, 28, 29} << 120
                                                << QList<int>{15, 15, 15, 15, 15, 15, 15, 15};
    QTest::addRow("empty topic gets none") << QList<int>{0, 10} << 4 << QList<int>{0, 4};
  }
  // Labels each topic by its index, apportions n seats and checks each count and the total.
  void apportion() {
    QFETCH(QList<int>, sizes);
    QFETCH(int, n);
    QFETCH(QList<int>, expected);
    std::vector<std::pair<QString, int>> counts;
    for (int i = 0; i < sizes.size(); ++i) counts.emplace_back(QString::number(i), sizes[i]);
    QList<int> got;
    int total = 0;
    for (const auto& [id, seats] : qbank::apportion(counts, n)) {
      got << seats;
      total += seats;
    }
    QCOMPARE(got, expected);
    int bank = 0;
    for (int s : sizes) bank += s;
    // The seats add up to the paper length, or to the whole bank when the bank is smaller.
    QCOMPARE(total, std::min(n, bank));
  }

  // Names that could leave the folder, hide, nest or be empty are refused, including the
  // percent-encoded form of "..".
  void safeFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::addRow("plain") << "fluids-compartments.png" << true;
    QTest::addRow("parent") << "../x.png" << false;
    QTest::addRow("dotdot inside") << "a..png" << false;
    QTest::addRow("hidden") << ".secret" << false;
    QTest::addRow("slash") << "a/b.png" << false;
    QTest::addRow("backslash") << "a\\b.png" << false;
    QTest::addRow("encoded") << "%2e%2e" << false;
    QTest::addRow("empty") << "" << false;
  }
  void safeFileNames() {
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(isSafeFileName(name), safe);
  }
};

QTEST_GUILESS_MAIN(TestQbankUnits)
#include "tst_qbank_units.moc"
