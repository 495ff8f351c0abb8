// my_analytics on a fixture with a known history: every total, the figures per mode, topic and
// subtopic, weak subtopics, the daily and weekly series with their empty periods, streaks in the
// server's time zone, the revision counts, papers and goals.
#include <QTest>

#include "qbank_fixture.h"

using namespace qbank_test;
using nlohmann::json;

namespace {

const json* area(const json& list, const std::string& id) {
  for (const auto& e : list)
    if (e["id"] == id) return &e;
  return nullptr;
}

void moveTo(BankServer& b, User& u, int day, int hour = 10) {
  b.srv.clock().set(
      QDateTime(QDate(2026, 12, 1).addDays(day), QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch());
  u.renew();
}

// Day 0 and day 1 of the shared history (see the expectations in knownHistory).
void playHistory(BankServer& b, User& u) {
  u.answer("a1-1", 0, 10000);
  u.answer("a2-1", 0, 20000);
  u.answer("b1-1", 1, 30000);
  u.answer("b1-2", 0, 40000);
  u.answer("a1-4", 0, 50000);
  u.answer("a2-3", 1, 60000);
  moveTo(b, u, 1);
  u.answer("a2-1", 0, 10000, "review");
  u.answer("b1-2", 0, 10000, "review");
  u.answer("b1-1", 1, 10000, "review");
  u.answer("b1-3", 0, 10000, "review");
  u.answer("a1-4", 1, 10000, "review");
}

}  // namespace

class TestQbankAnalytics : public QObject {
  Q_OBJECT

 private slots:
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
    User other = newUser(b.srv, "b@example.com");
    other.answer("a1-2", 1, 777);
    other.answer("a1-3", 0, 777);
    playHistory(b, u);

    // Day 1, after the answers.
    json a = u.analytics();
    QCOMPARE(a["streak"]["current"].get<int>(), 2);
    QCOMPARE(a["streak"]["longest"].get<int>(), 2);
    QCOMPARE(a["today"]["answered"].get<int>(), 5);
    QCOMPARE(a["revision"]["done_today"].get<int>(), 3);  // a2-1, b1-2 and a1-4 were due

    moveTo(b, u, 4);
    u.flag("a1-3", true);
    a = u.analytics();
    const json t = a["totals"];
    QCOMPARE(t["available"].get<int>(), 10);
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
    QCOMPARE(weekly.back()["week"].get<std::string>(), std::string("2026-11-30"));
    QCOMPARE(weekly.back()["answered"].get<int>(), 11);
    QCOMPARE(weekly.back()["correct"].get<int>(), 4);
    QCOMPARE(weekly[10]["answered"].get<int>(), 0);

    QCOMPARE(a["streak"]["current"].get<int>(), 0);  // nothing on days 2, 3 or 4
    QCOMPARE(a["streak"]["longest"].get<int>(), 2);
    QCOMPARE(a["today"]["answered"].get<int>(), 0);

    const json r = a["revision"];
    QCOMPARE(r["in_schedule"].get<int>(), 6);  // a1-1, a2-1, b1-2, b1-3, a1-4 and the flagged a1-3
    QCOMPARE(r["due_now"].get<int>(), 6);
    QCOMPARE(r["overdue"].get<int>(), 4);  // due before today: a1-1, a2-1, b1-2, b1-3
    QCOMPARE(r["flagged"].get<int>(), 1);
    QCOMPARE(r["repeatedly_wrong"].get<int>(), 2);  // a2-1, b1-2
    QCOMPARE(r["done_today"].get<int>(), 0);
    QCOMPARE(r["done_7d"].get<int>(), 3);

    // Eight days on, the day-1 revisions have left the seven-day window.
    moveTo(b, u, 8);
    QCOMPARE(u.analytics()["revision"]["done_7d"].get<int>(), 0);

    // The other user's answers never mix in.
    other.renew();
    const json o = other.analytics();
    QCOMPARE(o["totals"]["attempts"].get<int>(), 2);
    QCOMPARE(o["revision"]["flagged"].get<int>(), 0);
  }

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
    for (int day : {0, 1, 2, 4}) {
      moveTo(b, u, day);
      u.answer("a1-1", 1);
    }
    json s = u.analytics()["streak"];
    QCOMPARE(s["current"].get<int>(), 1);
    QCOMPARE(s["longest"].get<int>(), 3);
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
    const auto g = b.srv.call(
        "POST", "/rest/v1/user_goals?on_conflict=user_id",
        json{{"user_id", u.s.userId}, {"daily_questions", 45}, {"exam_date", "2027-05-04"}},
        u.s.accessToken, {{"Prefer", "resolution=merge-duplicates"}});
    QVERIFY2(g.status / 100 == 2, g.body.c_str());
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
    QCOMPARE(a["mocks"][0]["score"].get<int>(), 3);  // newest first
    QCOMPARE(a["mocks"][2]["score"].get<int>(), 1);
    QCOMPARE(a["mocks"][0]["unanswered"].get<int>(), 2);
    QCOMPARE(a["mocks"][0]["minutes_used"].get<int>(), 11);
    QCOMPARE(a["totals"]["unanswered"].get<int>(), 4 + 3 + 2);
  }
};

QTEST_GUILESS_MAIN(TestQbankAnalytics)
#include "tst_qbank_analytics.moc"
