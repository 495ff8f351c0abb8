// The function qbank end to end on an in-process server: service sessions and sealing, every
// practice filter and restriction on a known history, the revision order, the schedule's
// intervals, search, mock papers, limits, pictures and the walls between users.
#include <QTest>
#include <atomic>
#include <thread>

#include "qbank/install.h"
#include "qbank/limits.h"
#include "qbank_fixture.h"

using namespace qbank_test;
using nlohmann::json;
using Ids = std::set<std::string>;

Q_DECLARE_METATYPE(json)

namespace {

Ids idsOf(const json& questions) {
  Ids out;
  for (const auto& q : questions) out.insert(q["id"].get<std::string>());
  return out;
}

QString show(const Ids& ids) {
  QStringList l;
  for (const auto& i : ids) l << QString::fromStdString(i);
  return l.join(QLatin1Char(','));
}

}  // namespace

class TestQbankServer : public QObject {
  Q_OBJECT

 private slots:
  // ---- sessions and sealing -----------------------------------------------------------
  void sessionHandsOutKeyAndFormats() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const json reply = u.openSession();
    QCOMPARE(u.key.size(), std::size_t(32));
    const json formats = reply["config"]["mock_formats"];
    QCOMPARE(formats.size(), std::size_t(2));
    QCOMPARE(formats[0]["code"].get<std::string>(), std::string("mini"));
    QCOMPARE(formats[0]["questions"].get<int>(), 5);
    QCOMPARE(formats[0]["minutes"].get<int>(), 10);
    QCOMPARE(formats[1]["name"].get<std::string>(), std::string("Big paper"));
    // Each session gets a fresh key.
    const std::string first = u.key;
    u.openSession();
    QVERIFY(u.key != first);
  }

  void sealedRepliesOpenOnlyWithTheSessionKey() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const auto r =
        u.raw({{"action", "practice"}, {"filter", "all"}, {"limit", 3}, {"talmere", false}});
    QCOMPARE(r.status, 200);
    QVERIFY(r.json.contains("iv") && r.json.contains("ct"));
    QVERIFY(!r.json.contains("questions"));  // nothing readable outside the seal
    QCOMPARE(crypto::fromBase64(r.json["iv"].get<std::string>())->size(), std::size_t(12));
    const auto opened = qb::openReply(u.key, r.json);
    QVERIFY(opened);
    QCOMPARE((*opened)["questions"].size(), std::size_t(3));
    QVERIFY(!qb::openReply(crypto::randomBytes(32), r.json));
    // The same request twice never reuses a nonce.
    const auto r2 =
        u.raw({{"action", "practice"}, {"filter", "all"}, {"limit", 3}, {"talmere", false}});
    QVERIFY(r2.json["iv"] != r.json["iv"]);
  }

  void newerSessionReplacesTheKey() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const std::string oldKey = u.key;
    u.openSession();
    const auto r = u.raw({{"action", "search"}, {"query", "hernia"}});
    QCOMPARE(r.status, 200);
    QVERIFY(qb::openReply(u.key, r.json));
    QVERIFY(!qb::openReply(oldKey, r.json));
  }

  void sessionRequired() {
    BankServer b([](Settings& s) { s.raw["qbank_session_ttl_s"] = "600"; });
    User u(b.srv, User::signUp(b.srv, "a@example.com"));
    const json practice = {
        {"action", "practice"}, {"filter", "all"}, {"limit", 1}, {"talmere", false}};
    // Before any session.
    auto r = u.raw(practice);
    QCOMPARE(r.status, 412);
    QCOMPARE(r.json["error"].get<std::string>(), std::string("session_required"));
    u.openSession();
    QCOMPARE(u.raw(practice).status, 200);
    // Within the lifetime, then past it (the access token is still valid).
    b.srv.clock().advanceS(599);
    QCOMPARE(u.raw(practice).status, 200);
    b.srv.clock().advanceS(2);
    r = u.raw(practice);
    QCOMPARE(r.status, 412);
    QCOMPARE(r.json["error"].get<std::string>(), std::string("session_required"));
    // A second sign-in is another auth session: it has no service session of its own yet,
    // and opening one leaves the first device's session alone.
    u.openSession();
    User other(b.srv, b.srv.signIn("a@example.com", "correct horse battery"));
    QCOMPARE(other.raw(practice).status, 412);
    other.openSession();
    QCOMPARE(other.raw(practice).status, 200);
    QCOMPARE(u.raw(practice).status, 200);
    QVERIFY(qb::openReply(u.key, u.raw(practice).json));
  }

  void notAuthenticated_data() {
    QTest::addColumn<QString>("token");
    QTest::addRow("no token") << "";
    QTest::addRow("garbage") << "not.a.token";
    QTest::addRow("anonymous") << "<publishable>";
  }
  void notAuthenticated() {
    QFETCH(QString, token);
    BankServer b;
    const std::string t = token == "<publishable>" ? b.srv.publishableKey() : token.toStdString();
    for (const char* action : {"session", "practice"}) {
      const auto r = b.srv.call("POST", "/functions/v1/qbank", json{{"action", action}}, t);
      QCOMPARE(r.status, 401);
      QCOMPARE(r.json["error"].get<std::string>(), std::string("not_authenticated"));
    }
  }

  void badRequests_data() {
    QTest::addColumn<json>("body");
    QTest::addRow("no action") << json{{"filter", "all"}};
    QTest::addRow("unknown action") << json{{"action", "export_all"}};
    QTest::addRow("unknown filter")
        << json{{"action", "practice"}, {"filter", "easy"}, {"limit", 5}};
    QTest::addRow("negative limit")
        << json{{"action", "practice"}, {"filter", "all"}, {"limit", -1}};
    QTest::addRow("categories not a list") << json{{"action", "practice"}, {"categories", "cat-a"}};
    QTest::addRow("talmere not boolean") << json{{"action", "practice"}, {"talmere", "yes"}};
    QTest::addRow("unknown question")
        << json{{"action", "answer"}, {"question", "zz"}, {"chosen", 0}};
    QTest::addRow("option past the end")
        << json{{"action", "answer"}, {"question", "a1-1"}, {"chosen", 5}};
    QTest::addRow("negative option")
        << json{{"action", "answer"}, {"question", "a1-1"}, {"chosen", -1}};
    QTest::addRow("option as text")
        << json{{"action", "answer"}, {"question", "a1-1"}, {"chosen", "1"}};
    QTest::addRow("mock mode") << json{
        {"action", "answer"}, {"question", "a1-1"}, {"chosen", 1}, {"mode", "mock"}};
    QTest::addRow("unknown practice session")
        << json{{"action", "answer"}, {"question", "a1-1"}, {"chosen", 1}, {"session", "nope"}};
    QTest::addRow("search too short") << json{{"action", "search"}, {"query", "  ab  "}};
    QTest::addRow("search not text") << json{{"action", "search"}, {"query", 12345}};
    QTest::addRow("unknown format") << json{{"action", "mock_start"}, {"format", "huge"}};
    QTest::addRow("unknown paper") << json{{"action", "mock_finish"},
                                           {"mock", "nope"},
                                           {"answers", json::array()},
                                           {"times", json::array()}};
  }
  void badRequests() {
    QFETCH(json, body);
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const auto r = u.raw(body);
    QCOMPARE(r.status, 400);
    QCOMPARE(r.json["error"].get<std::string>(), std::string("bad_request"));
    // Nothing was recorded by a refused answer.
    QCOMPARE(u.analytics()["totals"]["attempts"].get<int>(), 0);
  }

  void malformedBodyIsRefused() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const auto r =
        b.srv.callRaw("POST", "/functions/v1/qbank", "{\"action\": \"practice\",", u.s.accessToken);
    QCOMPARE(r.status, 400);
    QCOMPARE(r.json["error"].get<std::string>(), std::string("bad_request"));
  }

  // ---- practice sets ------------------------------------------------------------------
  void questionsComeWithoutAnswers() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const json set =
        u.call({{"action", "practice"}, {"filter", "all"}, {"limit", 50}, {"talmere", false}});
    QCOMPARE(set["questions"].size(), std::size_t(10));
    QVERIFY(set["session"].is_string() && !set["session"].get<std::string>().empty());
    for (const auto& q : set["questions"]) {
      for (const char* secret :
           {"answer", "explanation", "option_notes", "learning_points", "references"})
        QVERIFY2(!q.contains(secret), secret);
      QCOMPARE(q["options"].size(), std::size_t(5));
      QVERIFY(q["ref"].is_number_integer());
      if (q["id"] == "a1-2") {
        QCOMPARE(q["image"].get<std::string>(),
                 b.srv.server().publicUrl() + "/storage/v1/object/public/question-images/a1-2.png");
        QCOMPARE(q["credit"].get<std::string>(), std::string("Diagram: fixture"));
      } else if (q["id"] != "b1-3") {
        QVERIFY(!q.contains("image"));
      }
      if (q["id"] == "a1-1") {
        QCOMPARE(q["talmere"].get<bool>(), true);
        QCOMPARE(q["subject"].get<std::string>(), std::string("S1"));
        QCOMPARE(q["category_id"].get<std::string>(), std::string("cat-a"));
        QCOMPARE(q["subcategory_id"].get<std::string>(), std::string("sub-a1"));
      }
    }
  }

  void limitIsCapped() {
    BankServer b([](Settings& s) { s.raw["qbank_max_set"] = "4"; });
    User u = newUser(b.srv, "a@example.com");
    QCOMPARE(u.practiceIds({{"filter", "all"}, {"limit", 1000}}).size(), std::size_t(4));
    QCOMPARE(u.practiceIds({{"filter", "all"}, {"limit", 2}}).size(), std::size_t(2));
    QCOMPARE(u.practiceIds({{"filter", "all"}, {"limit", 0}}).size(), std::size_t(0));
  }

  void filters_data() {
    QTest::addColumn<json>("request");
    QTest::addColumn<QString>("expected");  // ids, comma-separated
    QTest::addColumn<int>("daysLater");
    const QString all = "a1-1,a1-2,a1-3,a1-4,a2-1,a2-2,a2-3,b1-1,b1-2,b1-3";
    QTest::addRow("all") << json{{"filter", "all"}} << all << 0;
    QTest::addRow("unseen") << json{{"filter", "unseen"}} << "a1-3,a1-4,a2-2,a2-3,b1-2,b1-3" << 0;
    QTest::addRow("wrong: latest answer wrong") << json{{"filter", "wrong"}} << "a1-1,a2-1" << 0;
    QTest::addRow("bookmarked") << json{{"filter", "bookmarked"}} << "a2-2" << 0;
    QTest::addRow("flagged") << json{{"filter", "flagged"}} << "b1-2" << 0;
    QTest::addRow("review today: only the flag") << json{{"filter", "review"}} << "b1-2" << 0;
    QTest::addRow("review next day") << json{{"filter", "review"}} << "a1-1,a2-1,b1-2" << 1;
    QTest::addRow("topic") << json{{"filter", "all"}, {"categories", {"cat-b"}}} << "b1-1,b1-2,b1-3"
                           << 0;
    QTest::addRow("subtopic") << json{{"filter", "all"}, {"subcategories", {"sub-a2"}}}
                              << "a2-1,a2-2,a2-3" << 0;
    QTest::addRow("topic or subtopic")
        << json{{"filter", "all"}, {"categories", {"cat-b"}}, {"subcategories", {"sub-a2"}}}
        << "a2-1,a2-2,a2-3,b1-1,b1-2,b1-3" << 0;
    QTest::addRow("subject") << json{{"filter", "all"},
                                     {"subcategories", {"sub-a1"}},
                                     {"subject", "S1"}}
                             << "a1-1" << 0;
    QTest::addRow("high yield") << json{{"filter", "all"}, {"talmere", true}} << "a1-1" << 0;
    QTest::addRow("images only") << json{{"filter", "all"}, {"images", true}} << "a1-2,b1-3" << 0;
    QTest::addRow("text only unseen")
        << json{{"filter", "unseen"}, {"images", false}} << "a1-3,a1-4,a2-2,a2-3,b1-2" << 0;
    QTest::addRow("wrong in a topic")
        << json{{"filter", "wrong"}, {"categories", {"cat-b"}}} << "" << 0;
    QTest::addRow("empty topic list means all")
        << json{{"filter", "wrong"}, {"categories", json::array()}} << "a1-1,a2-1" << 0;
  }
  void filters() {
    QFETCH(json, request);
    QFETCH(QString, expected);
    QFETCH(int, daysLater);
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    // Known history: two wrong, two right, one bookmark, one flag; another user's answers
    // must not count.
    u.answer("a1-1", 0);
    u.answer("a1-2", 1);
    u.answer("a2-1", 3);
    u.answer("b1-1", 1);
    u.bookmark("a2-2");
    u.flag("b1-2", true);
    User other = newUser(b.srv, "b@example.com");
    other.answer("b1-3", 0);
    other.flag("a1-3", true);
    other.bookmark("a1-4");
    if (daysLater) {
      b.srv.clock().advanceS(daysLater * 24 * 3600);
      u.renew();
    }
    Ids want;
    for (const QString& id : expected.split(',', Qt::SkipEmptyParts)) want.insert(id.toStdString());
    const Ids got = u.practiceIds(request);
    QVERIFY2(got == want, qPrintable(show(got)));
  }

  void unflaggedQuestionLeavesFlaggedAndReview() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    u.flag("a1-3", true);
    QCOMPARE(u.practiceIds({{"filter", "review"}}), Ids{"a1-3"});
    u.flag("a1-3", false);
    QVERIFY(u.practiceIds({{"filter", "flagged"}}).empty());
    QVERIFY(u.practiceIds({{"filter", "review"}}).empty());
  }

  void revisionOrder() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    // Day 0.
    u.answer("a1-1", 0);  // wrong once                         -> wrong last time
    u.answer("a2-1", 0);  // wrong (and again on day 1)         -> wrong more than once
    u.answer("b1-1", 1);  // right, in a weak subtopic          -> weak topic
    u.answer("b1-2", 0);  // wrong (and again on day 1)         -> wrong more than once
    u.answer("a1-4", 0);  // wrong, then right on day 1         -> other due (day 4)
    u.answer("a2-3", 1);  // right, not scheduled               -> not in the set
    b.srv.clock().advanceS(24 * 3600);
    u.renew();
    u.answer("a2-1", 0, 1000, "review");
    u.answer("b1-2", 0, 1000, "review");
    u.answer("b1-1", 1, 1000, "review");
    u.answer("b1-3", 0, 1000, "review");  // wrong once           -> wrong last time
    u.answer("a1-4", 1, 1000, "review");
    // sub-b1 now has five answers, two right: weak.
    b.srv.clock().advanceS(3 * 24 * 3600);
    u.renew();
    u.flag("a1-3", true);  // never answered                      -> flagged
    // Never answered and not flagged: a1-2, a2-2                 -> not yet attempted

    const json set =
        u.call({{"action", "practice"}, {"filter", "revision"}, {"limit", 50}, {"talmere", false}});
    std::vector<std::string> order;
    for (const auto& q : set["questions"]) order.push_back(q["id"].get<std::string>());
    const std::vector<Ids> groups = {{"a2-1", "b1-2"}, {"a1-1", "b1-3"}, {"b1-1"},
                                     {"a1-3"},         {"a1-4"},         {"a1-2", "a2-2"}};
    std::size_t at = 0;
    QStringList seen;
    for (const auto& id : order) seen << QString::fromStdString(id);
    for (const Ids& g : groups) {
      Ids got;
      for (std::size_t i = 0; i < g.size() && at < order.size(); ++i) got.insert(order[at++]);
      QVERIFY2(got == g, qPrintable(seen.join(',')));
    }
    QCOMPARE(order.size(), at);
    // Within "wrong last time" the longer overdue comes first.
    QCOMPARE(order[2], std::string("a1-1"));

    // A limit keeps the front of the order.
    const Ids front = u.practiceIds({{"filter", "revision"}, {"limit", 3}});
    QCOMPARE(front.size(), std::size_t(3));
    QVERIFY(front.count("a2-1") && front.count("b1-2"));
    // The revision set and the review set agree on what is due.
    QCOMPARE(u.practiceIds({{"filter", "review"}}),
             (Ids{"a2-1", "b1-2", "a1-1", "b1-3", "a1-3", "a1-4"}));

    // Flagged, a question of a weak subtopic with no date of its own stays with the weak ones,
    // ahead of the other flagged question. (Were the two in one group, their order would be a
    // toss: the set is asked for several times.)
    u.flag("b1-1", true);
    for (int i = 0; i < 8; ++i) {
      const json again = u.call(
          {{"action", "practice"}, {"filter", "revision"}, {"limit", 6}, {"talmere", false}});
      std::vector<std::string> next;
      for (const auto& q : again["questions"]) next.push_back(q["id"].get<std::string>());
      QCOMPARE(next.size(), std::size_t(6));
      QCOMPARE(next[4], std::string("b1-1"));
      QCOMPARE(next[5], std::string("a1-3"));
    }
  }

  // The weak subtopics' group is shuffled whole: its due reviews (missed once, then right) do
  // not always come after its questions never answered, where a short set would leave them out.
  void revisionWeakGroupIsShuffled() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    for (const char* id : {"a1-1", "a1-2", "a1-4"}) u.answer(id, 0);  // day 0: wrong
    b.srv.clock().advanceS(24 * 3600);
    u.renew();
    for (const char* id : {"a1-1", "a1-2", "a1-4"}) u.answer(id, 1, 1000, "review");  // right
    // sub-a1: six answers, three right: weak. a1-3 never answered; the others due on day 3.
    b.srv.clock().advanceS(3 * 24 * 3600);
    u.renew();
    int neverAnsweredFirst = 0;
    for (int i = 0; i < 12; ++i) {
      const json set = u.call(
          {{"action", "practice"}, {"filter", "revision"}, {"limit", 4}, {"talmere", false}});
      Ids got;
      for (const auto& q : set["questions"]) got.insert(q["id"].get<std::string>());
      QCOMPARE(got, (Ids{"a1-1", "a1-2", "a1-3", "a1-4"}));
      neverAnsweredFirst += set["questions"][0]["id"] == "a1-3";
    }
    QVERIFY2(neverAnsweredFirst < 12, "the question never answered came first every time");
  }

  void scheduleIntervals() {
    // wrong -> next day; right -> 2 days; right -> 6 days; wrong -> next day again.
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    auto dueNow = [&] { return u.practiceIds({{"filter", "review"}}).count("a1-1") == 1; };
    auto moveTo = [&](int day, int hour) {
      b.srv.clock().set(
          QDateTime(QDate(2026, 12, 1).addDays(day), QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch());
      u.renew();
    };
    u.answer("a1-1", 0);  // day 0, 10:00
    QVERIFY(!dueNow());
    moveTo(0, 23);
    QVERIFY(!dueNow());
    moveTo(1, 0);
    QVERIFY(dueNow());
    u.answer("a1-1", 1);  // day 1: due day 3
    moveTo(2, 23);
    QVERIFY(!dueNow());
    moveTo(3, 0);
    QVERIFY(dueNow());
    u.answer("a1-1", 1);  // day 3: due day 9
    moveTo(8, 23);
    QVERIFY(!dueNow());
    moveTo(9, 0);
    QVERIFY(dueNow());
    u.answer("a1-1", 0);  // a miss: back to the next day
    moveTo(10, 0);
    QVERIFY(dueNow());
    // A question answered right the first time is not put into the schedule.
    u.answer("a1-2", 1);
    moveTo(40, 0);
    QVERIFY(!u.practiceIds({{"filter", "review"}}).count("a1-2"));
  }

  // A miss practised again minutes later is still due the next day: an answer before the due
  // day is no review of its own, and only answers to due questions count as revised.
  void earlyAnswersDoNotPushTheScheduleOut() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    auto revision = [&] { return u.analytics()["revision"]; };
    u.answer("a1-1", 0);  // day 0, 10:00
    b.srv.clock().advanceS(5 * 60);
    u.answer("a1-1", 1);
    b.srv.clock().advanceS(5 * 60);
    u.answer("a1-1", 1);
    json rev = revision();
    QCOMPARE(rev["in_schedule"].get<int>(), 1);
    QCOMPARE(rev["due_now"].get<int>(), 0);
    QCOMPARE(rev["done_today"].get<int>(), 0);
    b.srv.clock().set(day0() + 14 * kHour);  // day 1, 00:00 in London
    u.renew();
    QCOMPARE(revision()["due_now"].get<int>(), 1);
    QVERIFY(u.practiceIds({{"filter", "review"}}).count("a1-1"));
    u.answer("a1-1", 1);
    rev = revision();
    QCOMPARE(rev["due_now"].get<int>(), 0);
    QCOMPARE(rev["done_today"].get<int>(), 1);
  }

  // With an exam date ahead, no question is put after it.
  void examDateCapsTheSchedule() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    auto r = b.srv.call(
        "POST", "/rest/v1/user_goals?on_conflict=user_id",
        json{{"user_id", u.s.userId}, {"daily_questions", 30}, {"exam_date", "2026-12-03"}},
        u.s.accessToken, {{"Prefer", "resolution=merge-duplicates"}});
    QVERIFY2(r.status / 100 == 2, r.body.c_str());
    auto moveTo = [&](int day, int hour) {
      b.srv.clock().set(
          QDateTime(QDate(2026, 12, 1).addDays(day), QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch());
      u.renew();
    };
    auto dueNow = [&] { return u.practiceIds({{"filter", "review"}}).count("a1-1") == 1; };
    u.answer("a1-1", 0);  // day 0: due day 1
    moveTo(1, 10);
    QVERIFY(dueNow());
    u.answer("a1-1", 1);  // day 1: the model's gap would end after the exam day
    moveTo(1, 23);
    QVERIFY(!dueNow());
    moveTo(2, 0);  // the exam day
    QVERIFY(dueNow());
  }

  // ---- answers ------------------------------------------------------------------------
  void answerReplyCarriesThePack() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const json set =
        u.call({{"action", "practice"}, {"filter", "all"}, {"limit", 1}, {"talmere", false}});
    const std::string qid = set["questions"][0]["id"];
    json r = u.call({{"action", "answer"},
                     {"question", qid},
                     {"chosen", 1},
                     {"mode", "practice"},
                     {"session", set["session"]},
                     {"ms", 4200}});
    QCOMPARE(r["correct"].get<bool>(), true);
    QCOMPARE(r["answer"].get<int>(), 1);
    QCOMPARE(r["explanation"].get<std::string>(), std::string("Bravo is right."));
    QCOMPARE(r["option_notes"].size(), std::size_t(5));
    QCOMPARE(r["learning_points"][0].get<std::string>(), std::string("Point"));
    QCOMPARE(r["references"][1]["pmid"].get<std::string>(), std::string("1234"));
    // The calendar date as stored: the start of the day in UTC would be the day before west of it.
    QCOMPARE(r["reviewed_at"].get<std::string>(), std::string("2026-10-14"));
    r = u.answer(qid, 4);
    QCOMPARE(r["correct"].get<bool>(), false);
    QCOMPARE(r["answer"].get<int>(), 1);
  }

  void answerTimesAreClamped() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    u.answer("a1-1", 1, 99999999);
    u.answer("a1-2", 1, -50);
    const json t = u.analytics()["totals"];
    QCOMPARE(t["attempts"].get<int>(), 2);
    QCOMPARE(t["avg_response_ms"].get<int>(), 1800000);  // (3 600 000 + 0) / 2
  }

  // Answer packs only for questions handed out to this user within the last day, and none for
  // a question of the user's running mock paper.
  void answersOnlyForServedQuestions_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("status");
    QTest::addRow("never served") << "none" << 400;
    QTest::addRow("in a practice set") << "practice" << 200;
    QTest::addRow("in search results") << "search" << 200;
    QTest::addRow("in a practice set a day ago") << "practice, a day later" << 400;
    QTest::addRow("in a practice set almost a day ago") << "practice, 23 hours later" << 200;
    QTest::addRow("served to another user") << "other user" << 400;
    QTest::addRow("on the running mock paper") << "mock" << 400;
    QTest::addRow("on a practice set and the running paper") << "practice and mock" << 400;
    QTest::addRow("on a mock paper already marked") << "mock, marked" << 200;
  }

  void answersOnlyForServedQuestions() {
    QFETCH(QString, how);
    QFETCH(int, status);
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    User other = newUser(b.srv, "b@example.com");
    std::string question = "b1-1";  // the one search for "inguinal hernia" finds
    auto practiceAll = [](const User& who) {
      return who.practiceIds({{"filter", "all"}, {"limit", 10}});
    };
    if (how.startsWith("practice")) QCOMPARE(practiceAll(u).size(), std::size_t(10));
    if (how == "search")
      QCOMPARE(idsOf(u.call({{"action", "search"}, {"query", "inguinal hernia"}})["questions"]),
               Ids{"b1-1"});
    if (how == "other user") practiceAll(other);
    if (how.contains("mock")) {
      const json paper = u.call({{"action", "mock_start"}, {"format", "mini"}});
      question = paper["questions"][0]["id"];
      if (how.endsWith("marked"))
        u.call({{"action", "mock_finish"},
                {"mock", paper["id"]},
                {"answers", {1, 1, 1, 1, 1}},
                {"times", {1, 1, 1, 1, 1}}});
    }
    if (how.endsWith("a day later") || how.endsWith("23 hours later")) {
      b.srv.clock().advanceS(how.endsWith("a day later") ? 24 * 3600 : 23 * 3600);
      u.renew();
    }
    const HttpResult r =
        u.raw({{"action", "answer"}, {"question", question}, {"chosen", 1}, {"ms", 1000}});
    QCOMPARE(r.status, status);
    if (status == 400) {
      QCOMPARE_JSON(r.json, json({{"error", "bad_request"}}));
      QCOMPARE(u.analytics()["totals"]["attempts"].get<int>(), 0);
    } else {
      QCOMPARE(qb::openReply(u.key, r.json).value()["answer"].get<int>(), 1);
    }
  }

  // A request sent again (its reply could not be opened) is the same answer, recorded once; any
  // other difference makes it a new one.
  void repeatedAnswerIsRecordedOnce_data() {
    QTest::addColumn<json>("second");       // changes to the first request
    QTest::addColumn<int>("afterS");        // seconds between the two
    QTest::addColumn<bool>("sessionless");  // both sent without a practice session (a search set)
    QTest::addColumn<int>("recorded");
    QTest::addRow("sent again at once") << json::object() << 0 << false << 1;
    QTest::addRow("sent again within seconds") << json::object() << 8 << false << 1;
    // The app gives a request up after 30 s; the user checks again: one set, one answer.
    QTest::addRow("sent again after the app's time-out") << json::object() << 45 << false << 1;
    QTest::addRow("sent again within seconds, no set") << json::object() << 8 << true << 1;
    QTest::addRow("the same later, no set") << json::object() << 12 << true << 2;
    QTest::addRow("another option") << json{{"chosen", 0}} << 0 << false << 2;
    QTest::addRow("another practice session") << json{{"session", "second"}} << 0 << false << 2;
    QTest::addRow("without the practice session") << json{{"session", nullptr}} << 0 << false << 2;
    QTest::addRow("in review mode") << json{{"mode", "review"}} << 0 << false << 2;
  }

  void repeatedAnswerIsRecordedOnce() {
    QFETCH(json, second);
    QFETCH(int, afterS);
    QFETCH(bool, sessionless);
    QFETCH(int, recorded);
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    auto practice = [&] {
      return u.call({{"action", "practice"}, {"filter", "all"}, {"limit", 10}, {"talmere", false}});
    };
    const json set = practice();
    const json otherSet = practice();
    json first = {{"action", "answer"}, {"question", "a2-1"},        {"chosen", 1},
                  {"ms", 4000},         {"session", set["session"]}, {"mode", "practice"}};
    if (sessionless) first.erase("session");
    json again = first;
    for (auto it = second.begin(); it != second.end(); ++it)
      again[it.key()] =
          it.key() == "session" && it.value() == "second" ? otherSet["session"] : it.value();
    const json a = u.call(first);
    b.srv.clock().advanceS(afterS);
    const json c = u.call(again);
    QCOMPARE(c["correct"].get<bool>(), again["chosen"] == 1);
    QCOMPARE(c["answer"].get<int>(), a["answer"].get<int>());
    const json an = u.analytics();
    QCOMPARE(an["totals"]["attempts"].get<int>(), recorded);
    QCOMPARE(an["today"]["answered"].get<int>(), recorded);
  }

  void hugeTimesAreClampedBeforeConversion_data() {
    QTest::addColumn<double>("ms");
    QTest::addColumn<qlonglong>("stored");
    QTest::addRow("beyond any integer") << 1e300 << qlonglong(3600000);
    QTest::addRow("just beyond 64 bits") << 1e19 << qlonglong(3600000);
    QTest::addRow("below any integer") << -1e300 << qlonglong(0);
    QTest::addRow("fraction") << 1234.9 << qlonglong(1234);
  }

  void hugeTimesAreClampedBeforeConversion() {
    QFETCH(double, ms);
    QFETCH(qlonglong, stored);
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const json set =
        u.call({{"action", "practice"}, {"filter", "all"}, {"limit", 1}, {"talmere", false}});
    const json r = u.call({{"action", "answer"},
                           {"question", set["questions"][0]["id"]},
                           {"chosen", 1},
                           {"session", set["session"]},
                           {"ms", ms}});
    QVERIFY(r["correct"].get<bool>());
    QSqlQuery q = b.srv.server().db().exec("SELECT ms FROM qb_answers");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), stored);
  }

  // ---- mock papers --------------------------------------------------------------------
  void mockPaperIsSpreadAndTimed() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const json paper = u.call({{"action", "mock_start"}, {"format", "mini"}});
    QVERIFY(paper["id"].is_string());
    QCOMPARE(paper["ends_at"].get<std::string>(), std::string("2026-12-01T10:10:00.000Z"));
    QCOMPARE(paper["questions"].size(), std::size_t(5));
    int inA = 0;
    for (const auto& q : paper["questions"]) {
      QVERIFY(!q.contains("answer"));
      inA += q["category_id"] == "cat-a" ? 1 : 0;
    }
    // 7 of the 10 questions are in cat-a: 3.5 and 1.5 seats, the tie to the larger topic.
    QCOMPARE(inA, 4);
    QCOMPARE(idsOf(paper["questions"]).size(), std::size_t(5));
    // A format longer than the bank gets every question once (another user: a new paper leaves
    // out the questions of one still running).
    const json big =
        newUser(b.srv, "b@example.com").call({{"action", "mock_start"}, {"format", "big"}});
    QCOMPARE(idsOf(big["questions"]).size(), std::size_t(10));
  }

  // An import that fails leaves the pictures of the bank in use as they were (it says "nothing
  // was imported"); one that succeeds replaces them. Nothing half-placed is left behind.
  void aFailedImportChangesNoPicture() {
    BankServer b;
    const auto cfg = qb::QbankConfig::from(b.srv.server());
    const QDir served(QString::fromStdString(cfg.imagesDir.string()));
    auto bytesOf = [](const QString& path) {
      QFile f(path);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    const QByteArray before = bytesOf(served.filePath("a1-2.png"));
    {
      QFile f(b.bankDir.filePath("images/a1-2.png"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("\x89PNG redrawn");
    }
    qb::Bank bank = fixtureBank(b.bankDir.path());
    bank.questions[2].image = QStringLiteral("b1-3.png");  // a picture already there, the same

    // The store fails late in the import's transaction.
    Db& db = b.srv.server().db();
    db.exec("ALTER TABLE qb_mock_formats RENAME TO qb_mock_formats_away");
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             qb::storeBank(db, bank, cfg.imagesDir, b.srv.clock().nowMs()));
    QCOMPARE(bytesOf(served.filePath("a1-2.png")), before);
    auto leftovers = [&] {
      return served.entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".incoming"));
    };
    QCOMPARE(leftovers(), QStringList{});

    db.exec("ALTER TABLE qb_mock_formats_away RENAME TO qb_mock_formats");
    const auto report = qb::storeBank(db, bank, cfg.imagesDir, b.srv.clock().nowMs());
    QCOMPARE(report.images, 2);
    QCOMPARE(bytesOf(served.filePath("a1-2.png")), QByteArray("\x89PNG redrawn"));
    QCOMPARE(bytesOf(served.filePath("b1-3.png")), bytesOf(b.bankDir.filePath("images/b1-3.png")));
    QCOMPARE(leftovers(), QStringList{});
  }

  void mockOnEmptyBank() {
    BankServer b({}, false);
    qb::Bank bank = fixtureBank(b.bankDir.path());
    bank.questions.clear();
    qb::storeBank(b.srv.server().db(), bank, qb::QbankConfig::from(b.srv.server()).imagesDir,
                  day0());
    User u = newUser(b.srv, "a@example.com");
    const auto r = u.raw({{"action", "mock_start"}, {"format", "mini"}});
    QCOMPARE(r.status, 422);
    QCOMPARE(r.json["error"].get<std::string>(), std::string("empty"));
    // An empty practice set is no error.
    QVERIFY(u.practiceIds({{"filter", "all"}}).empty());
  }

  void mockMarkingOwnershipAndRepeat() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    User other = newUser(b.srv, "b@example.com");
    const json paper = u.call({{"action", "mock_start"}, {"format", "mini"}});
    const std::string id = paper["id"];
    // Right, wrong, blank, right, blank.
    const json answers = {1, 0, -1, 1, -1};
    const json times = {1000, 2000, 0, 99999999, -5};
    const json finish = {
        {"action", "mock_finish"}, {"mock", id}, {"answers", answers}, {"times", times}};

    // Lists of the wrong length, an option past the end, another user: refused, nothing marked.
    json shortList = finish;
    shortList["answers"] = {1, 0, -1, 1};
    QCOMPARE(u.raw(shortList).status, 400);
    json badOption = finish;
    badOption["answers"] = {1, 0, 5, 1, -1};
    QCOMPARE(u.raw(badOption).status, 400);
    json badBlank = finish;
    badBlank["answers"] = {1, 0, -2, 1, -1};
    QCOMPARE(u.raw(badBlank).status, 400);
    const auto stolen = other.raw(finish);
    QCOMPARE(stolen.status, 400);
    QCOMPARE(stolen.json["error"].get<std::string>(), std::string("bad_request"));

    // Marked as sent up to its end (later submissions: tst_qbank_mocks).
    b.srv.clock().advanceS(9 * 60);
    const json result = u.call(finish);
    QCOMPARE(result["score"].get<int>(), 2);
    QCOMPARE(result["total"].get<int>(), 5);
    QCOMPARE(result["unanswered"].get<int>(), 2);
    QCOMPARE(result["results"].size(), std::size_t(5));
    for (const auto& r : result["results"]) {
      QCOMPARE(r["answer"].get<int>(), 1);
      QVERIFY(r["explanation"].is_string());
      QCOMPARE(r["option_notes"].size(), std::size_t(5));
    }
    QCOMPARE(idsOf(result["results"]), idsOf(paper["questions"]));

    // A repeat (a reply lost on the way) gives the same marking, even with other answers.
    json again = finish;
    again["answers"] = {1, 1, 1, 1, 1};
    const json second = u.call(again);
    QCOMPARE_JSON(second["score"], result["score"]);
    QCOMPARE_JSON(second["unanswered"], result["unanswered"]);

    // Recorded once, as mock answers; the blanks are counted apart.
    const json a = u.analytics();
    QCOMPARE(a["totals"]["attempts"].get<int>(), 3);
    QCOMPARE(a["totals"]["unanswered"].get<int>(), 2);
    QCOMPARE(a["by_mode"]["mock"]["attempts"].get<int>(), 3);
    QCOMPARE(a["by_mode"]["mock"]["avg_response_ms"].get<int>(), (1000 + 2000 + 3600000) / 3);
    QCOMPARE(a["by_mode"]["practice"]["attempts"].get<int>(), 0);
    QCOMPARE(a["mocks"].size(), std::size_t(1));
    QCOMPARE(a["mocks"][0]["name"].get<std::string>(), std::string("Mini paper"));
    QCOMPARE(a["mocks"][0]["score"].get<int>(), 2);
    QCOMPARE(a["mocks"][0]["total"].get<int>(), 5);
    QCOMPARE(a["mocks"][0]["unanswered"].get<int>(), 2);
    QCOMPARE(a["mocks"][0]["at"].get<std::string>(), std::string("2026-12-01T10:09:00.000Z"));
    QCOMPARE(other.analytics()["mocks"].size(), std::size_t(0));
    // The wrong mock answer put its question into the schedule.
    QCOMPARE(a["revision"]["in_schedule"].get<int>(), 1);
  }

  // ---- limits -------------------------------------------------------------------------
  void limits() {
    BankServer b([](Settings& s) {
      s.raw["qbank_hourly_limit"] = "8";
      s.raw["qbank_daily_limit"] = "12";
    });
    User u = newUser(b.srv, "a@example.com");
    QCOMPARE(u.practiceIds({{"filter", "all"}, {"limit", 5}}).size(), std::size_t(5));
    // Trimmed to what the hour still allows, then refused.
    QCOMPARE(u.practiceIds({{"filter", "all"}, {"limit", 5}}).size(), std::size_t(3));
    auto r = u.raw({{"action", "practice"}, {"filter", "all"}, {"limit", 5}, {"talmere", false}});
    QCOMPARE(r.status, 429);
    QCOMPARE(r.json["error"].get<std::string>(), std::string("rate_limited"));
    QCOMPARE(u.raw({{"action", "search"}, {"query", "patient"}}).status, 429);
    QCOMPARE(u.raw({{"action", "mock_start"}, {"format", "mini"}}).status, 429);
    // Answers are never limited.
    QCOMPARE(u.answer("a1-1", 1)["correct"].get<bool>(), true);
    // Another user has their own allowance.
    User other = newUser(b.srv, "b@example.com");
    QCOMPARE(other.practiceIds({{"filter", "all"}, {"limit", 5}}).size(), std::size_t(5));
    // The next hour: the day's remainder (4) is the bound; a 5-question paper does not fit.
    b.srv.clock().advanceS(3600);
    u.renew();
    QCOMPARE(u.raw({{"action", "mock_start"}, {"format", "mini"}}).status, 429);
    QCOMPARE(u.practiceIds({{"filter", "all"}, {"limit", 10}}).size(), std::size_t(4));
    QCOMPARE(
        u.raw({{"action", "practice"}, {"filter", "all"}, {"limit", 1}, {"talmere", false}}).status,
        429);
    // The next day starts afresh.
    b.srv.clock().advanceS(24 * 3600);
    u.renew();
    const json paper = u.call({{"action", "mock_start"}, {"format", "mini"}});
    QCOMPARE(paper["questions"].size(), std::size_t(5));
    // A mock submission is never limited, even with nothing left to serve.
    u.practiceIds({{"filter", "all"}, {"limit", 3}});
    QCOMPARE(
        u.raw({{"action", "practice"}, {"filter", "all"}, {"limit", 1}, {"talmere", false}}).status,
        429);
    const json done = u.call({{"action", "mock_finish"},
                              {"mock", paper["id"]},
                              {"answers", {1, 1, 1, 1, 1}},
                              {"times", {1, 1, 1, 1, 1}}});
    QCOMPARE(done["score"].get<int>(), 5);
  }

  // A request that read the clock just before the hour (or the day) turned, and reached the
  // store after a request of the same user from the new hour, keeps that one's count; past
  // windows still go.
  void servedCountsOfALateRequest() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const QString user = QString::fromStdString(u.s.userId);
    Db& db = b.srv.server().db();
    const QTimeZone utc = QTimeZone::utc();
    const std::int64_t turn =
        QDateTime(QDate(2026, 12, 2), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const int max = 1000;
    db.write([&] { qb::countServed(db, user, {"a1-1"}, turn - 3 * 3600000, utc); });
    db.write([&] { qb::countServed(db, user, {"a1-2", "a1-3"}, turn + 10, utc); });
    db.write([&] { qb::countServed(db, user, {"a1-4"}, turn - 10, utc); });
    QCOMPARE(qb::remainingAllowance(db, user, max, max, turn + 20, utc), max - 2);
    QCOMPARE(qb::remainingAllowance(db, user, max, max, turn - 5, utc), max - 1);
    QSqlQuery rows = db.exec("SELECT COUNT(*) FROM qb_served WHERE user_id = ?", {user});
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toInt(), 4);  // the last two hours and days; the oldest hour went
  }

  // ---- pictures -----------------------------------------------------------------------
  void imagesAreServedWithoutCredentials_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addRow("picture") << "a1-2.png" << 200;
    QTest::addRow("unknown") << "zz.png" << 404;
    QTest::addRow("parent") << "..%2Fcorvane.db" << 404;
    QTest::addRow("parent plain") << "../corvane.db" << 404;
    QTest::addRow("secrets") << "..%2Fsecrets.json" << 404;
    QTest::addRow("hidden") << ".incoming-a1-2.png" << 404;
  }
  void imagesAreServedWithoutCredentials() {
    QFETCH(QString, path);
    QFETCH(int, status);
    BankServer b;
    const auto r =
        b.srv.call("GET", "/storage/v1/object/public/question-images/" + path.toStdString(),
                   std::nullopt, {}, {}, false);
    QCOMPARE(r.status, status);
    if (status == 200) {
      QCOMPARE(r.header("Content-Type"), std::string("image/png"));
      QVERIFY(QByteArray::fromStdString(r.body).startsWith("\x89PNG fixture a1-2.png"));
    } else {
      QVERIFY(r.body.find("corvane") == std::string::npos);
    }
  }

  // One byte range is a partial reply that says so (it came as "200 OK" with four bytes, which a
  // cache would keep as the whole picture); more are refused: each range of a multi-range
  // request was a whole copy of the reply in memory.
  void imagesServeOneRangeOnly() {
    BankServer b;
    const std::string path = "/storage/v1/object/public/question-images/a1-2.png";
    auto r = b.srv.call("GET", path, std::nullopt, {}, {{"Range", "bytes=0-3"}}, false);
    QCOMPARE(r.status, 206);
    QCOMPARE(r.body, std::string("\x89PNG"));
    QVERIFY(r.header("Content-Range").rfind("bytes 0-3/", 0) == 0);
    std::string many = "bytes=0-";
    for (int i = 0; i < 500; ++i) many += ",0-";
    r = b.srv.call("GET", path, std::nullopt, {}, {{"Range", many}}, false);
    QCOMPARE(r.status, 416);
    QVERIFY(r.body.size() < 200);
    QCOMPARE(b.srv.call("GET", path, std::nullopt, {}, {}, false).status, 200);
  }

  // A set that serves nothing leaves no row; names longer than any in the bank are refused.
  void practiceRequestsThatNameNothing() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const QString sessions =
        QStringLiteral("SELECT COUNT(*) FROM qb_practice_sessions WHERE user_id = ?");
    const json none = u.call({{"action", "practice"},
                              {"filter", "all"},
                              {"limit", 0},
                              {"categories", json::array({"cat-a"})},
                              {"talmere", false}});
    QVERIFY(none["questions"].empty());
    const json nowhere = u.call({{"action", "practice"},
                                 {"filter", "all"},
                                 {"limit", 5},
                                 {"categories", json::array({"no-such-topic"})},
                                 {"talmere", false}});
    QVERIFY(nowhere["questions"].empty());
    QCOMPARE(corvane::backend::testing::countRows(b.srv.server(), sessions, u.s.userId), 0);
    const std::string longName(201, 'x');
    for (const json& body :
         {json{{"action", "practice"}, {"categories", json::array({longName})}},
          json{{"action", "practice"}, {"subcategories", json::array({"sub-a1", longName})}},
          json{{"action", "practice"}, {"subject", longName}}})
      QCOMPARE(u.raw(body).status, 400);
    QCOMPARE(corvane::backend::testing::countRows(b.srv.server(), sessions, u.s.userId), 0);
    u.call({{"action", "practice"}, {"filter", "all"}, {"limit", 1}, {"talmere", false}});
    QCOMPARE(corvane::backend::testing::countRows(b.srv.server(), sessions, u.s.userId), 1);
  }

  // ---- users are kept apart -----------------------------------------------------------
  void practiceSessionOfAnotherUserIsRefused() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    User other = newUser(b.srv, "b@example.com");
    const json set =
        other.call({{"action", "practice"}, {"filter", "all"}, {"limit", 1}, {"talmere", false}});
    const auto r = u.raw(
        {{"action", "answer"}, {"question", "a1-1"}, {"chosen", 1}, {"session", set["session"]}});
    QCOMPARE(r.status, 400);
    QCOMPARE(u.analytics()["totals"]["attempts"].get<int>(), 0);
  }

  void deletedUserTakesTheirHistory() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    u.answer("a1-1", 0);
    const json paper = u.call({{"action", "mock_start"}, {"format", "mini"}});
    const auto del = b.srv.call("POST", "/functions/v1/delete-account", json{{"confirm", "DELETE"}},
                                u.s.accessToken);
    QCOMPARE(del.status, 200);
    Db& db = b.srv.server().db();
    for (const char* table :
         {"qb_answers", "qb_state", "qb_mode_state", "qb_daily", "qb_mocks", "qb_served",
          "qb_practice_sessions", "qb_service_sessions", "revision_schedule"}) {
      QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
      QVERIFY(q.next());
      QVERIFY2(q.value(0).toInt() == 0, table);
    }
  }

  // ---- loading banks ------------------------------------------------------------------
  void reimportWithdrawsQuestionsButKeepsAnswers() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    u.answer("a1-1", 0);
    u.answer("b1-1", 1);
    qb::Bank next = fixtureBank(b.bankDir.path());
    next.questions.removeAt(0);  // a1-1 leaves the bank
    next.questions[6].stem = QStringLiteral("A changed stem about gallstones.");
    const auto report = qb::storeBank(b.srv.server().db(), next,
                                      qb::QbankConfig::from(b.srv.server()).imagesDir, day0());
    QCOMPARE(report.removed, 1);
    QCOMPARE(report.questions, 9);
    QVERIFY(!u.practiceIds({{"filter", "all"}}).count("a1-1"));
    QCOMPARE(u.call({{"action", "search"}, {"query", "gallstones"}})["questions"].size(),
             std::size_t(1));
    QCOMPARE(u.raw({{"action", "answer"}, {"question", "a1-1"}, {"chosen", 1}}).status, 400);
    // The history stays; figures count the bank as it now is.
    QSqlQuery q = b.srv.server().db().exec("SELECT COUNT(*) FROM qb_answers");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    const json a = u.analytics();
    QCOMPARE(a["totals"]["available"].get<int>(), 9);
    QCOMPARE(a["totals"]["unique_attempted"].get<int>(), 1);
  }

  void importRefusesABankWithProblems() {
    BankServer b;
    QTemporaryDir bad;
    QDir().mkpath(bad.filePath("questions"));
    QFile bankFile(bad.filePath("bank.json"));
    QVERIFY(bankFile.open(QIODevice::WriteOnly));
    bankFile.write(R"({"name": "Broken", "mock_formats": [], "categories": []})");
    bankFile.close();
    try {
      qb::importBank(b.srv.server().db(), bad.path().toStdString(),
                     b.srv.dataDir() / "question-images", day0());
      QFAIL("a bank with problems was imported");
    } catch (const std::runtime_error& e) {
      const QString text = QString::fromUtf8(e.what());
      QVERIFY2(text.contains("bank.json: mock_formats: must be a list of at least one format"),
               e.what());
      QVERIFY2(text.contains("bank.json: categories: must be a list"), e.what());
      QVERIFY2(text.contains("questions/: holds no question files"), e.what());
    }
    QCOMPARE(qb::catalogueEmpty(b.srv.server().db()), false);
    User u = newUser(b.srv, "a@example.com");
    QCOMPARE(u.practiceIds({{"filter", "all"}}).size(), std::size_t(10));
  }

  void importCommand() {
    QTemporaryDir data;
    const std::string sample = CORVANE_SAMPLE_BANK_DIR;
    QCOMPARE(runImportCommand({sample, "--data", data.path().toStdString(), "--log-level", "warn"}),
             0);
    QCOMPARE(runImportCommand(
                 {"/nonexistent/bank", "--data", data.path().toStdString(), "--log-level", "warn"}),
             1);
    QCOMPARE(runImportCommand({}), 2);
    Db db(std::filesystem::path(data.path().toStdString()) / "corvane.db");
    QSqlQuery q = db.exec("SELECT COUNT(*) FROM questions");
    QVERIFY(q.next());
    QVERIFY(q.value(0).toInt() >= 200);
  }

  void sampleBankIsServed() {
    BankServer b({}, false);
    const auto cfg = qb::QbankConfig::from(b.srv.server());
    const auto report =
        qb::importBank(b.srv.server().db(), CORVANE_SAMPLE_BANK_DIR, cfg.imagesDir, day0());
    QVERIFY(report.questions >= 200);
    QVERIFY(report.categories >= 8);
    User u = newUser(b.srv, "a@example.com");
    const json formats = u.openSession()["config"]["mock_formats"];
    QCOMPARE(formats.size(), std::size_t(3));
    const json set = u.call({{"action", "practice"},
                             {"filter", "all"},
                             {"images", true},
                             {"limit", 100},
                             {"talmere", false}});
    QVERIFY(set["questions"].size() >= 15);
    for (const auto& q : set["questions"]) {
      const std::string url = q["image"];
      const std::string path = url.substr(b.srv.server().publicUrl().size());
      const auto r = b.srv.call("GET", path, std::nullopt, {}, {}, false);
      QVERIFY2(r.status == 200, url.c_str());
      QVERIFY(q["credit"].is_string());
    }
    const json paper = u.call({{"action", "mock_start"}, {"format", formats[0]["code"]}});
    QCOMPARE(paper["questions"].size(), std::size_t(formats[0]["questions"].get<int>()));
  }

  void coreFixtureCatalogueWorks() {
    // Other areas' tests use the core fixture catalogue (loaded without the bank loader).
    TestServer srv(TestServerOptions{.confirmEmail = false});
    User u = newUser(srv, "a@example.com");
    QCOMPARE(u.practiceIds({{"filter", "all"}}).size(), std::size_t(6));
    QCOMPARE(u.answer("q2", 2)["correct"].get<bool>(), true);
    QCOMPARE(idsOf(u.call({{"action", "search"}, {"query", "fixture stem 4"}})["questions"]),
             Ids{"q4"});
  }
  void concurrentAnswersAndFinishesCountOnce() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const json paper = u.call({{"action", "mock_start"}, {"format", "mini"}});
    const json finish = {{"action", "mock_finish"},
                         {"mock", paper["id"]},
                         {"answers", {1, 1, 1, 0, -1}},
                         {"times", {1, 1, 1, 1, 1}}};
    // Forty answers to one question, each in a practice session of its own (the same answer in
    // one session within seconds would be one answer).
    std::vector<json> sessions;
    for (int i = 0; i < 40; ++i)
      sessions.push_back(u.call({{"action", "practice"},
                                 {"filter", "all"},
                                 {"limit", 1},
                                 {"talmere", false}})["session"]);
    // A question that is not on the paper: those of a running paper take no answers.
    std::string target;
    for (const char* q : {"a1-1", "a1-2", "a1-3", "a1-4", "a2-1", "a2-2"}) {
      bool onPaper = false;
      for (const auto& p : paper["questions"]) onPaper = onPaper || p["id"] == q;
      if (!onPaper) target = q;
    }
    u.served({target});
    std::atomic<int> ok{0}, finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < 10; ++i)
          ok += u.raw({{"action", "answer"},
                       {"question", target},
                       {"chosen", i % 2},
                       {"session", sessions[std::size_t(t * 10 + i)]},
                       {"ms", 1000}})
                    .status == 200;
        const auto r = u.raw(finish);
        if (r.status == 200 && qb::openReply(u.key, r.json).value()["score"] == 3) ++finished;
      });
    for (auto& t : threads) t.join();
    QCOMPARE(ok.load(), 40);
    QCOMPARE(finished.load(), 4);
    const json a = u.analytics();
    QCOMPARE(a["totals"]["attempts"].get<int>(), 44);  // 40 answers and the paper's 4, once
    QCOMPARE(a["by_mode"]["practice"]["attempts"].get<int>(), 40);
    QCOMPARE(a["by_mode"]["mock"]["attempts"].get<int>(), 4);
    QCOMPARE(a["today"]["answered"].get<int>(), 44);
    QCOMPARE(a["mocks"].size(), std::size_t(1));
  }
};

QTEST_GUILESS_MAIN(TestQbankServer)
#include "tst_qbank_server.moc"
