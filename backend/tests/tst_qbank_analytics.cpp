// my_analytics on a fixture with a known history: every total, the figures per mode, topic and
// subtopic, weak subtopics, the daily and weekly series with their empty periods, streaks in the
// server's time zone, the revision counts, papers and goals.
#include <QTest>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "qbank_fixture.h"

using namespace qbank_test;
using nlohmann::json;

namespace {

// Searches an analytics list for the entry whose id equals id and returns null when none does.
// Callers dereference the result directly, so the ids they name must exist.
const json* area(const json& list, const std::string& id) {
  for (const auto& e : list)
    if (e["id"] == id) return &e;
  return nullptr;
}

// Sets the test clock to the given hour (10:00 UTC by default) on 1 December 2026 plus day days,
// then renews the user's session at that time. Day 4, for example, is 2026-12-05.
void moveTo(BankServer& b, User& u, int day, int hour = 10) {
  b.srv.clock().set(
      QDateTime(QDate(2026, 12, 1).addDays(day), QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch());
  u.renew();
}

// Day 0 and day 1 of the shared history (see the expectations in knownHistory).
void playHistory(BankServer& b, User& u) {
  // Day 0 has six answers taking 10 s to 60 s in steps of 10 s, with no mode given; the
  // expectations count them as practice. Two of them, b1-1 and a2-3, are answered 1, which the
  // expectations count as right.
  u.answer("a1-1", 0, 10000);
  u.answer("a2-1", 0, 20000);
  u.answer("b1-1", 1, 30000);
  u.answer("b1-2", 0, 40000);
  u.answer("a1-4", 0, 50000);
  u.answer("a2-3", 1, 60000);
  // Day 1 has five review answers of 10 s each, two of them answered 1. Over both days that makes
  // 11 attempts totalling 260 000 ms.
  moveTo(b, u, 1);
  u.answer("a2-1", 0, 10000, "review");
  u.answer("b1-2", 0, 10000, "review");
  u.answer("b1-1", 1, 10000, "review");
  u.answer("b1-3", 0, 10000, "review");
  u.answer("a1-4", 1, 10000, "review");
}

// The analytics figures counted from scratch: from the answer history (qb_answers), the papers,
// the schedule rows and the bank, with the test's own calendar arithmetic.
json share(long long part, long long whole) {
  // Returns the ratio as a double, or JSON null when there is nothing to divide by; emptyHistory
  // expects null for an accuracy with no attempts.
  return whole > 0 ? json(double(part) / double(whole)) : json(nullptr);
}
json average(long long total, long long n) {
  // Rounds the mean to the nearest integer with llround, so 160 000 ms over 6 answers gives 26667.
  // Returns null when no answer carried a time.
  return n > 0 ? json(std::llround(double(total) / double(n))) : json(nullptr);
}

// Holds one area's counts. attempted, latestCorrect and firstCorrect count distinct questions,
// while attempts and correct count answers. timed counts the answers that have a time, totalMs
// sums those times, and available counts the bank's questions.
struct Tally {
  long long attempted = 0, latestCorrect = 0, firstCorrect = 0, attempts = 0, correct = 0,
            timed = 0, totalMs = 0, available = 0;
};

// Builds the same JSON as my_analytics from the raw tables, with days taken in the given zone at
// nowMs. It leaves out the mocks and goals keys, so the comparison in summariesMatchHistory never
// checks them.
json expectedAnalytics(Db& db, const QString& userId, std::int64_t nowMs, const QTimeZone& zone) {
  auto dayOf = [&](std::int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, zone).date(); };
  const QDate today = dayOf(nowMs);
  // This is the start of today in the zone, in milliseconds; schedule rows due before it count as
  // overdue.
  const std::int64_t todayStart = QDateTime(today, QTime(0, 0), zone).toMSecsSinceEpoch();

  std::map<QString, QString> subOfQ, catOfSub;
  std::vector<QString> cats, subs;
  // Ordering by sort, then id gives the order in which categories and subcategories are expected
  // in the JSON arrays.
  QSqlQuery r = db.exec("SELECT id FROM categories ORDER BY sort, id");
  while (r.next()) cats.push_back(r.value(0).toString());
  r = db.exec("SELECT id, category_id FROM subcategories ORDER BY sort, id");
  while (r.next()) {
    subs.push_back(r.value(0).toString());
    catOfSub[subs.back()] = r.value(1).toString();
  }
  std::map<QString, Tally> bySub, byCat;
  // Only questions still in the bank are read here. available therefore reflects the current bank,
  // and subOfQ later decides which answers still count.
  r = db.exec("SELECT id, subcategory_id FROM questions");
  while (r.next()) {
    subOfQ[r.value(0).toString()] = r.value(1).toString();
    ++bySub[r.value(1).toString()].available;
  }

  struct PerQuestion {
    long long attempts = 0, correct = 0, timed = 0, ms = 0;
    bool first = false, latest = false;
  };
  std::map<QString, PerQuestion> perQ;
  std::map<std::string, Tally> byMode;
  std::map<std::string, std::set<QString>> modeQuestions;
  std::map<QDate, std::pair<int, int>> perDay;
  long long doneToday = 0, done7d = 0;
  // Answers are read in time order, with id breaking ties, so the first row for a question is its
  // first try and the last row is its latest.
  r = db.exec(
      "SELECT question_id, correct, ms, mode, at, was_due FROM qb_answers WHERE user_id = ?"
      " ORDER BY at, id",
      {userId});
  std::vector<std::tuple<QString, int, QVariant, std::string, std::int64_t, int>> history;
  while (r.next())
    history.emplace_back(r.value(0).toString(), r.value(1).toInt(), r.value(2), str(r.value(3)),
                         r.value(4).toLongLong(), r.value(5).toInt());
  // The history never answers one question twice within a millisecond, so time orders it.
  for (const auto& [q, correct, ms, mode, at, wasDue] : history) {
    // The day series and the due counts are updated before the bank check below. They therefore
    // include answers to questions that have since been dropped from the bank.
    const QDate d = dayOf(at);
    perDay[d].first += 1;
    perDay[d].second += correct;
    if (wasDue && d == today) ++doneToday;
    // The seven-day window is today and the six days before it. On day 8 (2026-12-09) it starts at
    // 2026-12-03, so answers from day 1 drop out.
    if (wasDue && d > today.addDays(-7) && d <= today) ++done7d;
    if (!subOfQ.count(q)) continue;  // no longer in the bank
    PerQuestion& p = perQ[q];
    // first records the result of the first answer, and latest is overwritten by each later
    // answer, so it ends as the most recent result.
    if (p.attempts == 0) p.first = correct;
    p.latest = correct;
    ++p.attempts;
    p.correct += correct;
    // Answers stored without a time add to attempts but not to timed or totalMs, so they do not
    // pull the average down.
    if (!ms.isNull()) {
      ++p.timed;
      p.ms += ms.toLongLong();
    }
    Tally& m = byMode[mode];
    ++m.attempts;
    m.correct += correct;
    if (!ms.isNull()) {
      ++m.timed;
      m.totalMs += ms.toLongLong();
    }
    modeQuestions[mode].insert(q);
  }
  // Per-question figures are folded into their subcategory, and each subcategory is folded into
  // both its category and the overall total. All three levels therefore sum the same answers.
  for (const auto& [q, p] : perQ) {
    Tally& t = bySub[subOfQ[q]];
    ++t.attempted;
    t.latestCorrect += p.latest;
    t.firstCorrect += p.first;
    t.attempts += p.attempts;
    t.correct += p.correct;
    t.timed += p.timed;
    t.totalMs += p.ms;
  }
  Tally all;
  for (const auto& [sub, t] : bySub) {
    for (Tally* into : {&byCat[catOfSub[sub]], &all}) {
      into->available += t.available;
      into->attempted += t.attempted;
      into->latestCorrect += t.latestCorrect;
      into->firstCorrect += t.firstCorrect;
      into->attempts += t.attempts;
      into->correct += t.correct;
      into->timed += t.timed;
      into->totalMs += t.totalMs;
    }
  }
  // Counts pass through unchanged, while accuracy and the average go through share and average, so
  // an empty area gives null.
  auto areaJson = [](const QString& id, const Tally& t) {
    return json{{"id", id.toStdString()},
                {"available", t.available},
                {"attempted", t.attempted},
                {"latest_correct", t.latestCorrect},
                {"attempts", t.attempts},
                {"accuracy", share(t.correct, t.attempts)},
                {"avg_response_ms", average(t.totalMs, t.timed)}};
  };
  json categories = json::array(), subcategories = json::array();
  for (const QString& c : cats) categories.push_back(areaJson(c, byCat[c]));
  for (const QString& s : subs) subcategories.push_back(areaJson(s, bySub[s]));

  // A subcategory is weak when it has at least five answers and under 60 % of them are right. The
  // list runs from the lowest accuracy, then the most answers, then by id. With 1/5, 2/5 and 3/5,
  // the first two are weak in that order, and the third, at exactly 60 %, is not.
  std::vector<std::pair<QString, Tally>> weakList;
  for (const auto& [sub, t] : bySub)
    if (t.attempts >= 5 && double(t.correct) / double(t.attempts) < 0.6)
      weakList.emplace_back(sub, t);
  std::sort(weakList.begin(), weakList.end(), [](const auto& a, const auto& b) {
    const double ka = double(a.second.correct) / double(a.second.attempts);
    const double kb = double(b.second.correct) / double(b.second.attempts);
    if (ka != kb) return ka < kb;
    if (a.second.attempts != b.second.attempts) return a.second.attempts > b.second.attempts;
    return a.first < b.first;
  });
  json weak = json::array();
  for (const auto& w : weakList) weak.push_back(w.first.toStdString());

  json byModeJson = json::object();
  // All three modes appear even when unused, with zeros and null ratios. unique counts the
  // distinct questions answered in that mode.
  for (const char* mode : {"practice", "review", "mock"}) {
    const Tally& t = byMode[mode];
    byModeJson[mode] = {{"attempts", t.attempts},
                        {"unique", (long long)modeQuestions[mode].size()},
                        {"correct", t.correct},
                        {"accuracy", share(t.correct, t.attempts)},
                        {"avg_response_ms", average(t.totalMs, t.timed)}};
  }

  json daily = json::array(), weekly = json::array();
  // The daily series has thirty entries, oldest first, ending today, with zeros for days without
  // answers. On 2026-12-05 the first entry is 2026-11-06 and index 25 is 2026-12-01.
  for (int i = 29; i >= 0; --i) {
    const QDate d = today.addDays(-i);
    const auto it = perDay.find(d);
    daily.push_back({{"day", d.toString(Qt::ISODate).toStdString()},
                     {"answered", it == perDay.end() ? 0 : it->second.first},
                     {"correct", it == perDay.end() ? 0 : it->second.second}});
  }
  // Qt numbers Monday as 1, so this steps back to the Monday of the current week. 2026-12-05 is a
  // Saturday (6), and stepping 1 − 6 = −5 days gives 2026-11-30. Twelve weeks then run oldest
  // first, each summing its seven days.
  const QDate monday = today.addDays(1 - today.dayOfWeek());
  for (int i = 11; i >= 0; --i) {
    const QDate from = monday.addDays(-7 * i);
    int answered = 0, correct = 0;
    for (int k = 0; k < 7; ++k)
      if (const auto it = perDay.find(from.addDays(k)); it != perDay.end()) {
        answered += it->second.first;
        correct += it->second.second;
      }
    weekly.push_back({{"week", from.toString(Qt::ISODate).toStdString()},
                      {"answered", answered},
                      {"correct", correct}});
  }
  // perDay iterates in date order, and a day extends the run only if it directly follows the
  // previous active day. Days 0, 1, 2 and 4 give runs of 1, 2, 3 and 1, so longest is 3.
  int longest = 0, run = 0, current = 0;
  QDate prev;
  for (const auto& [d, counts] : perDay) {
    if (d > today || counts.first == 0) continue;
    run = (prev.isValid() && prev.addDays(1) == d) ? run + 1 : 1;
    longest = std::max(longest, run);
    prev = d;
  }
  // The last run is current only while its last day is today or yesterday. After activity on day 4
  // it is 1 on day 5 and 0 from day 6 on.
  if (prev.isValid() && prev >= today.addDays(-1)) current = run;
  const auto todayIt = perDay.find(today);

  // done_today and done_7d come from answers marked was_due; the other five counts come from the
  // schedule rows below.
  json revision = {{"in_schedule", 0}, {"due_now", 0},          {"overdue", 0},
                   {"flagged", 0},     {"repeatedly_wrong", 0}, {"done_today", doneToday},
                   {"done_7d", done7d}};
  r = db.exec(
      "SELECT r.question_id, r.flagged, r.lapses, r.due_at FROM revision_schedule r"
      " WHERE r.user_id = ?",
      {userId});
  while (r.next()) {
    if (!subOfQ.count(r.value(0).toString())) continue;
    const bool flagged = r.value(1).toInt() == 1;
    const int lapses = r.value(2).toInt();
    const bool noDate = r.value(3).isNull();
    const std::int64_t due = r.value(3).toLongLong();
    // A row is in the schedule only after a miss (lapses above zero) or a flag. A row without a
    // due date is due at once, while overdue needs a date before the start of today.
    const bool scheduled = lapses > 0 || flagged;
    auto bump = [&](const char* key, bool on) { revision[key] = revision[key].get<int>() + on; };
    bump("in_schedule", scheduled);
    bump("due_now", scheduled && (noDate || due <= nowMs));
    bump("overdue", scheduled && !noDate && due < todayStart);
    bump("flagged", flagged);
    bump("repeatedly_wrong", lapses >= 2);
  }
  long long blanks = 0;
  // Only finished papers add their unanswered count; a paper that was started but never finished
  // is left out.
  r = db.exec("SELECT unanswered FROM qb_mocks WHERE user_id = ? AND finished_at IS NOT NULL",
              {userId});
  while (r.next()) blanks += r.value(0).toLongLong();

  // unique_incorrect counts every attempted question whose latest answer was wrong.
  // first_try_accuracy divides the questions right on the first try by the distinct questions
  // attempted.
  return {{"totals",
           {{"available", all.available},
            {"unique_attempted", all.attempted},
            {"unique_correct", all.latestCorrect},
            {"unique_incorrect", all.attempted - all.latestCorrect},
            {"unanswered", blanks},
            {"attempts", all.attempts},
            {"correct_attempts", all.correct},
            {"accuracy", share(all.correct, all.attempts)},
            {"first_try_accuracy", share(all.firstCorrect, all.attempted)},
            {"avg_response_ms", average(all.totalMs, all.timed)}}},
          {"by_mode", byModeJson},
          {"categories", categories},
          {"subcategories", subcategories},
          {"weak", weak},
          {"daily", daily},
          {"weekly", weekly},
          {"streak", {{"current", current}, {"longest", longest}}},
          {"today",
           {{"answered", todayIt == perDay.end() ? 0 : todayIt->second.first},
            {"correct", todayIt == perDay.end() ? 0 : todayIt->second.second}}},
          {"revision", revision}};
}

}  // namespace

// Each test starts its own BankServer with the fixture bank, which holds 10 questions in 2
// categories and 3 subcategories, as emptyHistory shows.
class TestQbankAnalytics : public QObject {
  Q_OBJECT

 private slots:
  // A new user with no answers still gets the full structure: bank sizes, series of full length
  // with zeros, null for every ratio and average, and default goals of 30 questions a day with no
  // exam date.
  void emptyHistory() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const json a = u.analytics();
    QCOMPARE(a["totals"]["available"].get<int>(), 10);
    QCOMPARE(a["totals"]["unique_attempted"].get<int>(), 0);
    QVERIFY(a["totals"]["accuracy"].is_null());
    QVERIFY(a["totals"]["first_try_accuracy"].is_null());
    QVERIFY(a["totals"]["avg_response_ms"].is_null());
    for (const char* mode : {"practice", "review", "mock"}) {
      QCOMPARE(a["by_mode"][mode]["attempts"].get<int>(), 0);
      QVERIFY(a["by_mode"][mode]["accuracy"].is_null());
    }
    QCOMPARE(a["categories"].size(), std::size_t(2));
    QCOMPARE(a["subcategories"].size(), std::size_t(3));
    QCOMPARE((*area(a["categories"], "cat-a"))["available"].get<int>(), 7);
    QVERIFY((*area(a["categories"], "cat-a"))["accuracy"].is_null());
    QCOMPARE_JSON(a["weak"], json::array());
    QCOMPARE(a["daily"].size(), std::size_t(30));
    QCOMPARE(a["weekly"].size(), std::size_t(12));
    QCOMPARE(a["streak"]["current"].get<int>(), 0);
    QCOMPARE(a["today"]["answered"].get<int>(), 0);
    QCOMPARE(a["revision"]["in_schedule"].get<int>(), 0);
    QCOMPARE_JSON(a["mocks"], json::array());
    QCOMPARE(a["goals"]["daily_questions"].get<int>(), 30);
    QVERIFY(a["goals"]["exam_date"].is_null());
  }

  void knownHistory() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    // A second user answers first, so any leak between users would change the first user's
    // figures.
    User other = newUser(b.srv, "b@example.com");
    other.answer("a1-2", 1, 777);
    other.answer("a1-3", 0, 777);
    playHistory(b, u);

    // Day 1, after the answers.
    json a = u.analytics();
    // On day 1 the user has answered on days 0 and 1, so both streak values are 2.
    QCOMPARE(a["streak"]["current"].get<int>(), 2);
    QCOMPARE(a["streak"]["longest"].get<int>(), 2);
    QCOMPARE(a["today"]["answered"].get<int>(), 5);
    QCOMPARE(a["revision"]["done_today"].get<int>(), 3);  // a2-1, b1-2 and a1-4 were due

    // On day 4 (2026-12-05) a1-3 is flagged. This user never answered it, so it enters the
    // schedule with no lapses.
    moveTo(b, u, 4);
    u.flag("a1-3", true);
    a = u.analytics();
    const json t = a["totals"];
    QCOMPARE(t["available"].get<int>(), 10);
    // There are seven distinct questions across 11 answers. first_try_accuracy is 2/7 because only
    // b1-1 and a2-3 were right on the first try.
    QCOMPARE(t["unique_attempted"].get<int>(), 7);
    QCOMPARE(t["unique_correct"].get<int>(), 3);    // b1-1, a2-3, a1-4
    QCOMPARE(t["unique_incorrect"].get<int>(), 4);  // a1-1, a2-1, b1-2, b1-3
    QCOMPARE(t["attempts"].get<int>(), 11);
    QCOMPARE(t["correct_attempts"].get<int>(), 4);
    QCOMPARE(t["accuracy"].get<double>(), 4.0 / 11);
    QCOMPARE(t["first_try_accuracy"].get<double>(), 2.0 / 7);
    QCOMPARE(t["avg_response_ms"].get<int>(), 23636);  // 260 000 / 11
    QCOMPARE(t["unanswered"].get<int>(), 0);

    const json m = a["by_mode"];
    QCOMPARE(m["practice"]["attempts"].get<int>(), 6);
    QCOMPARE(m["practice"]["unique"].get<int>(), 6);
    QCOMPARE(m["practice"]["accuracy"].get<double>(), 2.0 / 6);
    QCOMPARE(m["practice"]["avg_response_ms"].get<int>(), 35000);
    QCOMPARE(m["review"]["attempts"].get<int>(), 5);
    QCOMPARE(m["review"]["unique"].get<int>(), 5);
    QCOMPARE(m["review"]["accuracy"].get<double>(), 0.4);
    QCOMPARE(m["review"]["avg_response_ms"].get<int>(), 10000);
    QCOMPARE(m["mock"]["attempts"].get<int>(), 0);
    QVERIFY(m["mock"]["avg_response_ms"].is_null());

    const json& catA = *area(a["categories"], "cat-a");
    QCOMPARE(catA["available"].get<int>(), 7);
    QCOMPARE(catA["attempted"].get<int>(), 4);
    QCOMPARE(catA["latest_correct"].get<int>(), 2);
    QCOMPARE(catA["attempts"].get<int>(), 6);
    QCOMPARE(catA["accuracy"].get<double>(), 2.0 / 6);
    QCOMPARE(catA["avg_response_ms"].get<int>(), 26667);  // 160 000 / 6
    const json& catB = *area(a["categories"], "cat-b");
    QCOMPARE(catB["attempted"].get<int>(), 3);
    QCOMPARE(catB["latest_correct"].get<int>(), 1);
    QCOMPARE(catB["attempts"].get<int>(), 5);
    QCOMPARE(catB["avg_response_ms"].get<int>(), 20000);
    const json& subA1 = *area(a["subcategories"], "sub-a1");
    QCOMPARE(subA1["available"].get<int>(), 4);
    QCOMPARE(subA1["attempted"].get<int>(), 2);
    QCOMPARE(subA1["attempts"].get<int>(), 3);
    const json& subB1 = *area(a["subcategories"], "sub-b1");
    QCOMPARE(subB1["accuracy"].get<double>(), 0.4);
    // sub-b1 has 5 answers with 2 right (40 %).
    QCOMPARE_JSON(a["weak"], json::array({"sub-b1"}));  // sub-a2 has only three answers

    // Days: two active days, everything else empty, oldest first.
    const json daily = a["daily"];
    QCOMPARE(daily.size(), std::size_t(30));
    QCOMPARE(daily.back()["day"].get<std::string>(), std::string("2026-12-05"));
    QCOMPARE(daily.front()["day"].get<std::string>(), std::string("2026-11-06"));
    QCOMPARE(daily[25]["day"].get<std::string>(), std::string("2026-12-01"));
    QCOMPARE(daily[25]["answered"].get<int>(), 6);
    QCOMPARE(daily[25]["correct"].get<int>(), 2);
    QCOMPARE(daily[26]["answered"].get<int>(), 5);
    QCOMPARE(daily[26]["correct"].get<int>(), 2);
    int total = 0;
    for (const auto& d : daily) total += d["answered"].get<int>();
    QCOMPARE(total, 11);
    const json weekly = a["weekly"];
    QCOMPARE(weekly.size(), std::size_t(12));
    // 2026-11-30 is the Monday of the week holding 2026-12-05, and both active days fall in that
    // week, so it holds all 11 answers. weekly[10] is the week before, which is empty.
    QCOMPARE(weekly.back()["week"].get<std::string>(), std::string("2026-11-30"));
    QCOMPARE(weekly.back()["answered"].get<int>(), 11);
    QCOMPARE(weekly.back()["correct"].get<int>(), 4);
    QCOMPARE(weekly[10]["answered"].get<int>(), 0);

    // The last active day is day 1 and today is day 4, so the run has ended.
    QCOMPARE(a["streak"]["current"].get<int>(), 0);  // nothing on days 2, 3 or 4
    QCOMPARE(a["streak"]["longest"].get<int>(), 2);
    QCOMPARE(a["today"]["answered"].get<int>(), 0);

    const json r = a["revision"];
    QCOMPARE(r["in_schedule"].get<int>(), 6);  // a1-1, a2-1, b1-2, b1-3, a1-4 and the flagged a1-3
    QCOMPARE(r["due_now"].get<int>(), 6);
    // Due before today: a1-1, a2-1, b1-2, b1-3, and a1-4 (right on day 1 after a miss: day 3).
    QCOMPARE(r["overdue"].get<int>(), 5);
    QCOMPARE(r["flagged"].get<int>(), 1);
    QCOMPARE(r["repeatedly_wrong"].get<int>(), 2);  // a2-1, b1-2
    QCOMPARE(r["done_today"].get<int>(), 0);
    QCOMPARE(r["done_7d"].get<int>(), 3);

    // Eight days on, the day-1 revisions have left the seven-day window.
    moveTo(b, u, 8);
    QCOMPARE(u.analytics()["revision"]["done_7d"].get<int>(), 0);

    // The other user's answers never mix in.
    other.renew();
    // The other user's figures hold only its own two answers, and the first user's flag on a1-3
    // does not appear.
    const json o = other.analytics();
    QCOMPARE(o["totals"]["attempts"].get<int>(), 2);
    QCOMPARE(o["revision"]["flagged"].get<int>(), 0);
  }

  // Fifteen answers, five per subcategory, give accuracies of 20 %, 40 % and 60 %. a1 then b1 must
  // be listed, and the 60 % area is left out because the threshold is strictly below 60 %.
  void weakestFirstAndTheThreshold() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    // sub-a1: 1 of 5 right (20 %); sub-b1: 2 of 5 (40 %); sub-a2: 3 of 5 (60 %, not weak).
    const std::vector<std::pair<const char*, int>> answers = {
        {"a1-1", 1}, {"a1-2", 0}, {"a1-3", 0}, {"a1-4", 0}, {"a1-1", 0},
        {"b1-1", 1}, {"b1-2", 1}, {"b1-3", 0}, {"b1-1", 0}, {"b1-2", 0},
        {"a2-1", 1}, {"a2-2", 1}, {"a2-3", 1}, {"a2-1", 0}, {"a2-2", 0}};
    for (const auto& [q, c] : answers) u.answer(q, c);
    QCOMPARE_JSON(u.analytics()["weak"], json::array({"sub-a1", "sub-b1"}));
    // Four answers are not enough evidence.
    BankServer b2;
    User v = newUser(b2.srv, "v@example.com");
    for (const char* q : {"a1-1", "a1-2", "a1-3", "a1-4"}) v.answer(q, 0);
    QCOMPARE_JSON(v.analytics()["weak"], json::array());
  }

  void streakAcrossDays() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    // Answers on days 0, 1, 2 and 4 at 10:00 UTC leave a gap on day 3, giving a longest streak of
    // 3 and a current streak of 1.
    for (int day : {0, 1, 2, 4}) {
      moveTo(b, u, day);
      u.answer("a1-1", 1);
    }
    json s = u.analytics()["streak"];
    QCOMPARE(s["current"].get<int>(), 1);
    QCOMPARE(s["longest"].get<int>(), 3);
    // At 23:00 on day 5 the last active day is still yesterday, so the streak lives. At 00:00 on
    // day 6 it is two days back, and the streak drops to 0.
    moveTo(b, u, 5, 23);  // still alive until day 5 ends
    QCOMPARE(u.analytics()["streak"]["current"].get<int>(), 1);
    moveTo(b, u, 6, 0);
    s = u.analytics()["streak"];
    QCOMPARE(s["current"].get<int>(), 0);
    QCOMPARE(s["longest"].get<int>(), 3);
  }

  void daysFollowTheTimeZone_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("day");
    QTest::addRow("London") << "Europe/London"
                            << "2026-12-01";
    QTest::addRow("Tokyo") << "Asia/Tokyo"
                           << "2026-12-02";
    QTest::addRow("Honolulu") << "Pacific/Honolulu"
                              << "2026-12-01";
  }
  // The server's time_zone decides which day an answer belongs to. 20:00 UTC on 2026-12-01 is
  // 20:00 that day in London in December, 05:00 on 12-02 in Tokyo (+9) and 10:00 on 12-01 in
  // Honolulu (−10). The active day must also be the last daily entry, that is, today.
  void daysFollowTheTimeZone() {
    QFETCH(QString, zone);
    QFETCH(QString, day);
    BankServer b([zone](Settings& s) { s.raw["time_zone"] = zone.toStdString(); });
    User u = newUser(b.srv, "a@example.com");
    b.srv.clock().set(QDateTime(QDate(2026, 12, 1), QTime(20, 0), Qt::UTC).toMSecsSinceEpoch());
    u.renew();
    u.answer("a1-1", 1);
    const json a = u.analytics();
    std::string active;
    for (const auto& d : a["daily"])
      if (d["answered"].get<int>() > 0) active = d["day"];
    QCOMPARE(QString::fromStdString(active), day);
    QCOMPARE(QString::fromStdString(a["daily"].back()["day"].get<std::string>()), day);
    QCOMPARE(a["today"]["answered"].get<int>(), 1);
  }

  void goalsAndMocks() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    // The goal row is written through the REST upsert with on_conflict=user_id and
    // merge-duplicates; any 2xx status is accepted.
    const auto g = b.srv.call(
        "POST", "/rest/v1/user_goals?on_conflict=user_id",
        json{{"user_id", u.s.userId}, {"daily_questions", 45}, {"exam_date", "2027-05-04"}},
        u.s.accessToken, {{"Prefer", "resolution=merge-duplicates"}});
    QVERIFY2(g.status / 100 == 2, g.body.c_str());
    // Paper i answers its first i + 1 questions with 1 and leaves the rest blank (−1), running 600
    // + i seconds on the test clock. The mini paper has five questions, so the scores are 1, 2 and
    // 3 with 4, 3 and 2 blanks.
    for (int i = 0; i < 3; ++i) {
      const json paper = u.call({{"action", "mock_start"}, {"format", "mini"}});
      b.srv.clock().advanceS(600 + i);
      json answers = json::array(), times = json::array();
      for (std::size_t k = 0; k < paper["questions"].size(); ++k) {
        answers.push_back(k < std::size_t(i + 1) ? 1 : -1);
        times.push_back(1000);
      }
      u.call({{"action", "mock_finish"},
              {"mock", paper["id"]},
              {"answers", answers},
              {"times", times}});
    }
    // A paper started and never finished is no result.
    u.call({{"action", "mock_start"}, {"format", "mini"}});
    const json a = u.analytics();
    QCOMPARE(a["goals"]["daily_questions"].get<int>(), 45);
    QCOMPARE(a["goals"]["exam_date"].get<std::string>(), std::string("2027-05-04"));
    QCOMPARE(a["mocks"].size(), std::size_t(3));
    // The list runs newest first, so index 0 is the third paper, with score 3 and two blanks; its
    // 602 seconds are reported as 11 minutes.
    QCOMPARE(a["mocks"][0]["score"].get<int>(), 3);  // newest first
    QCOMPARE(a["mocks"][2]["score"].get<int>(), 1);
    QCOMPARE(a["mocks"][0]["unanswered"].get<int>(), 2);
    QCOMPARE(a["mocks"][0]["minutes_used"].get<int>(), 11);
    // These are the blanks of the three finished papers; the unfinished paper adds none.
    QCOMPARE(a["totals"]["unanswered"].get<int>(), 4 + 3 + 2);
  }

  // The kept summaries against a count from scratch, over a random history in practice, review
  // and mock modes with flags, clock jumps of seconds to days and answers on both sides of
  // midnight in the server's time zone; then after an import that drops a question.
  void summariesMatchHistory_data() {
    // Each row fixes a time zone and a random seed, so a failing history can be replayed exactly.
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("seed");
    QTest::addRow("Kolkata") << "Asia/Kolkata" << 1;
    QTest::addRow("London") << "Europe/London" << 2;
    QTest::addRow("Honolulu") << "Pacific/Honolulu" << 3;
  }
  void summariesMatchHistory() {
    QFETCH(QString, zone);
    QFETCH(int, seed);
    // The hourly and daily limits are raised far above what 90 steps can use, so the limits refuse
    // no answer or paper.
    BankServer b([zone](Settings& s) {
      s.raw["time_zone"] = zone.toStdString();
      s.raw["qbank_hourly_limit"] = "100000";
      s.raw["qbank_daily_limit"] = "100000";
    });
    const QTimeZone tz(zone.toUtf8());
    User u = newUser(b.srv, "a@example.com");
    User other = newUser(b.srv, "b@example.com");
    std::mt19937 rng{unsigned(seed)};
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const std::vector<std::string> ids = {"a1-1", "a1-2", "a1-3", "a1-4", "a2-1",
                                          "a2-2", "a2-3", "b1-1", "b1-2", "b1-3"};
    // Compares the server's analytics with expectedAnalytics key by key, over the keys of the
    // expected object only. The message shows both values, and when and step locate the failure.
    const auto check = [&](const char* when, int step) {
      const json got = u.analytics();
      const json want = expectedAnalytics(b.srv.server().db(), QString::fromStdString(u.s.userId),
                                          b.srv.clock().nowMs(), tz);
      for (auto it = want.begin(); it != want.end(); ++it) {
        const std::string what = std::string(when) + " step " + std::to_string(step) + ": " +
                                 it.key() + "\n got  " + got.value(it.key(), json()).dump() +
                                 "\n want " + it.value().dump();
        QVERIFY2(got.value(it.key(), json()) == it.value(), what.c_str());
      }
    };
    // Served sets stand for what the app shows before each answer.
    const auto fresh = [&] {
      // fresh runs once before the loop and again whenever more than 30 minutes of clock have
      // passed since it last ran.
      u.renew();
      u.practiceIds({{"filter", "all"}});
    };
    fresh();
    std::int64_t sinceRenew = 0;
    int crossings = 0;
    for (int step = 0; step < 90; ++step) {
      const std::int64_t before = b.srv.clock().nowMs();
      const int move = pick(100);
      // Clock moves depend on move. From 90 to 99 the clock jumps one to three days plus 0 to 23
      // hours. From 80 to 89 it goes to 23:50–23:58 local on the same day, or 1 to 5 hours forward
      // if that time has passed. From 65 to 79 it moves 1 to 6 hours, and otherwise from 20 s to
      // just under 20 min.
      std::int64_t by = 20000 + std::int64_t(pick(20 * 60)) * 1000;  // 20 s … 20 min
      if (move >= 90) {
        by = kDay * (1 + pick(3)) + kHour * pick(24);
      } else if (move >= 80) {
        // Shortly before local midnight, so the next answers fall on both sides of it.
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(before, tz);
        const std::int64_t lateEvening =
            QDateTime(local.date(), QTime(23, 50 + pick(9)), tz).toMSecsSinceEpoch();
        by = lateEvening > before ? lateEvening - before : kHour * (1 + pick(5));
      } else if (move >= 65) {
        by = kHour * (1 + pick(6));
      }
      // The clock advances in whole seconds. crossings counts the steps whose local date changed,
      // and the test requires at least three.
      b.srv.clock().advanceS(by / 1000);
      if (QDateTime::fromMSecsSinceEpoch(before, tz).date() !=
          QDateTime::fromMSecsSinceEpoch(b.srv.clock().nowMs(), tz).date())
        ++crossings;
      sinceRenew += by;
      if (sinceRenew > 30 * 60 * 1000) {
        fresh();
        sinceRenew = 0;
      }
      // Actions depend on action. Under 55 it is a practice answer and from 55 to 74 a review
      // answer. From 75 to 82 it is a whole mini paper with about a quarter of the answers blank,
      // and from 83 to 92 a flag set or cleared. The rest are answers by the other user, which
      // must never reach u's figures.
      const int action = pick(100);
      const std::string& q = ids[std::size_t(pick(int(ids.size())))];
      if (action < 55) {
        // A third of practice answers are 0 and the rest are any value from 0 to 4; times run from
        // 1 s to just under 91 s.
        u.answer(q, pick(3) == 0 ? 0 : pick(5), 1000 + pick(90000), "practice");
      } else if (action < 75) {
        u.answer(q, pick(5), 1000 + pick(90000), "review");
      } else if (action < 83) {
        const json paper = u.call({{"action", "mock_start"}, {"format", "mini"}});
        b.srv.clock().advanceS(60 + pick(540));
        json answers = json::array(), times = json::array();
        for (std::size_t k = 0; k < paper["questions"].size(); ++k) {
          answers.push_back(pick(4) == 0 ? -1 : pick(5));
          times.push_back(500 + pick(60000));
        }
        u.call({{"action", "mock_finish"},
                {"mock", paper["id"]},
                {"answers", answers},
                {"times", times}});
      } else if (action < 93) {
        u.flag(q, pick(2) == 0);
      } else {
        other.renew();
        other.practiceIds({{"filter", "all"}});
        other.answer(q, pick(5));
      }
      // Every tenth step (steps 9, 19, …, 89) compares the figures in the middle of the history.
      if (step % 10 == 9) check("after", step);
    }
    QVERIFY2(crossings >= 3, "the history should cross local midnight several times");
    check("at the end", 90);

    // An import without b1-3: the figures count only what the bank now holds.
    qb::Bank smaller = fixtureBank(b.bankDir.path());
    smaller.questions.removeLast();
    const auto cfg = qb::QbankConfig::from(b.srv.server());
    qb::storeBank(b.srv.server().db(), smaller, cfg.imagesDir, b.srv.clock().nowMs());
    check("after the import", 91);
    b.srv.clock().advanceS(60);
    // One answer after the import checks that the stored summaries keep matching once new answers
    // arrive.
    u.answer("a1-1", 1);
    check("after the import and an answer", 92);
  }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestQbankAnalytics)
#include "tst_qbank_analytics.moc"
