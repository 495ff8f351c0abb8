// Mock papers that survive a crash: answers saved while a paper runs, resuming it from another
// client, marking from the saved answers once its time is over, late submissions, papers left on
// purpose, and marking against the questions as they were at the start. Time is the test
// server's manual clock.
#include <QTest>
#include <algorithm>
#include <optional>

#include "qbank/mock_store.h"
#include "qbank_fixture.h"

using namespace qbank_test;
using nlohmann::json;

namespace {

constexpr std::int64_t kMinute = 60LL * 1000;

std::vector<std::string> idList(const json& questions) {
  std::vector<std::string> out;
  for (const auto& q : questions) out.push_back(q["id"].get<std::string>());
  return out;
}

struct Paper {
  std::string id;
  std::string endsAt;
  std::vector<std::string> ids;
};

Paper startMini(const User& u) {
  const json p = u.call({{"action", "mock_start"}, {"format", "mini"}});
  return {p["id"].get<std::string>(), p["ends_at"].get<std::string>(), idList(p["questions"])};
}

json save(const Paper& p, const json& answers) {
  return {{"action", "mock_save"}, {"mock", p.id}, {"answers", answers}};
}

json finish(const Paper& p, const json& answers) {
  json times = json::array();
  for (std::size_t i = 0; i < answers.size(); ++i) times.push_back(1000);
  return {{"action", "mock_finish"}, {"mock", p.id}, {"answers", answers}, {"times", times}};
}

// The same user on a fresh client: a new sign-in, so a new auth and service session.
User sameUserAgain(TestServer& srv, const std::string& email) {
  User u(srv, srv.signIn(email, "correct horse battery"));
  u.openSession();
  return u;
}

// One figure; the statement is finished at once so that it holds no read snapshot open.
int count(Db& db, const char* sql) {
  QSqlQuery q = db.exec(sql);
  const int n = q.next() ? q.value(0).toInt() : -1;
  q.finish();
  return n;
}

}  // namespace

class TestQbankMocks : public QObject {
  Q_OBJECT

 private slots:
  void savedAnswersSurviveACrashAndResume() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const Paper p = startMini(u);
    QCOMPARE(u.call(save(p, {{p.ids[0], 1}, {p.ids[1], 0}}))["saved"].get<int>(), 2);
    b.srv.clock().advanceS(60);
    // A changed answer replaces the saved one.
    QCOMPARE(u.call(save(p, {{p.ids[1], 3}}))["saved"].get<int>(), 1);
    QCOMPARE(u.call(save(p, json::object()))["saved"].get<int>(), 0);

    // The app dies; the user signs in again on a fresh client.
    b.srv.clock().advanceS(120);
    User again = sameUserAgain(b.srv, "a@example.com");
    const json open = again.call({{"action", "mock_open"}})["paper"];
    QCOMPARE(open["id"].get<std::string>(), p.id);
    QCOMPARE(open["format"].get<std::string>(), std::string("mini"));
    QCOMPARE(open["name"].get<std::string>(), std::string("Mini paper"));
    QCOMPARE(open["minutes"].get<int>(), 10);
    QCOMPARE(open["ends_at"].get<std::string>(), p.endsAt);
    QCOMPARE(open["questions"].get<int>(), 5);
    QCOMPARE(open["answered"].get<int>(), 2);

    const json resumed = again.call({{"action", "mock_resume"}, {"mock", p.id}});
    QCOMPARE(resumed["id"].get<std::string>(), p.id);
    QCOMPARE(resumed["ends_at"].get<std::string>(), p.endsAt);
    QCOMPARE(idList(resumed["questions"]), p.ids);
    for (const auto& q : resumed["questions"]) QVERIFY(!q.contains("answer"));
    QCOMPARE_JSON(resumed["answers"], (json{{p.ids[0], 1}, {p.ids[1], 3}}));

    // Resuming serves nothing new: the allowance is untouched.
    QCOMPARE(count(b.srv.server().db(), "SELECT MAX(n) FROM qb_served"), 5);

    // The resumed paper is submitted as usual; its saves are gone with the marking. The app has
    // no time for the answers given before the resume and sends 0 for them: those answers have
    // no time, rather than a time of nothing that would pull the averages down.
    json submitted = finish(p, {1, 3, 1, -1, -1});
    submitted["times"] = {0, 0, 2000, 0, 0};
    const json result = again.call(submitted);
    QCOMPARE(result["score"].get<int>(), 2);
    QCOMPARE(result["unanswered"].get<int>(), 2);
    const json a = again.analytics();
    QCOMPARE(a["by_mode"]["mock"]["attempts"].get<int>(), 3);
    QCOMPARE(a["by_mode"]["mock"]["avg_response_ms"].get<double>(), 2000.0);
    QCOMPARE(a["totals"]["avg_response_ms"].get<double>(), 2000.0);
    QCOMPARE_JSON(again.call({{"action", "mock_open"}})["paper"], json(nullptr));
    QCOMPARE(count(b.srv.server().db(), "SELECT COUNT(*) FROM qb_mock_answers"), 0);
  }

  void saveIsRefused_data() {
    QTest::addColumn<QString>("when");
    QTest::addColumn<json>("answers");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    // Question ids "@0"… stand for the paper's questions in order.
    QTest::addRow("not in the paper") << "running" << json{{"zz", 1}} << 400 << "bad_request";
    QTest::addRow("option past the end") << "running" << json{{"@0", 5}} << 400 << "bad_request";
    QTest::addRow("negative option") << "running" << json{{"@0", -1}} << 400 << "bad_request";
    QTest::addRow("not a number") << "running" << json{{"@0", "1"}} << 400 << "bad_request";
    QTest::addRow("a list") << "running" << json::array({1, 2}) << 400 << "bad_request";
    QTest::addRow("another user's paper") << "other" << json{{"@0", 1}} << 400 << "bad_request";
    QTest::addRow("marked") << "finished" << json{{"@0", 1}} << 409 << "closed";
    QTest::addRow("left") << "abandoned" << json{{"@0", 1}} << 409 << "closed";
    QTest::addRow("past the grace") << "late" << json{{"@0", 1}} << 409 << "closed";
  }
  void saveIsRefused() {
    QFETCH(QString, when);
    QFETCH(json, answers);
    QFETCH(int, status);
    QFETCH(QString, code);
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    User other = newUser(b.srv, "b@example.com");
    const Paper p = startMini(u);
    u.call(save(p, {{p.ids[1], 2}}));
    if (when == "finished") u.call(finish(p, {-1, -1, -1, -1, -1}));
    if (when == "abandoned") u.call({{"action", "mock_abandon"}, {"mock", p.id}});
    if (when == "late") b.srv.clock().advanceMs(10 * kMinute + qb::kMockGraceMs + 1);
    if (answers.is_object() && answers.contains("@0")) answers = {{p.ids[0], answers["@0"]}};

    const auto r = (when == "other" ? other : u).raw(save(p, answers));
    QCOMPARE(r.status, status);
    QCOMPARE(QString::fromStdString(r.json.value("error", "")), code);
    // Nothing of a refused save is kept.
    QSqlQuery q =
        b.srv.server().db().exec("SELECT COUNT(*) FROM qb_mock_answers WHERE question_id = ?",
                                 {QString::fromStdString(p.ids[0])});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
  }

  void saveWithinTheGraceIsKept() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const Paper p = startMini(u);
    b.srv.clock().advanceMs(10 * kMinute + qb::kMockGraceMs);
    QCOMPARE(u.call(save(p, {{p.ids[0], 1}}))["saved"].get<int>(), 1);
    // Its time is over: no longer offered for resuming, nor resumed.
    QCOMPARE_JSON(u.call({{"action", "mock_open"}})["paper"], json(nullptr));
    const auto r = u.raw({{"action", "mock_resume"}, {"mock", p.id}});
    QCOMPARE(r.status, 409);
    QCOMPARE(r.json["error"].get<std::string>(), std::string("closed"));
  }

  // A practice set or a search that handed out a question of the running paper could not be
  // finished: that question's answer is refused until the paper is marked.
  void practiceAndSearchLeaveOutTheRunningPaper() {
    BankServer b;
    // A user whose paper holds b1-1, the one question search finds for "inguinal hernia" (the
    // paper draws five of the ten at random).
    std::optional<User> u;
    Paper p;
    for (int i = 0; i < 40 && !u; ++i) {
      User candidate = newUser(b.srv, "u" + std::to_string(i) + "@example.com");
      p = startMini(candidate);
      if (std::find(p.ids.begin(), p.ids.end(), "b1-1") != p.ids.end()) u.emplace(candidate);
    }
    QVERIFY(u);
    const auto practised = u->practiceIds({{"filter", "all"}, {"limit", 10}});
    QCOMPARE(practised.size(), std::size_t(5));  // the ten of the bank but the paper's five
    for (const auto& id : practised)
      QVERIFY2(std::find(p.ids.begin(), p.ids.end(), id) == p.ids.end(), id.c_str());
    QCOMPARE(u->call({{"action", "search"}, {"query", "inguinal hernia"}})["questions"].size(),
             std::size_t(0));

    // Once the paper is marked its questions come back.
    u->call(finish(p, {1, 1, 1, 1, 1}));
    QCOMPARE(u->practiceIds({{"filter", "all"}, {"limit", 10}}).size(), std::size_t(10));
    QCOMPARE(u->call({{"action", "search"}, {"query", "inguinal hernia"}})["questions"].size(),
             std::size_t(1));
  }

  void expiredPaperIsMarkedFromItsSavedAnswers() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const Paper p = startMini(u);
    // Right, wrong, right; the other two never answered.
    u.call(save(p, {{p.ids[0], 1}, {p.ids[1], 0}}));
    u.call(save(p, {{p.ids[2], 1}}));
    // Nothing is marked while the grace runs.
    b.srv.clock().advanceMs(10 * kMinute + qb::kMockGraceMs);
    QCOMPARE(u.analytics()["mocks"].size(), std::size_t(0));

    b.srv.clock().advanceS(3 * 3600);
    u.renew();
    const json a = u.analytics();
    QCOMPARE(a["mocks"].size(), std::size_t(1));
    QCOMPARE(a["mocks"][0]["score"].get<int>(), 2);
    QCOMPARE(a["mocks"][0]["total"].get<int>(), 5);
    QCOMPARE(a["mocks"][0]["unanswered"].get<int>(), 2);
    // Dated when its time ran out, not when it was found.
    QCOMPARE(a["mocks"][0]["at"].get<std::string>(), p.endsAt);
    QCOMPARE(a["by_mode"]["mock"]["attempts"].get<int>(), 3);
    QCOMPARE_JSON(a["by_mode"]["mock"]["avg_response_ms"], json(nullptr));
    QCOMPARE(a["revision"]["in_schedule"].get<int>(), 1);

    // A submission arriving now gets that marking, not its own answers.
    const json late = u.call(finish(p, {1, 1, 1, 1, 1}));
    QCOMPARE(late["score"].get<int>(), 2);
    QCOMPARE(late["unanswered"].get<int>(), 2);
    QCOMPARE(late["results"].size(), std::size_t(5));
    // Marked once: a second look changes nothing.
    QCOMPARE(u.analytics()["mocks"].size(), std::size_t(1));
    QCOMPARE(u.analytics()["by_mode"]["mock"]["attempts"].get<int>(), 3);
  }

  // A paper that ran out unmarked (the app was closed on it) holds answers older than any the
  // user gives afterwards: it is marked before they count, not after.
  void anAnswerAfterAnUnmarkedPaperRanOutStaysTheLatest() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const Paper p = startMini(u);
    const std::string x = p.ids[0];
    u.call(save(p, {{x, 0}}));  // wrong on the paper
    b.srv.clock().advanceMs(10 * kMinute + qb::kMockGraceMs + 1000);
    u.renew();
    QVERIFY(u.answer(x, 1)["correct"].get<bool>());  // right, in a set
    QCOMPARE(u.analytics()["mocks"].size(), std::size_t(1));
    QCOMPARE(u.practiceIds({{"filter", "wrong"}, {"limit", 10}}).count(x), std::size_t(0));
  }

  // Served again once the paper has run out, its questions come as the paper left them: a
  // question answered on it is not "not yet seen".
  void aSetAfterAnUnmarkedPaperRanOutCountsItsAnswers() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const Paper p = startMini(u);
    u.call(save(p, {{p.ids[0], 0}, {p.ids[1], 1}}));
    b.srv.clock().advanceMs(10 * kMinute + qb::kMockGraceMs + 1000);
    u.renew();
    const auto unseen = u.practiceIds({{"filter", "unseen"}, {"limit", 10}});
    QCOMPARE(unseen.size(), std::size_t(8));
    QCOMPARE(unseen.count(p.ids[0]) + unseen.count(p.ids[1]), std::size_t(0));
  }

  void startingOrOpeningMarksExpiredPapersFirst_data() {
    QTest::addColumn<QString>("action");
    QTest::addRow("mock_open") << "mock_open";
    QTest::addRow("mock_start") << "mock_start";
  }
  void startingOrOpeningMarksExpiredPapersFirst() {
    QFETCH(QString, action);
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const Paper p = startMini(u);
    u.call(save(p, {{p.ids[0], 1}}));
    b.srv.clock().advanceS(20 * 60);
    u.call({{"action", action.toStdString()}, {"format", "mini"}});
    QSqlQuery q = b.srv.server().db().exec("SELECT score, unanswered FROM qb_mocks WHERE id = ?",
                                           {QString::fromStdString(p.id)});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 4);
  }

  void finishNearTheEnd_data() {
    QTest::addColumn<qint64>("after");  // ms after the paper's end
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("unanswered");
    // Saved: one right answer. Sent: all five right.
    QTest::addRow("in time") << qint64(-1000) << 5 << 0;
    QTest::addRow("within the grace") << qint64(qb::kMockGraceMs) << 5 << 0;
    QTest::addRow("past the grace") << qint64(qb::kMockGraceMs + 1) << 1 << 4;
  }
  void finishNearTheEnd() {
    QFETCH(qint64, after);
    QFETCH(int, score);
    QFETCH(int, unanswered);
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const Paper p = startMini(u);
    u.call(save(p, {{p.ids[0], 1}}));
    b.srv.clock().advanceMs(10 * kMinute + after);
    const json result = u.call(finish(p, {1, 1, 1, 1, 1}));
    QCOMPARE(result["score"].get<int>(), score);
    QCOMPARE(result["unanswered"].get<int>(), unanswered);
    // The reply says which option each question was marked with.
    QCOMPARE(result["results"][1]["chosen"].get<int>(), unanswered ? -1 : 1);
    const json a = u.analytics();
    QCOMPARE(a["mocks"].size(), std::size_t(1));
    QCOMPARE(a["mocks"][0]["score"].get<int>(), score);
  }

  void paperLeftOnPurposeIsNeitherResumedNorMarked() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const Paper p = startMini(u);
    u.call(save(p, {{p.ids[0], 1}}));
    QCOMPARE_JSON(u.call({{"action", "mock_abandon"}, {"mock", p.id}})["abandoned"], json(true));
    QCOMPARE_JSON(u.call({{"action", "mock_open"}})["paper"], json(nullptr));
    QCOMPARE(u.raw({{"action", "mock_resume"}, {"mock", p.id}}).status, 409);
    QCOMPARE(u.raw(finish(p, {1, 1, 1, 1, 1})).status, 409);
    b.srv.clock().advanceS(3600);
    u.renew();
    QCOMPARE(u.analytics()["mocks"].size(), std::size_t(0));
    QCOMPARE(count(b.srv.server().db(), "SELECT COUNT(*) FROM qb_mock_answers"), 0);

    // A marked paper stays marked.
    const Paper q = startMini(u);
    u.call(finish(q, {1, -1, -1, -1, -1}));
    QCOMPARE_JSON(u.call({{"action", "mock_abandon"}, {"mock", q.id}})["abandoned"], json(false));
    QCOMPARE(u.analytics()["mocks"].size(), std::size_t(1));
    // Another user's paper does not exist for the caller.
    User other = newUser(b.srv, "b@example.com");
    QCOMPARE(other.raw({{"action", "mock_abandon"}, {"mock", q.id}}).status, 400);
  }

  // Marking a second paper would show the answers of the first while it still takes answers.
  void aNewPaperLeavesOutTheRunningPapersQuestions() {
    BankServer b;  // ten questions; a mini paper takes five
    User u = newUser(b.srv, "a@example.com");
    const Paper first = startMini(u);
    const Paper second = startMini(u);
    QCOMPARE(second.ids.size(), std::size_t(5));
    for (const auto& id : second.ids)
      QVERIFY2(std::find(first.ids.begin(), first.ids.end(), id) == first.ids.end(), id.c_str());
    // With every question on a running paper there is nothing left to draw.
    const auto third = u.raw({{"action", "mock_start"}, {"format", "mini"}});
    QCOMPARE(third.status, 422);
    QCOMPARE(third.json["error"].get<std::string>(), std::string("empty"));

    // A marked paper's questions come back; the first paper's still stay out.
    u.call(finish(second, {-1, -1, -1, -1, -1}));
    const Paper fourth = startMini(u);
    QCOMPARE(fourth.ids.size(), std::size_t(5));
    for (const auto& id : fourth.ids)
      QVERIFY2(std::find(first.ids.begin(), first.ids.end(), id) == first.ids.end(), id.c_str());
  }

  void newestRunningPaperIsOffered() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    User other = newUser(b.srv, "b@example.com");
    QCOMPARE_JSON(u.call({{"action", "mock_open"}})["paper"], json(nullptr));
    const Paper first = startMini(u);
    b.srv.clock().advanceS(60);
    const Paper second = startMini(u);
    QCOMPARE(u.call({{"action", "mock_open"}})["paper"]["id"].get<std::string>(), second.id);
    QCOMPARE_JSON(other.call({{"action", "mock_open"}})["paper"], json(nullptr));
    QCOMPARE(other.raw({{"action", "mock_resume"}, {"mock", second.id}}).status, 400);
    u.call(finish(second, {-1, -1, -1, -1, -1}));
    QCOMPARE(u.call({{"action", "mock_open"}})["paper"]["id"].get<std::string>(), first.id);
  }

  void reimportDuringAPaperChangesNothingAboutIt() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const Paper p = startMini(u);
    // The bank is re-imported while the paper runs: the first question of the paper leaves the
    // bank, the second gets another answer and explanation.
    qb::Bank next = fixtureBank(b.bankDir.path());
    QString changedStem;
    for (auto it = next.questions.begin(); it != next.questions.end();) {
      if (it->id.toStdString() == p.ids[0]) {
        it = next.questions.erase(it);
        continue;
      }
      if (it->id.toStdString() == p.ids[1]) {
        it->answer = 3;
        it->explanation = QStringLiteral("Delta now.");
        it->stem = QStringLiteral("A rewritten stem.");
      }
      ++it;
    }
    const auto report = qb::storeBank(b.srv.server().db(), next,
                                      qb::QbankConfig::from(b.srv.server()).imagesDir, day0());
    QCOMPARE(report.removed, 1);

    // Resumed, the paper shows its questions as they were.
    const json resumed = u.call({{"action", "mock_resume"}, {"mock", p.id}});
    QCOMPARE(idList(resumed["questions"]), p.ids);
    QVERIFY(resumed["questions"][1]["stem"].get<std::string>() != "A rewritten stem.");
    // Answers may be saved for the withdrawn question too.
    QCOMPARE(u.call(save(p, {{p.ids[0], 1}}))["saved"].get<int>(), 1);

    // Marked against the questions of the start: B is right for both.
    const json result = u.call(finish(p, {1, 1, -1, -1, -1}));
    QCOMPARE(result["score"].get<int>(), 2);
    QCOMPARE(result["results"].size(), std::size_t(5));
    QCOMPARE(result["results"][0]["id"].get<std::string>(), p.ids[0]);
    QCOMPARE(result["results"][1]["answer"].get<int>(), 1);
    QCOMPARE(result["results"][1]["explanation"].get<std::string>(),
             std::string("Bravo is right."));
  }

  void expirySweepAndSubmissionMarkOnce() {
    // A submission within the grace and a look at the results just after meet: one marking.
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const Paper p = startMini(u);
    u.call(save(p, {{p.ids[0], 0}}));
    b.srv.clock().advanceMs(10 * kMinute + qb::kMockGraceMs);
    const json result = u.call(finish(p, {1, 1, -1, -1, -1}));
    QCOMPARE(result["score"].get<int>(), 2);
    b.srv.clock().advanceS(3600);
    u.renew();
    const json a = u.analytics();
    QCOMPARE(a["mocks"].size(), std::size_t(1));
    QCOMPARE(a["mocks"][0]["score"].get<int>(), 2);
    QCOMPARE(a["by_mode"]["mock"]["attempts"].get<int>(), 2);
  }

  void deletedUserTakesTheirSavedAnswers() {
    BankServer b;
    User u = newUser(b.srv, "a@example.com");
    const Paper p = startMini(u);
    u.call(save(p, {{p.ids[0], 1}}));
    const auto del = b.srv.call("POST", "/functions/v1/delete-account", json{{"confirm", "DELETE"}},
                                u.s.accessToken);
    QCOMPARE(del.status, 200);
    QCOMPARE(count(b.srv.server().db(), "SELECT COUNT(*) FROM qb_mock_answers"), 0);
    QCOMPARE(count(b.srv.server().db(), "SELECT COUNT(*) FROM qb_mocks"), 0);
  }
};

QTEST_GUILESS_MAIN(TestQbankMocks)
#include "tst_qbank_mocks.moc"
