// RemoteBank against a scripted backend: the envelope's error rules and its single retry, the
// service session and sealed replies, and the exact requests of every operation.
#include <qcoro/qcorotask.h>

#include <QTest>

#include "data/bank.h"
#include "data/sync_wait.h"
#include "scripted_port.h"

namespace {

// Each test body waits on a coroutine through syncWait, so a failure thrown inside the task
// reaches the test as an ordinary exception that QVERIFY_THROWS_EXCEPTION or a try block can
// catch.
template <typename T>
T run(QCoro::Task<T>&& task) {
  return syncWait(std::move(task));
}
// The non-template overload is the one picked for Task<void>, so void operations such as
// startSession can be passed to run like any other.
void run(QCoro::Task<void>&& task) { syncWait(std::move(task)); }

// Runs the task and returns the code of the BankException it throws ("" when none).
template <typename T>
QString codeOf(QCoro::Task<T>&& task) {
  // Only BankException is caught here. Any other type, such as ParseError or a backend error,
  // leaves codeOf and fails the test, so a test that compares codeOf's result also checks that the
  // failure was turned into a bank code.
  try {
    run(std::move(task));
  } catch (const BankException& e) {
    return e.code();
  }
  // An empty code means the task finished without throwing. A QCOMPARE against an expected code
  // then fails and shows the empty string.
  return QString();
}

// Each test builds its own Fixture, so recorded calls, table answers, the fake service's key and
// any failure hooks never carry over between tests.
struct Fixture {
  ScriptedPort port;
  FakeQbank qbank;
  // Members are built in declaration order, so the port exists before the bank that is given it.
  RemoteBank bank{port};
  // Answers for table and database-function calls, by "kind name".
  QHash<QString, QJsonValue> tables;
  // The hook runs ahead of every call inside the handler, so a throw from it makes that call fail
  // before any answer is produced. Tests replace it or set it to nullptr partway through to change
  // which calls fail.
  std::function<void(const PortCall&)> before;  // may throw to fail a call

  Fixture() {
    // Calls that invoke the qbank function go to the fake service; everything else is looked up by
    // "kind name". A missing entry gives QHash::value's default, an undefined QJsonValue, which
    // the tests use as "no row".
    port.handler = [this](const PortCall& c) -> QJsonValue {
      if (before) before(c);
      if (c.kind == "invoke" && c.name == "qbank") return qbank.handle(c.body);
      return tables.value(c.kind + " " + c.name);
    };
    // A fixed clock makes every timestamp the bank writes predictable; its 123 ms part is why the
    // expected strings in saveProfileBodies and notesAndReports end in .123Z.
    bank.setClock([] { return QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0, 123), Qt::UTC); });
  }
  // Gives the qbank action of each function call in the order sent, which lets tests check the
  // exact sequence of session openings, requests and retries.
  QStringList actions() const {
    QStringList out;
    for (const PortCall& c : port.callsOf("invoke")) out << c.action();
    return out;
  }
};

}  // namespace

class TestBank : public QObject {
  Q_OBJECT

 private slots:
  // Each known code has its own user text. Codes outside that set, shown by the bad_request row,
  // fall back to the generic text, as do server_error and session_required.
  void messages_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addRow("rate_limited")
        << "rate_limited"
        << "You have reached the question limit for now. Please take a break and try again later.";
    QTest::addRow("empty") << "empty"
                           << "There are no questions for this paper yet.";
    QTest::addRow("not_authenticated") << "not_authenticated"
                                       << "Please sign in again.";
    QTest::addRow("network")
        << "network"
        << "No connection. CORVANE needs the internet: questions are never stored on this device.";
    QTest::addRow("server_error") << "server_error"
                                  << "Something went wrong. Please try again.";
    QTest::addRow("session_required") << "session_required"
                                      << "Something went wrong. Please try again.";
    QTest::addRow("unknown") << "bad_request"
                             << "Something went wrong. Please try again.";
  }
  void messages() {
    QFETCH(QString, code);
    QFETCH(QString, message);
    // The exception is built straight from the code, with no call made, so only the mapping from
    // code to text is tested.
    const BankException e(code);
    QCOMPARE(e.message(), message);
    QCOMPARE(e.toString(), "BankException(" + code + ")");
  }

  void envelopeErrors_data() {
    // The failure column picks what the before hook throws: a function error carrying the given
    // body, a connection failure, an unreadable success reply, or a BankException thrown by the
    // port itself.
    QTest::addColumn<int>(
        "failure");  // 0 function error, 1 connection, 2 unreadable 2xx, 3 bank exception
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("code");
    QTest::addRow("service code") << 0 << QJsonValue(QJsonObject{{"error", "rate_limited"}})
                                  << "rate_limited";
    QTest::addRow("empty") << 0 << QJsonValue(QJsonObject{{"error", "empty"}}) << "empty";
    // Only an object whose "error" is a string gives its own code. A number, plain text, an array,
    // no body at all, or a gateway-style "message" object all become server_error.
    QTest::addRow("error is a number")
        << 0 << QJsonValue(QJsonObject{{"error", 5}}) << "server_error";
    QTest::addRow("body is text") << 0 << QJsonValue("Bad gateway") << "server_error";
    QTest::addRow("body is an array") << 0 << QJsonValue(QJsonArray{"x"}) << "server_error";
    QTest::addRow("no body") << 0 << QJsonValue() << "server_error";
    QTest::addRow("gateway message")
        << 0 << QJsonValue(QJsonObject{{"message", "Invalid API key"}}) << "server_error";
    // A connection failure and an unreadable 2xx reply both map to network, while a BankException
    // that is already thrown keeps its own code.
    QTest::addRow("connection") << 1 << QJsonValue() << "network";
    QTest::addRow("unreadable success") << 2 << QJsonValue() << "network";
    QTest::addRow("bank exception passes") << 3 << QJsonValue() << "empty";
  }
  void envelopeErrors() {
    QFETCH(int, failure);
    QFETCH(QJsonValue, body);
    QFETCH(QString, code);
    Fixture f;
    // The lambda captures the fetched row values by reference; the last throw covers failure 3,
    // because the three earlier branches return by throwing.
    f.before = [&](const PortCall&) {
      if (failure == 0) throw backend::FunctionError(400, body);
      if (failure == 1) throw backend::ConnectionError("Connection refused");
      if (failure == 2) throw backend::ReplyFormatError("not JSON");
      throw BankException("empty");
    };
    // _call is driven directly with a raw request, so no session is opened first and exactly one
    // call reaches the port.
    QCOMPARE(codeOf(f.bank._call({{"action", "search"}, {"query", "x"}})), code);
    QCOMPARE(f.port.calls.size(), 1);  // nothing but session_required is retried
  }

  void callSendsTheRequestAndReturnsTheObject() {
    Fixture f;
    // The handler is replaced outright, so neither the fake service nor the before hook takes part
    // and the object is returned as the reply.
    f.port.handler = [](const PortCall&) { return QJsonObject{{"ok", true}}; };
    const QJsonObject request{{"action", "search"}, {"query", "appendix"}};
    const QJsonObject reply = run(f.bank._call(request));
    QCOMPARE(reply.value("ok").toBool(), true);
    QCOMPARE(f.port.calls[0].name, QString("qbank"));
    QCOMPARE(f.port.calls[0].body, request);
  }

  void replyThatIsNoObjectIsNotABankException() {
    Fixture f;
    f.port.handler = [](const PortCall&) { return QJsonArray{1}; };
    // A reply that is an array is a ParseError rather than a BankException, so codeOf would let it
    // through; this test names the type directly instead.
    QVERIFY_THROWS_EXCEPTION(ParseError, run(f.bank._call({{"action", "search"}})));
  }

  void sessionRequiredRestartsAndRepeatsOnce() {
    Fixture f;
    run(f.bank.startSession());
    // The first key is kept so the test can show that the repeat ran under a newly opened
    // session's key.
    const QByteArray firstKey = f.qbank.key;
    int practiceCalls = 0;
    f.qbank.reply = [](const QJsonObject&) {
      return QJsonObject{{"questions", QJsonArray{}}, {"session", "ps-2"}};
    };
    // The counter makes only the first practice attempt fail with 412 session_required, so the
    // single repeat after the new session succeeds.
    f.before = [&](const PortCall& c) {
      if (c.action() == "practice" && ++practiceCalls == 1)
        throw qbankError(412, "session_required");
    };
    const PracticeSet set = run(f.bank.practice(PracticeFilter{}));
    QCOMPARE(set.session, std::optional<QString>("ps-2"));  // opened with the new session's key
    QCOMPARE(f.actions(), (QStringList{"session", "practice", "session", "practice"}));
    QVERIFY(f.qbank.key != firstKey);
    // Calls 1 and 3 are the two practice requests; equal bodies show the repeat is sent unchanged.
    QCOMPARE(f.port.calls[1].body, f.port.calls[3].body);
  }

  void sessionRequiredTwiceFails() {
    Fixture f;
    run(f.bank.startSession());
    f.before = [&](const PortCall& c) {
      if (c.action() == "answer") throw qbankError(412, "session_required");
    };
    // When the repeat also fails, its code reaches the caller and there is no third attempt: four
    // actions in all.
    QCOMPARE(codeOf(f.bank.answer("q1", 0, 10, false, std::nullopt)), QString("session_required"));
    QCOMPARE(f.actions(), (QStringList{"session", "answer", "session", "answer"}));
  }

  // The service asks for a session after the user has signed out: the request is not sent again
  // (it would go out as whoever signs in next).
  void sessionRequiredAfterASignOutIsNotRepeated() {
    Fixture f;
    run(f.bank.startSession());
    // The 20 ms delay keeps the answer call pending while endSession runs, so the session_required
    // reply arrives after the sign-out.
    f.port.delayMs = 20;
    f.before = [&](const PortCall& c) {
      if (c.action() == "answer") throw qbankError(412, "session_required");
    };
    auto answering = f.bank.answer("q1", 0, 10, false, std::nullopt);
    f.bank.endSession();
    QCOMPARE(codeOf(std::move(answering)), QString("session_required"));
    // No second session or answer is sent; the caller gets session_required.
    QCOMPARE(f.actions(), (QStringList{"session", "answer"}));
  }

  // A note read while a save of that note is on its way waits for it: it never shows the text
  // the save replaces (a sheet opened again at once showed a just-deleted note, and saving it
  // again brought it back).
  void aNoteReadWaitsForItsSave() {
    Fixture f;
    QString stored = QStringLiteral("old text");
    // The handler plays a single stored note: a remove clears it, and selectMaybeOne returns the
    // row, or nothing once it is cleared.
    f.port.handler = [&](const PortCall& c) -> QJsonValue {
      if (c.kind == "remove") stored.clear();
      if (c.kind == "selectMaybeOne")
        return stored.isEmpty() ? QJsonValue() : QJsonValue(QJsonObject{{"body", stored}});
      return QJsonValue();
    };
    // The remove takes 40 ms and reads take 5 ms, so a read of q1 that did not wait would finish
    // first and return "old text".
    f.port.delayFor = [](const PortCall& c) { return c.kind == "remove" ? 40 : 5; };
    f.port.signIn();
    // A note of only whitespace is saved as a remove, as notesAndReports also shows.
    auto saving = f.bank.saveNote("q1", "   ");
    auto reading = f.bank.note("q1");
    auto other = f.bank.note("q2");  // another question's note does not wait
    run(std::move(saving));
    QCOMPARE(run(std::move(reading)), std::nullopt);
    run(std::move(other));
    // Three calls in all: q2's read is sent before q1's because only q1's read waits for the
    // remove to finish.
    QCOMPARE(f.port.calls.size(), 3);
    QCOMPARE(f.port.calls[0].kind, QString("remove"));
    QCOMPARE(f.port.calls[1].kind, QString("selectMaybeOne"));  // q2's, at once
    QCOMPARE(f.port.calls[2].kind, QString("selectMaybeOne"));  // q1's, after the save
  }

  // A session_required reply to the session action itself is returned as is, with no new session
  // opened and no repeat.
  void sessionActionIsNeverRetried() {
    Fixture f;
    f.before = [&](const PortCall&) { throw qbankError(412, "session_required"); };
    QCOMPARE(codeOf(f.bank.startSession()), QString("session_required"));
    QCOMPARE(f.actions(), QStringList{"session"});
  }

  // When the new session fails, its own code, rate_limited, reaches the caller instead of the
  // search's session_required.
  void failedRestartReachesTheCaller() {
    Fixture f;
    run(f.bank.startSession());
    f.before = [&](const PortCall& c) {
      if (c.action() == "search") throw qbankError(412, "session_required");
      if (c.action() == "session") throw qbankError(429, "rate_limited");
    };
    QCOMPARE(codeOf(f.bank.search("x")), QString("rate_limited"));
  }

  // Without a config in the reply the session still opens a box but has no mock formats. With one,
  // the formats are parsed in the service's order, and fields a format leaves out, such as minutes
  // for mini, stay at their defaults.
  void sessionFormats() {
    Fixture f;
    f.qbank.sendConfig = false;
    run(f.bank.startSession());
    QVERIFY(f.bank.box());
    QVERIFY(f.bank.formats().isEmpty());

    f.qbank.sendConfig = true;
    f.qbank.formats = QJsonArray{
        QJsonObject{{"code", "full"}, {"name", "Full paper"}, {"questions", 110}, {"minutes", 120}},
        QJsonObject{{"code", "mini"}, {"name", "Mini"}, {"description", "Short"}}};
    run(f.bank.startSession());
    QCOMPARE(f.bank.formats().size(), 2);
    QCOMPARE(f.bank.formats()[0].code, QString("full"));
    QCOMPARE(f.bank.formats()[0].minutes, 120);
    QCOMPARE(f.bank.formats()[1].description, QString("Short"));

    // Ending the session drops the box but keeps the formats.
    f.bank.endSession();
    QVERIFY(!f.bank.box());
    QCOMPARE(f.bank.formats().size(), 2);  // kept for the mock exam list
  }

  // Three malformed session replies each throw ParseError, and the box and formats show how far
  // startSession got before failing.
  void badSessionReplies() {
    Fixture f;
    run(f.bank.startSession());
    const auto box = f.bank.box();
    const QList<MockFormat> formats = f.bank.formats();

    // No key: nothing changes.
    f.port.handler = [](const PortCall&) { return QJsonObject{{"config", QJsonObject{}}}; };
    QVERIFY_THROWS_EXCEPTION(ParseError, run(f.bank.startSession()));
    // Without a key the reply is rejected before anything is stored: the very same box remains.
    QCOMPARE(f.bank.box(), box);

    // A config that is not an object: the new box is already in place, the formats stay.
    f.port.handler = [](const PortCall&) {
      // A base64 key of 32 repeated bytes. The byte differs from the next case's, so each reply
      // gives a key distinct from the last.
      return QJsonObject{{"key", QString::fromLatin1(QByteArray(32, 'k').toBase64())},
                         {"config", 3}};
    };
    QVERIFY_THROWS_EXCEPTION(ParseError, run(f.bank.startSession()));
    // The key is taken before the config is read, so a bad config leaves the new box installed
    // while the old formats stay.
    QVERIFY(f.bank.box() && f.bank.box() != box);
    QCOMPARE(f.bank.formats(), formats);

    // A format element that is not an object fails the same way.
    f.port.handler = [](const PortCall&) {
      return QJsonObject{{"key", QString::fromLatin1(QByteArray(32, 'j').toBase64())},
                         {"config", QJsonObject{{"mock_formats", QJsonArray{1}}}}};
    };
    QVERIFY_THROWS_EXCEPTION(ParseError, run(f.bank.startSession()));
    QCOMPARE(f.bank.formats(), formats);
  }

  // A session reply that arrives after endSession (the user signed out meanwhile) leaves no key.
  void sessionEndedWhileOpeningKeepsNoKey() {
    Fixture f;
    // The 30 ms delay keeps the session reply pending while endSession runs. The late reply is
    // dropped and the opener gets session_required.
    f.port.delayMs = 30;
    auto opening = f.bank.startSession();
    f.bank.endSession();
    QCOMPARE(codeOf(std::move(opening)), QString("session_required"));
    QVERIFY(!f.bank.box());
    // The next session opens as usual.
    run(f.bank.startSession());
    QVERIFY(f.bank.box());
  }

  // Sealed requests open a session only when there is none: the second search reuses it (one
  // session in the fake), and after endSession the next search opens another.
  void sealedOpensASessionFirst() {
    Fixture f;
    run(f.bank.search("x"));
    QCOMPARE(f.actions(), (QStringList{"session", "search"}));
    run(f.bank.search("y"));
    QCOMPARE(f.qbank.sessions, 1);
    f.bank.endSession();
    run(f.bank.search("z"));
    QCOMPARE(f.actions(), (QStringList{"session", "search", "search", "session", "search"}));
  }

  // A connection failure while opening the session maps to network, and the practice request is
  // never sent.
  void failedSessionStopsTheSealedRequest() {
    Fixture f;
    f.before = [&](const PortCall& c) {
      if (c.action() == "session") throw backend::ConnectionError("unreachable");
    };
    QCOMPARE(codeOf(f.bank.practice(PracticeFilter{})), QString("network"));
    QCOMPARE(f.actions(), QStringList{"session"});
  }

  void sealedReplyUnderAnotherKeyFails() {
    Fixture f;
    run(f.bank.startSession());
    // The fake's key is swapped while the search is being handled, so its reply is sealed under a
    // key the bank does not hold.
    f.before = [&](const PortCall& c) {
      if (c.action() == "search")
        f.qbank.key = FakeQbank::randomBytes(32);  // the service forgot us
    };
    QVERIFY_THROWS_EXCEPTION(SealedBoxError, run(f.bank.search("x")));
    // Not stuck with the stale key: the next request opens a new session first and succeeds.
    f.before = nullptr;
    // After the SealedBoxError the bank holds no box, which is what makes the next request open a
    // fresh session.
    QVERIFY(!f.bank.box());
    run(f.bank.search("y"));
    QCOMPARE(f.actions(), (QStringList{"session", "search", "session", "search"}));
  }

  // The filter arrives as a QVariantMap and goes through PracticeFilter::fromVariantMap. In the
  // defaults row, talmere, filter and limit are always sent, while categories, subcategories,
  // subject and images are left out unless given.
  void practiceRequests_data() {
    QTest::addColumn<QVariantMap>("filter");
    QTest::addColumn<QJsonObject>("request");
    QTest::addRow("defaults") << QVariantMap{}
                              << QJsonObject{{"action", "practice"},
                                             {"talmere", false},
                                             {"filter", "all"},
                                             {"limit", 20}};
    QTest::addRow("everything") << QVariantMap{{"categories", QStringList{"c1", "c2"}},
                                               {"subcategories", QStringList{"s1"}},
                                               {"subject", "Hernia"},
                                               {"talmere", true},
                                               {"images", true},
                                               {"filter", "wrong"},
                                               {"limit", 50}}
                                << QJsonObject{{"action", "practice"},
                                               {"categories", QJsonArray{"c1", "c2"}},
                                               {"subcategories", QJsonArray{"s1"}},
                                               {"subject", "Hernia"},
                                               {"talmere", true},
                                               {"images", true},
                                               {"filter", "wrong"},
                                               {"limit", 50}};
    // A field that is given is sent even when its value is false or an empty list, so whether a
    // field appears depends on it being set, not on its value.
    QTest::addRow("images false is sent") << QVariantMap{{"images", false}, {"filter", "review"}}
                                          << QJsonObject{{"action", "practice"},
                                                         {"talmere", false},
                                                         {"images", false},
                                                         {"filter", "review"},
                                                         {"limit", 20}};
    QTest::addRow("empty list is still sent") << QVariantMap{{"categories", QStringList{}}}
                                              << QJsonObject{{"action", "practice"},
                                                             {"categories", QJsonArray{}},
                                                             {"talmere", false},
                                                             {"filter", "all"},
                                                             {"limit", 20}};
  }
  void practiceRequests() {
    QFETCH(QVariantMap, filter);
    QFETCH(QJsonObject, request);
    Fixture f;
    run(f.bank.practice(PracticeFilter::fromVariantMap(filter)));
    // The last call is the practice request; a session call comes before it.
    QCOMPARE(f.port.calls.last().body, request);
  }

  void answerRequests_data() {
    QTest::addColumn<bool>("review");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QJsonObject>("request");
    // The session field appears only when one is passed, and mode follows the review flag.
    QTest::addRow("practice with session")
        << false << "ps-1" << QJsonObject{{"action", "answer"}, {"question", "q1"},  {"chosen", 2},
                                          {"mode", "practice"}, {"session", "ps-1"}, {"ms", 4200}};
    QTest::addRow("review without session") << true << QString()
                                            << QJsonObject{{"action", "answer"},
                                                           {"question", "q1"},
                                                           {"chosen", 2},
                                                           {"mode", "review"},
                                                           {"ms", 4200}};
  }
  void answerRequests() {
    QFETCH(bool, review);
    QFETCH(QString, session);
    QFETCH(QJsonObject, request);
    Fixture f;
    f.qbank.reply = [](const QJsonObject&) {
      return QJsonObject{{"correct", true},
                         {"answer", 2},
                         {"explanation", "Because"},
                         {"option_notes", QJsonArray{}}};
    };
    // An empty session string in the data row stands for no session and is passed as std::nullopt.
    const AnswerResult r = run(f.bank.answer(
        "q1", 2, 4200, review, session.isEmpty() ? std::nullopt : std::optional<QString>(session)));
    QCOMPARE(f.port.calls.last().body, request);
    QVERIFY(r.correct);
    QCOMPARE(r.pack.answer, 2);
    QCOMPARE(r.pack.explanation, QString("Because"));
  }

  void mockRequests() {
    Fixture f;
    // The fake answers by action: mock_start gets a paper, and any other action gets a finish
    // result.
    f.qbank.reply = [](const QJsonObject& req) -> QJsonObject {
      if (req.value("action") == "mock_start")
        return {{"id", "m1"},
                {"ends_at", "2026-12-15T12:00:00Z"},
                {"questions",
                 QJsonArray{QJsonObject{
                     {"id", "q1"}, {"subcategory_id", "s"}, {"stem", "S"}, {"question", "Q"}}}}};
      return {{"score", 1},
              {"total", 2},
              {"unanswered", 1},
              {"results", QJsonArray{QJsonObject{{"id", "q1"}, {"answer", 3}}}}};
    };
    const MockPaper paper = run(f.bank.startMock("full"));
    QCOMPARE(f.port.calls.last().body, (QJsonObject{{"action", "mock_start"}, {"format", "full"}}));
    QCOMPARE(paper.id, QString("m1"));
    // ends_at is compared in UTC, so the check does not depend on the machine's time zone.
    QCOMPARE(paper.ends_at.toUTC(), QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC));
    QCOMPARE(paper.questions.size(), 1);

    // Answers and times are sent as two parallel arrays in question order, with -1 passed through
    // unchanged for the unanswered question; the results come back keyed by question id.
    const MockResult result = run(f.bank.finishMock("m1", {2, -1}, {1500, 0}));
    QCOMPARE(f.port.calls.last().body, (QJsonObject{{"action", "mock_finish"},
                                                    {"mock", "m1"},
                                                    {"answers", QJsonArray{2, -1}},
                                                    {"times", QJsonArray{1500, 0}}}));
    QCOMPARE(result.results.value("q1").answer, 3);
  }

  void searchParsesQuestions() {
    Fixture f;
    f.qbank.reply = [](const QJsonObject&) {
      return QJsonObject{
          {"questions",
           QJsonArray{QJsonObject{
               {"id", "q9"}, {"subcategory_id", "s"}, {"stem", "S"}, {"question", "Q"}}}}};
    };
    const QList<Question> hits = run(f.bank.search("gallstone"));
    QCOMPARE(f.port.calls.last().body, (QJsonObject{{"action", "search"}, {"query", "gallstone"}}));
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits[0].id, QString("q9"));

    // A questions array holding a bare string instead of an object makes the whole search fail
    // with ParseError.
    f.qbank.reply = [](const QJsonObject&) { return QJsonObject{{"questions", QJsonArray{"q9"}}}; };
    QVERIFY_THROWS_EXCEPTION(ParseError, run(f.bank.search("x")));
  }

  void catalogueQueries() {
    Fixture f;
    // A null sort is accepted. The query asks for sort descending with nulls last, and the bank
    // keeps the service's order rather than sorting again: c2 with sort 9 stays first.
    f.tables["select categories"] =
        QJsonArray{QJsonObject{{"id", "c2"}, {"name", "B"}, {"sort", 9}},
                   QJsonObject{{"id", "c1"}, {"name", "A"}, {"sort", QJsonValue::Null}}};
    f.tables["select subcategories"] = QJsonArray{QJsonObject{{"id", "s1"},
                                                              {"category_id", "c1"},
                                                              {"name", "S"},
                                                              {"sort", 1},
                                                              {"subjects", QJsonArray{"x"}}}};
    const QList<Category> cats = run(f.bank.categories());
    QCOMPARE(f.port.calls[0].name, QString("categories"));
    QCOMPARE(f.port.calls[0].query, QString("select=id,name,sort&order=sort.desc.nullslast"));
    QCOMPARE(cats.size(), 2);
    QCOMPARE(cats[0].id, QString("c2"));  // the service's order is kept

    const QList<Subcategory> subs = run(f.bank.subcategories());
    QCOMPARE(f.port.calls[1].query,
             QString("select=id,category_id,name,sort,subjects&order=sort.desc.nullslast"));
    QCOMPARE(subs[0].subjects, QStringList{"x"});
  }

  void profileQuery() {
    Fixture f;
    // With no table entry the single-row select yields nothing, and the bank returns a default
    // Profile rather than failing.
    const Profile none = run(f.bank.profile());
    QCOMPARE(f.port.calls[0].kind, QString("selectMaybeOne"));
    QCOMPARE(f.port.calls[0].query,
             QString("select=display_name,training_grade,onboarded_at&id=eq.user-1"));
    QCOMPARE(none, Profile{});

    f.tables["selectMaybeOne profiles"] =
        QJsonObject{{"display_name", "Ann"}, {"onboarded_at", "2026-12-01T00:00:00Z"}};
    const Profile p = run(f.bank.profile());
    QCOMPARE(p.display_name, QString("Ann"));
    // onboarded is set from the presence of onboarded_at in the row.
    QVERIFY(p.onboarded);
  }

  void saveProfileBodies_data() {
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("grade");
    QTest::addColumn<QVariant>("onboarded");
    QTest::addColumn<QJsonObject>("values");
    // Each optional is left out of the body when absent, yet an update is still sent with an empty
    // body when all three are absent, as the call count below shows.
    QTest::addRow("nothing: empty update")
        << QVariant() << QVariant() << QVariant() << QJsonObject{};
    QTest::addRow("name trimmed") << QVariant("  Ann Lee ") << QVariant() << QVariant()
                                  << QJsonObject{{"display_name", "Ann Lee"}};
    QTest::addRow("onboarded false adds nothing")
        << QVariant() << QVariant("core") << QVariant(false)
        << QJsonObject{{"training_grade", "core"}};
    // onboarded true writes the clock's current time; false writes nothing; the name is trimmed.
    QTest::addRow("onboarded now") << QVariant("Ann") << QVariant("sas") << QVariant(true)
                                   << QJsonObject{{"display_name", "Ann"},
                                                  {"training_grade", "sas"},
                                                  {"onboarded_at", "2026-12-15T10:00:00.123Z"}};
  }
  void saveProfileBodies() {
    QFETCH(QVariant, name);
    QFETCH(QVariant, grade);
    QFETCH(QVariant, onboarded);
    QFETCH(QJsonObject, values);
    Fixture f;
    run(f.bank.saveProfile(
        name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt,
        grade.isValid() ? std::optional<QString>(grade.toString()) : std::nullopt,
        onboarded.isValid() ? std::optional<bool>(onboarded.toBool()) : std::nullopt));
    QCOMPARE(f.port.calls.size(), 1);
    QCOMPARE(f.port.calls[0].kind, QString("update"));
    QCOMPARE(f.port.calls[0].name, QString("profiles"));
    QCOMPARE(f.port.calls[0].query, QString("id=eq.user-1"));
    QCOMPARE(f.port.calls[0].body, values);
  }

  void saveGoalsBodies_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<QJsonObject>("row");
    // saveGoals upserts on user_id. A clear flag writes a null exam date even when a date is
    // given; with neither, the key is left out so the stored date is untouched.
    QTest::addRow("with date") << QDate(2027, 3, 2) << false
                               << QJsonObject{{"user_id", "user-1"},
                                              {"daily_questions", 40},
                                              {"exam_date", "2027-03-02"}};
    QTest::addRow("clear wins over a date")
        << QDate(2027, 3, 2) << true
        << QJsonObject{
               {"user_id", "user-1"}, {"daily_questions", 40}, {"exam_date", QJsonValue::Null}};
    QTest::addRow("no date keeps the stored one")
        << QDate() << false << QJsonObject{{"user_id", "user-1"}, {"daily_questions", 40}};
  }
  void saveGoalsBodies() {
    QFETCH(QDate, date);
    QFETCH(bool, clear);
    QFETCH(QJsonObject, row);
    Fixture f;
    run(f.bank.saveGoals(40, date.isValid() ? std::optional<QDate>(date) : std::nullopt, clear));
    QCOMPARE(f.port.calls[0].kind, QString("upsert"));
    QCOMPARE(f.port.calls[0].name, QString("user_goals"));
    QCOMPARE(f.port.calls[0].onConflict, QString("user_id"));
    QCOMPARE(f.port.calls[0].body, row);
    // This repeats the rule for the row: exam_date is absent exactly when there is neither a clear
    // nor a date.
    QVERIFY(!f.port.calls[0].body.contains("exam_date") == (!clear && !date.isValid()));
  }

  void bookmarksAndFlags() {
    Fixture f;
    // Both sets are built from question_id. The flagged query adds flagged=is.true, so rows of
    // revision_schedule that are not flagged are not counted.
    f.tables["select bookmarks"] =
        QJsonArray{QJsonObject{{"question_id", "q1"}}, QJsonObject{{"question_id", "q2"}}};
    f.tables["select revision_schedule"] = QJsonArray{QJsonObject{{"question_id", "q3"}}};
    QCOMPARE(run(f.bank.bookmarks()), (QSet<QString>{"q1", "q2"}));
    QCOMPARE(f.port.calls[0].query, QString("select=question_id"));
    QCOMPARE(run(f.bank.flagged()), QSet<QString>{"q3"});
    QCOMPARE(f.port.calls[1].query, QString("select=question_id&flagged=is.true"));

    // Turning a bookmark on upserts on the user and question pair; turning it off deletes by
    // question id. Flags go through the flag_question database function instead.
    run(f.bank.setBookmark("q7", true));
    QCOMPARE(f.port.calls[2].kind, QString("upsert"));
    QCOMPARE(f.port.calls[2].body, (QJsonObject{{"user_id", "user-1"}, {"question_id", "q7"}}));
    QCOMPARE(f.port.calls[2].onConflict, QString("user_id,question_id"));
    run(f.bank.setBookmark("q7", false));
    QCOMPARE(f.port.calls[3].kind, QString("remove"));
    QCOMPARE(f.port.calls[3].name, QString("bookmarks"));
    QCOMPARE(f.port.calls[3].query, QString("question_id=eq.q7"));

    run(f.bank.setFlag("q7", true));
    QCOMPARE(f.port.calls[4].kind, QString("rpc"));
    QCOMPARE(f.port.calls[4].name, QString("flag_question"));
    QCOMPARE(f.port.calls[4].body, (QJsonObject{{"p_question", "q7"}, {"p_on", true}}));

    // A question_id that is not a string fails the whole read with ParseError.
    f.tables["select bookmarks"] = QJsonArray{QJsonObject{{"question_id", 3}}};
    QVERIFY_THROWS_EXCEPTION(ParseError, run(f.bank.bookmarks()));
  }

  void notesAndReports() {
    Fixture f;
    // Without a stored row note() returns std::nullopt rather than an empty string.
    QVERIFY(!run(f.bank.note("q1")).has_value());
    QCOMPARE(f.port.calls[0].query, QString("select=body&question_id=eq.q1"));
    f.tables["selectMaybeOne notes"] = QJsonObject{{"body", "remember"}};
    QCOMPARE(run(f.bank.note("q1")), std::optional<QString>("remember"));

    run(f.bank.saveNote("q1", "   \n "));
    QCOMPARE(f.port.calls.last().kind, QString("remove"));
    QCOMPARE(f.port.calls.last().name, QString("notes"));
    QCOMPARE(f.port.calls.last().query, QString("question_id=eq.q1"));

    // Text is trimmed and upserted on the user and question pair, with updated_at taken from the
    // fixed clock.
    run(f.bank.saveNote("q1", "  check the nerve  "));
    QCOMPARE(f.port.calls.last().kind, QString("upsert"));
    QCOMPARE(f.port.calls.last().body, (QJsonObject{{"user_id", "user-1"},
                                                    {"question_id", "q1"},
                                                    {"body", "check the nerve"},
                                                    {"updated_at", "2026-12-15T10:00:00.123Z"}}));
    QCOMPARE(f.port.calls.last().onConflict, QString("user_id,question_id"));

    // A report is a plain insert, and an empty detail is still sent.
    run(f.bank.report("q1", "wrong_answer", ""));
    QCOMPARE(f.port.calls.last().kind, QString("insert"));
    QCOMPARE(f.port.calls.last().name, QString("question_reports"));
    QCOMPARE(f.port.calls.last().body, (QJsonObject{{"user_id", "user-1"},
                                                    {"question_id", "q1"},
                                                    {"reason", "wrong_answer"},
                                                    {"detail", ""}}));
  }

  void analyticsCall() {
    Fixture f;
    f.tables["rpc my_analytics"] =
        QJsonObject{{"totals", QJsonObject{{"available", 10}, {"unique_attempted", 5}}}};
    // my_analytics is called with an empty body. completion() divides unique_attempted by
    // available: 5 / 10 = 0.5.
    const Analytics a = run(f.bank.analytics());
    QCOMPARE(f.port.calls[0].body, QJsonObject{});
    QCOMPARE(a.completion(), 0.5);
    // A reply that is an array instead of an object fails with ParseError.
    f.tables["rpc my_analytics"] = QJsonArray{};
    QVERIFY_THROWS_EXCEPTION(ParseError, run(f.bank.analytics()));
  }

  // Errors from table calls come through as the backend's own types, with their codes kept, unlike
  // replies from the qbank function, which are turned into bank codes.
  void tableFailuresPassUnchanged() {
    Fixture f;
    f.before = [](const PortCall&) {
      throw backend::DataError(403, "42501", "row-level security");
    };
    try {
      run(f.bank.setBookmark("q1", true));
      QFAIL("no failure");
    } catch (const backend::DataError& e) {
      QCOMPARE(e.code(), QString("42501"));
    }
    f.before = [](const PortCall&) { throw backend::ConnectionError("offline"); };
    QVERIFY_THROWS_EXCEPTION(backend::ConnectionError, run(f.bank.categories()));
  }

  void uidNeedsASignedInUser() {
    Fixture f;
    f.port.session = false;
    // _uid throws std::logic_error with no signed-in user, and profile() fails the same way before
    // any call reaches the port.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, f.bank._uid());
    QVERIFY_THROWS_EXCEPTION(std::logic_error, run(f.bank.profile()));
    QVERIFY(f.port.calls.isEmpty());
  }

  // A failed account deletion leaves the user signed in with the session open, whatever the
  // failure. Only a successful deletion ends the session and signs out once.
  void deleteAccount() {
    Fixture f;
    run(f.bank.startSession());
    f.before = [](const PortCall& c) {
      if (c.name == "delete-account")
        throw backend::FunctionError(500, QJsonObject{{"error", "bad_request"}});
    };
    // The expected code is server_error even though the body names bad_request.
    QCOMPARE(codeOf(f.bank.deleteAccount()), QString("server_error"));
    QCOMPARE(f.port.calls.last().body, (QJsonObject{{"confirm", "DELETE"}}));
    QVERIFY(f.bank.box());  // still signed in with the session open
    QCOMPARE(f.port.signOuts, 0);

    f.before = [](const PortCall& c) {
      if (c.name == "delete-account") throw backend::ConnectionError("offline");
    };
    // A connection failure comes through unchanged as backend::ConnectionError rather than as a
    // bank code.
    QVERIFY_THROWS_EXCEPTION(backend::ConnectionError, run(f.bank.deleteAccount()));
    QCOMPARE(f.port.signOuts, 0);

    f.before = nullptr;
    run(f.bank.deleteAccount());
    QVERIFY(!f.bank.box());
    QCOMPARE(f.port.signOuts, 1);
  }
};

// Tests run under a non-GUI application, whose event loop the nested QEventLoop in syncWait runs
// inside.
QTEST_GUILESS_MAIN(TestBank)
#include "tst_bank.moc"
