// Parse helpers and records: defaults, derived values and the malformed shapes that must fail.
#include <time.h>

#include <QJsonDocument>
#include <QTest>

#include "data/models.h"

namespace {

// Builds a one-element JSON array around the text and returns its first element. If the text does
// not parse, the array is empty and at(0) gives an Undefined value, which rows would then read as
// "missing".
QJsonValue js(const char* text) {
  // Wraps so that scalars parse too.
  const QJsonDocument d = QJsonDocument::fromJson(QByteArray("[") + text + "]");
  return d.array().at(0);
}

// Text that is not a JSON object, or does not parse at all, yields an empty object.
// malformedRecords guards against that case explicitly.
QJsonObject obj(const char* text) { return QJsonDocument::fromJson(text).object(); }

}  // namespace

class TestModels : public QObject {
  Q_OBJECT

 private slots:
  // Each row pairs a JSON shape with whether the call must throw ParseError and, if not, the exact
  // qint64 it must return.
  void intHelper_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<qint64>("expected");
    QTest::addRow("null") << QJsonValue(QJsonValue::Null) << false << qint64(0);
    QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined) << false << qint64(0);
    // Both fractional rows check truncation toward zero. 7.9 gives 7 and -7.9 gives -7, not -8 as
    // flooring would.
    QTest::addRow("7.9 truncates") << js("7.9") << false << qint64(7);
    QTest::addRow("-7.9 toward zero") << js("-7.9") << false << qint64(-7);
    QTest::addRow("integer") << js("42") << false << qint64(42);
    // A quoted number is text and must throw, while null and a missing value both pass and give 0.
    QTest::addRow("text is malformed") << js("\"3\"") << true << qint64(0);
    QTest::addRow("bool is malformed") << js("true") << true << qint64(0);
    // 1e300 is a valid JSON number but lies far outside the qint64 range, so it must be rejected
    // rather than wrapped or clamped.
    QTest::addRow("huge is malformed") << js("1e300") << true << qint64(0);
  }
  void intHelper() {
    QFETCH(QJsonValue, value);
    QFETCH(bool, fails);
    QFETCH(qint64, expected);
    // The expected column is ignored for failing rows; those rows only need the call to throw.
    if (fails) {
      QVERIFY_THROWS_EXCEPTION(ParseError, models::_i(value));
    } else {
      QCOMPARE(models::_i(value), expected);
    }
  }

  // The outcome column separates three cases. An absent value must give an empty optional, a
  // parsed value must match exactly, and a malformed value must throw.
  void realHelper_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("outcome");  // 0 none, 1 value, 2 malformed
    QTest::addColumn<double>("expected");
    QTest::addRow("null") << QJsonValue(QJsonValue::Null) << 0 << 0.0;
    QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined) << 0 << 0.0;
    QTest::addRow("number") << js("0.25") << 1 << 0.25;
    // Keeps 0 distinct from "no value": a literal zero must come back as a present optional
    // holding 0.0, unlike the null and missing rows.
    QTest::addRow("zero is a value") << js("0") << 1 << 0.0;
    QTest::addRow("decimal text") << js("\"0.5\"") << 1 << 0.5;
    // Quoted decimals are accepted here, even with surrounding spaces, whereas a non-numeric
    // string or a boolean must throw.
    QTest::addRow("padded text") << js("\" 0.75 \"") << 1 << 0.75;
    QTest::addRow("unparsable text") << js("\"abc\"") << 2 << 0.0;
    QTest::addRow("bool") << js("true") << 2 << 0.0;
  }
  void realHelper() {
    QFETCH(QJsonValue, value);
    QFETCH(int, outcome);
    QFETCH(double, expected);
    // Returns early because a throwing row leaves nothing to compare.
    if (outcome == 2) {
      QVERIFY_THROWS_EXCEPTION(ParseError, models::_d(value));
      return;
    }
    const auto d = models::_d(value);
    // has_value() is checked before the value, so an absent result can never pass as a 0.0 row.
    QCOMPARE(d.has_value(), outcome == 1);
    if (d) QCOMPARE(*d, expected);
  }

  // Null entries inside an array are dropped and every other scalar is turned into its text.
  // "true", "2.5" and "-3" survive as written.
  void stringsHelper_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("mixed") << js("[1, null, \"a\"]") << false << QStringList{"1", "a"};
    QTest::addRow("null") << QJsonValue(QJsonValue::Null) << false << QStringList{};
    QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined) << false << QStringList{};
    QTest::addRow("other scalars")
        << js("[true, 2.5, -3]") << false << QStringList{"true", "2.5", "-3"};
    // A null or missing value gives an empty list, but any other non-array value, such as a string
    // or an object, must throw.
    QTest::addRow("not an array") << js("\"a\"") << true << QStringList{};
    QTest::addRow("object") << js("{\"a\": 1}") << true << QStringList{};
  }
  void stringsHelper() {
    QFETCH(QJsonValue, value);
    QFETCH(bool, fails);
    QFETCH(QStringList, expected);
    if (fails) {
      QVERIFY_THROWS_EXCEPTION(ParseError, models::_strs(value));
    } else {
      QCOMPARE(models::_strs(value), expected);
    }
  }

  // An invalid QDateTime in the expected column marks text that must not parse. Every valid row is
  // compared as an instant, not as a time spec.
  void isoDates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");  // invalid: does not parse
    const QDate d(2026, 12, 15);
    QTest::addRow("utc with ms") << "2026-12-15T10:00:00.123Z"
                                 << QDateTime(d, QTime(10, 0, 0, 123), Qt::UTC);
    // Digits beyond milliseconds are cut off, so .123456 must land on the same 123 ms instant as
    // .123.
    QTest::addRow("micros") << "2026-12-15T10:00:00.123456+00:00"
                            << QDateTime(d, QTime(10, 0, 0, 123), Qt::UTC);
    // The offset is subtracted to reach UTC, so 10:00 at +02:00 is 08:00 UTC.
    QTest::addRow("offset") << "2026-12-15T10:00:00+02:00" << QDateTime(d, QTime(8, 0), Qt::UTC);
    // The offset may be written without a colon. 10:00 at -01:30 is 11:30 UTC.
    QTest::addRow("compact offset")
        << "2026-12-15T10:00:00-0130" << QDateTime(d, QTime(11, 30), Qt::UTC);
    QTest::addRow("space separator")
        << "2026-12-15 10:00:00Z" << QDateTime(d, QTime(10, 0), Qt::UTC);
    // These two rows build their expectation in local time as well, so they pass in whatever zone
    // the test machine uses.
    QTest::addRow("no zone is local")
        << "2026-12-15T10:00:00" << QDateTime(d, QTime(10, 0), Qt::LocalTime);
    QTest::addRow("date is local midnight")
        << "2026-12-15" << QDateTime(d, QTime(0, 0), Qt::LocalTime);
    QTest::addRow("garbage") << "soon" << QDateTime();
    // A month of 13 or an hour of 25 must make the whole text invalid, not roll over into the next
    // unit.
    QTest::addRow("bad month") << "2026-13-01" << QDateTime();
    QTest::addRow("bad hour") << "2026-12-15T25:00:00Z" << QDateTime();
    QTest::addRow("empty") << "" << QDateTime();
  }
  void isoDates() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime got = models::parseIso(text);
    // Validity is compared first, so a row expected to fail cannot pass merely because both
    // instants happen to be zero.
    QCOMPARE(got.isValid(), expected.isValid());
    // Comparing milliseconds since the epoch makes a UTC expectation match a result that carries
    // an offset or local spec for the same moment.
    if (expected.isValid()) QCOMPARE(got.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
  }

  // Where the clocks go forward at midnight a plain date's midnight does not exist: the date
  // still parses, as the first moment of that day, and a time in the gap moves past it.
  void isoDatesOnADayWithoutMidnight() {
    // The caller's TZ is saved, including whether it was set at all, so it can be restored exactly
    // afterwards.
    const QByteArray saved = qgetenv("TZ");
    // The POSIX rule puts standard time 4 hours behind UTC and springs forward at 00:00 on the
    // first Sunday of September. Local midnight on that day therefore does not exist.
    qputenv("TZ", "XST4XDT,M9.1.0/0,M4.1.0/0");  // forward an hour at 00:00 on 6 September 2026
    // tzset makes the C library reread TZ. Without it, the conversions below would still use the
    // old zone.
    tzset();
    // In UTC while the zone holds (a local time is converted when asked).
    const QDateTime day = models::parseIso("2026-09-06").toUTC();
    const QDateTime inGap = models::parseIso("2026-09-06T00:30:00").toUTC();
    const QDateTime dayBefore = models::parseIso("2026-09-05").toUTC();
    // The zone is restored before any check runs, because a failing QVERIFY or QCOMPARE returns
    // from the function. Checking first would leak the test zone into later tests.
    if (saved.isNull())
      qunsetenv("TZ");
    else
      qputenv("TZ", saved);
    tzset();
    QVERIFY(day.isValid());
    // The first moment of that day is 01:00 daylight time, at 3 hours behind UTC, which is 04:00
    // UTC.
    QCOMPARE(day, QDateTime(QDate(2026, 9, 6), QTime(4, 0), Qt::UTC));  // 01:00 local
    QVERIFY(inGap.isValid());
    // 00:30 in the skipped hour is pushed forward by an hour to 01:30 daylight time, which is
    // 04:30 UTC.
    QCOMPARE(inGap, QDateTime(QDate(2026, 9, 6), QTime(4, 30), Qt::UTC));
    // The day before has a real midnight in standard time, 4 hours behind UTC, so it also maps to
    // 04:00 UTC. This shows the shift applies only to the gap.
    QCOMPARE(dayBefore, QDateTime(QDate(2026, 9, 5), QTime(4, 0), Qt::UTC));
  }

  // A missing, null or empty goals value falls back to 30 daily questions and no exam. An explicit
  // 0 is kept.
  void goals_data() {
    QTest::addColumn<QJsonValue>("json");
    QTest::addColumn<qint64>("daily");
    QTest::addColumn<QDate>("exam");  // null: none
    QTest::addRow("none") << QJsonValue(QJsonValue::Null) << qint64(30) << QDate();
    QTest::addRow("empty") << js("{}") << qint64(30) << QDate();
    QTest::addRow("daily null") << js("{\"daily_questions\": null}") << qint64(30) << QDate();
    QTest::addRow("daily zero") << js("{\"daily_questions\": 0}") << qint64(0) << QDate();
    // Extra members such as weekly_mocks must not disturb parsing.
    QTest::addRow("calendar date")
        << js("{\"daily_questions\": 45, \"exam_date\": \"2027-03-02\", \"weekly_mocks\": 2}")
        << qint64(45) << QDate(2027, 3, 2);
    // An exam date string that cannot be read is dropped to "no exam" rather than failing the
    // record. A non-string date is handled differently in goalsMalformed.
    QTest::addRow("unparsable date")
        << js("{\"exam_date\": \"next spring\"}") << qint64(30) << QDate();
  }
  void goals() {
    QFETCH(QJsonValue, json);
    QFETCH(qint64, daily);
    QFETCH(QDate, exam);
    const Goals g = Goals::fromJson(json);
    QCOMPARE(g.daily_questions, daily);
    // A valid expected date requires an exam date to be present, and a null QDate requires it to
    // be absent.
    QCOMPARE(g.exam_date.has_value(), exam.isValid());
    if (exam.isValid()) {
      QCOMPARE(g.exam_date->date(), exam);
      QCOMPARE(g.exam_date->time(), QTime(0, 0));  // local midnight
    }
  }

  void goalsMalformed() {
    // Unlike unreadable date text, a numeric exam_date must throw, and so must an array in place
    // of the goals object.
    QVERIFY_THROWS_EXCEPTION(ParseError, Goals::fromJson(js("{\"exam_date\": 20270302}")));
    QVERIFY_THROWS_EXCEPTION(ParseError, Goals::fromJson(js("[]")));
  }

  // Days are counted from the given today to the exam date, and are negative once the exam has
  // passed.
  void daysToExam_data() {
    QTest::addColumn<QString>("exam");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("days");
    QTest::addRow("tomorrow") << "2026-12-16" << QDate(2026, 12, 15) << 1;
    QTest::addRow("exam day") << "2026-12-15" << QDate(2026, 12, 15) << 0;
    QTest::addRow("after") << "2026-12-14" << QDate(2026, 12, 15) << -1;
    // Across a spring clock change the count is still whole calendar days.
    QTest::addRow("over clock change") << "2026-04-01" << QDate(2026, 3, 20) << 12;
    QTest::addRow("over new year") << "2027-01-02" << QDate(2026, 12, 30) << 3;
  }
  void daysToExam() {
    QFETCH(QString, exam);
    QFETCH(QDate, today);
    QFETCH(int, days);
    const Goals g = Goals::fromJson(QJsonObject{{"exam_date", exam}});
    // The exam date is given as a plain date string through QJsonObject, which is the form the
    // service supplies.
    QCOMPARE(g.daysToExam(today), std::optional<qint64>(days));
    // Goals built with defaults have no exam date, so the count must be absent rather than zero.
    QVERIFY(!Goals{}.daysToExam(today).has_value());
  }

  void daysToExamFromTimestampUsesLocalDay() {
    // A timestamp late in today's local day still counts as today.
    const QDateTime lateToday(QDate::currentDate(), QTime(23, 30), Qt::LocalTime);
    // Late local time is sent as a UTC string. In zones behind UTC that string already falls on
    // the next UTC day, so counting must return to the local day.
    const Goals g =
        Goals::fromJson(QJsonObject{{"exam_date", lateToday.toUTC().toString(Qt::ISODate)}});
    // The no-argument call is expected to report 0 days for an exam that is today in local time.
    QCOMPARE(g.daysToExam(), std::optional<qint64>(0));
  }

  void answerPack() {
    const AnswerPack p = AnswerPack::fromJson(obj(R"({
      "answer": 2.0, "explanation": null, "option_notes": [null, "x"],
      "learning_points": ["a", 1], "references": [{"citation": "C", "pmid": "123"}],
      "reviewed_at": "not a date"})"));
    // The stored answer is an integer, so the whole number 2.0 must become 2.
    QCOMPARE(p.answer, 2);
    // Null text becomes an empty string. Null option notes become "" and keep their place, so note
    // indexes still line up with options.
    QCOMPARE(p.explanation, QString(""));
    QCOMPARE(p.option_notes, (QStringList{"", "x"}));
    // Learning points turn a number into text, whereas a number among option_notes must throw (see
    // malformedRecords).
    QCOMPARE(p.learning_points, (QStringList{"a", "1"}));
    QCOMPARE(p.references.size(), 1);
    QCOMPARE(p.references[0].citation, QString("C"));
    QVERIFY(!p.references[0].url.has_value());
    QCOMPARE(p.references[0].pmid, std::optional<QString>("123"));
    // An unreadable reviewed_at string gives no date, but a numeric reviewed_at must throw.
    QVERIFY(!p.reviewed_at.has_value());

    // An empty object parses into defaults: answer 0 and empty lists.
    const AnswerPack empty = AnswerPack::fromJson({});
    QCOMPARE(empty.answer, 0);
    QVERIFY(empty.option_notes.isEmpty() && empty.references.isEmpty());

    const AnswerPack reviewed =
        AnswerPack::fromJson(obj(R"({"reviewed_at": "2026-01-02T03:04:05Z"})"));
    QCOMPARE(reviewed.reviewed_at->toUTC(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // A calendar date (what the service stores) is that day wherever the user is.
    const AnswerPack day = AnswerPack::fromJson(obj(R"({"reviewed_at": "2026-10-14"})"));
    // Checking the local date rather than the UTC date proves that a date-only value is not
    // shifted to a neighbouring day in zones away from UTC.
    QCOMPARE(day.reviewed_at->toLocalTime().date(), QDate(2026, 10, 14));
  }

  // Each row names the record kind to parse and a JSON object that must make that parser throw
  // ParseError.
  void malformedRecords_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");
    QTest::addRow("note not text") << "pack"
                                   << R"({"option_notes": [1]})";
    QTest::addRow("notes not array") << "pack"
                                     << R"({"option_notes": "x"})";
    QTest::addRow("reviewed_at number") << "pack"
                                        << R"({"reviewed_at": 5})";
    QTest::addRow("reference without citation") << "pack"
                                                << R"({"references": [{"url": "u"}]})";
    QTest::addRow("question without stem")
        << "question"
        << R"({"id": "q", "subcategory_id": "s", "question": "?"})";
    QTest::addRow("question id number")
        << "question"
        << R"({"id": 1, "subcategory_id": "s", "stem": "", "question": "?"})";
    QTest::addRow("question image number")
        << "question"
        << R"({"id": "q", "subcategory_id": "s", "stem": "", "question": "?", "image": 3})";
    // A paper needs a readable ends_at: both unreadable text and a missing value must fail, as
    // must a missing questions list.
    QTest::addRow("paper ends_at garbage") << "paper"
                                           << R"({"id": "m", "ends_at": "later", "questions": []})";
    QTest::addRow("paper ends_at missing") << "paper"
                                           << R"({"id": "m", "questions": []})";
    QTest::addRow("paper without questions") << "paper"
                                             << R"({"id": "m", "ends_at": "2026-12-15T10:00:00Z"})";
    QTest::addRow("mock summary at garbage") << "analytics"
                                             << R"({"mocks": [{"name": "A", "at": "x"}]})";
    // Every by_mode member must itself be an object, so a bare number under practice must throw.
    QTest::addRow("by_mode member not object") << "analytics"
                                               << R"({"by_mode": {"practice": 3}})";
    QTest::addRow("area without id") << "analytics"
                                     << R"({"categories": [{"available": 3}]})";
    QTest::addRow("totals not object") << "analytics"
                                       << R"({"totals": [1]})";
    QTest::addRow("daily day missing") << "analytics"
                                       << R"({"daily": [{"answered": 1}]})";
    QTest::addRow("result without id") << "result"
                                       << R"({"results": [{"answer": 1}]})";
    QTest::addRow("format without name") << "format"
                                         << R"({"code": "full"})";
    QTest::addRow("set without questions") << "set"
                                           << R"({"session": "p"})";
    QTest::addRow("category sort text") << "category"
                                        << R"({"id": "c", "name": "n", "sort": "1"})";
    QTest::addRow("subcategory without category") << "subcategory"
                                                  << R"({"id": "s", "name": "n"})";
  }
  void malformedRecords() {
    QFETCH(QString, record);
    QFETCH(QString, json);
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    // Stops a row whose JSON is mistyped from silently testing an empty object instead of the
    // intended shape.
    QVERIFY(!o.isEmpty());
    // Dispatches on the record column. A kind with no matching branch throws nothing, so its row
    // fails rather than passing unnoticed.
    auto parse = [&] {
      if (record == "pack")
        AnswerPack::fromJson(o);
      else if (record == "question")
        Question::fromJson(o);
      else if (record == "paper")
        MockPaper::fromJson(o);
      else if (record == "analytics")
        Analytics::fromJson(o);
      else if (record == "result")
        MockResult::fromJson(o);
      else if (record == "format")
        MockFormat::fromJson(o);
      else if (record == "set")
        PracticeSet::fromJson(o);
      else if (record == "category")
        Category::fromJson(o);
      else if (record == "subcategory")
        Subcategory::fromJson(o);
    };
    QVERIFY_THROWS_EXCEPTION(ParseError, parse());
  }

  // The question record is built with required ids, stem and question text, plus optional fields
  // set to awkward values.
  void question() {
    const Question q = Question::fromJson(obj(R"({
      "id": "q1", "subcategory_id": "s1", "stem": "A man", "question": "Which?",
      "options": ["a", "b", null, 4], "talmere": "true", "under_review": true,
      "category_id": null, "subject": "Anatomy", "difficulty": 2})"));
    // A missing ref defaults to 0.
    QCOMPARE(q.ref, 0);
    // Null options are dropped and the number 4 becomes "4", so the list shrinks from four entries
    // to three.
    QCOMPARE(q.options, (QStringList{"a", "b", "4"}));
    QVERIFY(!q.talmere);  // only JSON true counts
    QVERIFY(q.under_review);
    // A null category_id must leave the optional empty, not hold an empty string.
    QVERIFY(!q.category_id.has_value());
    QCOMPARE(q.subject, std::optional<QString>("Anatomy"));
    // Fields that are absent altogether stay unset.
    QVERIFY(!q.image.has_value() && !q.credit.has_value());
  }

  // An empty object must give zero counts, unset optional figures and the default daily goal of
  // 30.
  void analyticsDefaults() {
    const Analytics a = Analytics::fromJson({});
    QCOMPARE(a.available, 0);
    QCOMPARE(a.attempts, 0);
    QVERIFY(!a.accuracy.has_value());
    QVERIFY(!a.avg_response_ms.has_value());
    // With nothing available, completion must come out as 0.0 rather than a division by zero.
    QCOMPARE(a.completion(), 0.0);
    QCOMPARE(a.goals.daily_questions, 30);
    QVERIFY(a.by_mode.isEmpty() && a.daily.isEmpty() && a.mocks.isEmpty());
    QCOMPARE(a.streak_current, 0);
    QCOMPARE(a.revision.due_now, 0);
  }

  void analyticsFull() {
    const Analytics a = Analytics::fromJson(obj(R"({
      "totals": {"available": 100, "unique_attempted": 40, "unique_correct": 30,
                 "unique_incorrect": 10, "unanswered": 2, "attempts": 55,
                 "accuracy": "0.6", "first_try_accuracy": 0.5, "avg_response_ms": 41234.7,
                 "correct_attempts": 33},
      "by_mode": {"practice": {"attempts": 50, "unique": 38, "accuracy": 0.62, "avg_response_ms": null, "correct": 31}},
      "categories": [{"id": "c1", "available": 10, "attempted": 12, "latest_correct": 5, "attempts": 20, "accuracy": 0.5}],
      "subcategories": [{"id": "s1", "available": 0, "attempted": 3}],
      "weak": ["s1", 7],
      "daily": [{"day": "2026-12-14", "answered": 5.9, "correct": null}],
      "weekly": [{"week": "2026-12-07", "answered": 20}],
      "streak": {"current": 3, "longest": 9},
      "today": {"answered": 4},
      "revision": {"in_schedule": 8, "due_now": 2, "overdue": 1, "flagged": 3,
                   "repeatedly_wrong": 1, "done_today": 2, "done_7d": 6},
      "mocks": [{"name": null, "score": 30, "total": 50, "unanswered": 1, "at": "2026-12-10T09:00:00Z", "minutes_used": 40}],
      "goals": {"daily_questions": 20},
      "bookmarks": 4})"));
    // Accuracy sent as the text "0.6" is accepted as 0.6.
    QCOMPARE(a.accuracy, std::optional<double>(0.6));
    // The fractional 41234.7 ms is truncated to 41234.
    QCOMPARE(a.avg_response_ms, std::optional<qint64>(41234));
    // 40 unique attempted out of 100 available gives 0.4.
    QCOMPARE(a.completion(), 0.4);
    QCOMPARE(a.by_mode.value("practice").unique, 38);
    QVERIFY(!a.by_mode.value("practice").avg_response_ms.has_value());
    QCOMPARE(a.categories.value("c1").completion(), 1.0);     // more attempted than available
    QCOMPARE(a.subcategories.value("s1").completion(), 0.0);  // nothing available
    // Weak entries are stringified like other string lists, so the number 7 becomes "7".
    QCOMPARE(a.weak, (QStringList{"s1", "7"}));
    QCOMPARE(a.daily.size(), 1);
    QCOMPARE(a.daily[0].date.date(), QDate(2026, 12, 14));
    // Per-day counts truncate 5.9 to 5, and a null correct count becomes 0.
    QCOMPARE(a.daily[0].answered, 5);
    QCOMPARE(a.daily[0].correct, 0);
    QCOMPARE(a.weekly[0].answered, 20);
    QCOMPARE(a.streak_longest, 9);
    QCOMPARE(a.today_answered, 4);
    QCOMPARE(a.revision.done_7d, 6);
    // A null mock name becomes an empty string, and the timestamp still parses.
    QCOMPARE(a.mocks[0].name, QString(""));
    QCOMPARE(a.mocks[0].at.toUTC(), QDateTime(QDate(2026, 12, 10), QTime(9, 0), Qt::UTC));
    QCOMPARE(a.goals.daily_questions, 20);
  }

  void analyticsCompletionClamps() {
    const Analytics a =
        Analytics::fromJson(obj(R"({"totals": {"available": 10, "unique_attempted": 25}})"));
    // Completion is capped at 1.0 even though 25 attempted out of 10 available would be 2.5.
    QCOMPARE(a.completion(), 1.0);
  }

  // The grade column uses "-" for an unset optional so the table can hold it as a plain QString.
  void profile_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("grade");  // "-" for none
    QTest::addColumn<bool>("onboarded");
    QTest::addRow("onboarded")
        << R"({"display_name": "Ann", "training_grade": "core", "onboarded_at": "2026-12-01T10:00:00Z"})"
        << "Ann"
        << "core" << true;
    // Null fields and an empty row must both give an empty display name, no grade and not
    // onboarded.
    QTest::addRow("not onboarded")
        << R"({"display_name": null, "training_grade": null, "onboarded_at": null})"
        << ""
        << "-" << false;
    QTest::addRow("empty row") << "{}"
                               << ""
                               << "-" << false;
  }
  void profile() {
    QFETCH(QString, json);
    QFETCH(QString, name);
    QFETCH(QString, grade);
    QFETCH(bool, onboarded);
    const Profile p = Profile::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
    QCOMPARE(p.display_name, name);
    // value_or maps an unset grade to "-" so it can be compared with the table's marker.
    QCOMPARE(p.training_grade.value_or("-"), grade);
    // The onboarded flag must track whether onboarded_at carries a timestamp.
    QCOMPARE(p.onboarded, onboarded);
  }

  // Results are keyed by id, so a repeated id replaces the earlier entry. Two entries remain, and
  // q1 holds the later answer 3.
  void mockResultKeepsLastOfRepeatedId() {
    const MockResult r = MockResult::fromJson(obj(R"({
      "score": 1, "total": 2, "unanswered": null,
      "results": [{"id": "q1", "answer": 0}, {"id": "q2", "answer": 1}, {"id": "q1", "answer": 3}]})"));
    // A null unanswered count becomes 0.
    QCOMPARE(r.unanswered, 0);
    QCOMPARE(r.results.size(), 2);
    QCOMPARE(r.results.value("q1").answer, 3);
    QVERIFY(MockResult::fromJson({}).results.isEmpty());
  }

  // A null description becomes empty, and missing question and minute counts become 0.
  void mockFormatDefaults() {
    const MockFormat f =
        MockFormat::fromJson(obj(R"({"code": "full", "name": "Full paper", "description": null})"));
    QCOMPARE(f.description, QString(""));
    QCOMPARE(f.questions, 0);
    QCOMPARE(f.minutes, 0);
  }

  void trainingGradesTable() {
    QStringList keys;
    for (const TrainingGrade& g : trainingGrades()) keys << g.key;
    // The order of grades is part of the contract, not just the set of keys.
    QCOMPARE(keys, (QStringList{"core", "st3_5", "st6_8", "sas", "consultant", "other"}));
    // The ST labels use an en dash between grades.
    QCOMPARE(trainingGradeLabel("st3_5"), QString::fromUtf8("Specialty trainee ST3\u2013ST5"));
    QCOMPARE(trainingGradeLabel("st6_8"), QString::fromUtf8("Specialty trainee ST6\u2013ST8"));
    QCOMPARE(trainingGradeLabel("sas"), QString("Specialty or associate specialist doctor"));
    // An unknown key gives an empty label.
    QCOMPARE(trainingGradeLabel("nope"), QString());
  }

  void practiceFilter() {
    const PracticeFilter d;
    QCOMPARE(d.filter, QString("all"));
    QCOMPARE(d.limit, 20);
    // A default filter selects "all" with a limit of 20 and leaves every optional narrowing unset.
    QVERIFY(!d.talmere && !d.images && !d.categories && !d.subcategories && !d.subject);

    // Only the keys present in the map are applied. limit is not given, so it stays 20.
    const PracticeFilter f = PracticeFilter::fromVariantMap({{"filter", "wrong"},
                                                             {"categories", QStringList{"c1"}},
                                                             {"images", false},
                                                             {"subject", QVariant()}});
    QCOMPARE(f.filter, QString("wrong"));
    QCOMPARE(f.categories, std::optional<QStringList>(QStringList{"c1"}));
    // An explicit false is kept as a set value, which is different from leaving images unset.
    QCOMPARE(f.images, std::optional<bool>(false));
    // A null QVariant for subject must leave it unset rather than setting an empty subject.
    QVERIFY(!f.subject.has_value());
    QCOMPARE(f.limit, 20);

    QStringList chips;
    for (const FilterChoice& c : filterChoices()) chips << c.label;
    // The chip labels and their order are checked as shown to the user.
    QCOMPARE(chips, (QStringList{"All", "Not seen", "Got wrong", "Bookmarked", "Flagged"}));
  }
};

QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
