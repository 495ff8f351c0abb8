// End-to-end tests against the real server on a free loopback port with a temporary data folder.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtTest>
#include <atomic>
#include <optional>
#include <thread>

#include "core/db.h"
#include "core/log.h"
#include "test_server.h"

using namespace corvane::backend;
using namespace corvane::backend::testing;

namespace {

// Shared password for the accounts these tests make. It passes sign-up's strength check, which
// refuses a five-character one (see the weak password row of malformedBodies). Several tests sign
// in with it again later to prove that it no longer opens an account.
const std::string kPassword = "correct horse battery";

// Reads the error code out of a reply. REST errors carry it in "code" (for example "23505") and
// function errors carry it in "error" (for example {"error":"bad_request"} gives "bad_request").
// Anything else gives an empty string, which the data rows use to mean "no error code".
std::string errorCode(const HttpResult& r) {
  // A list of rows is an array, not an object, so a successful select yields "". The 200 row of
  // queryValidation depends on this.
  if (!r.json.is_object()) return {};
  // When a body has both members, "code" is the one returned.
  if (r.json.contains("code") && r.json["code"].is_string())
    return r.json["code"].get<std::string>();
  if (r.json.contains("error") && r.json["error"].is_string())
    return r.json["error"].get<std::string>();
  return {};
}

// More questions in the bank beside the fixture's q1…q6.
void addQuestions(Server& server, const std::vector<std::string>& ids) {
  // All inserts run inside one db().write block, so every new id is in the bank before
  // concurrentUpsertsStayOneRow starts its threads. Each id gets the same fixed stem, five options
  // and answer 0. The callers use these questions only as targets for bookmarks and notes.
  server.db().write([&] {
    for (const auto& id : ids)
      server.db().exec(
          "INSERT INTO questions (id, category_id, subcategory_id, stem, question, options, answer)"
          " VALUES (?, 'cat-a', 'sub-a1', 'Stem.', 'Which?', '[\"A\",\"B\",\"C\",\"D\",\"E\"]', 0)",
          {qv(id)});
  });
}

// Evaluates its first argument once by binding it to a const reference, so a srv.call(...) passed
// in is sent only once. On a mismatch QFAIL prints the actual status, the expected one and the raw
// body, then returns from the test function, so no later step runs. The do/while(0) makes the
// macro a single statement, so it can sit unbraced in an if/else chain as in
// reSignUpCannotTakeOver.
#define EXPECT_STATUS(result, expected)                              \
  do {                                                               \
    const auto& _r = (result);                                       \
    if (_r.status != (expected))                                     \
      QFAIL(qPrintable(QStringLiteral("status %1 instead of %2: %3") \
                           .arg(_r.status)                           \
                           .arg(expected)                            \
                           .arg(QString::fromStdString(_r.body))));  \
  } while (0)

// A minimal SMTP receiver on a free loopback port: accepts connections on a thread and keeps the
// DATA of every message.
class FakeSmtp {
 public:
  // Opens a listening TCP socket on the loopback address and lets the kernel choose the port. The
  // serving thread starts last, after _fd and _port are set.
  FakeSmtp() {
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Value-initialising the address zeroes sin_port, and port 0 asks the kernel for any free
    // port.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // getsockname reads back the port the kernel chose, so tests can point the server's smtp_url
    // at it.
    socklen_t len = sizeof a;
    ::getsockname(_fd, reinterpret_cast<sockaddr*>(&a), &len);
    _port = ntohs(a.sin_port);
    ::listen(_fd, 4);
    // Started only after listen, so the first accept in serve blocks on a ready socket instead of
    // failing on an unbound one.
    _thread = std::thread([this] { serve(); });
  }
  // Shuts down and closes the listening socket so that a thread blocked in accept returns with an
  // error and serve ends. Only then is it joined; joining first would wait forever on accept. A
  // session still in progress is not cut off, so the join also waits for that client to close or
  // QUIT. smtpFailureIsReported and aCodeThatCouldNotBeSentLeavesTheLastOne destroy the object to
  // make the port refuse connections.
  ~FakeSmtp() {
    // Set before the socket closes so that serve, if it gets past an accept, sees the flag on its
    // next loop test.
    _stop = true;
    ::shutdown(_fd, SHUT_RDWR);
    ::close(_fd);
    _thread.join();
  }
  int port() const { return _port; }
  // Returns a copy taken under the lock, so the test thread can read while the serving thread may
  // still be appending.
  std::vector<std::string> messages() {
    std::lock_guard lock(_mutex);
    return _messages;
  }
  // Each entry is the whole RCPT command line as received, so tests compare against the full "RCPT
  // TO:<...>" text.
  std::vector<std::string> recipients() {
    std::lock_guard lock(_mutex);
    return _recipients;
  }

 private:
  // Serves connections one after another, never two at once. The stop flag is read only between
  // connections; a failed accept (as after the destructor closes the socket) ends the thread at
  // once.
  void serve() {
    while (!_stop) {
      const int c = ::accept(_fd, nullptr, nullptr);
      // A negative result here also covers the shutdown done by the destructor.
      if (c < 0) return;
      session(c);
      ::close(c);
    }
  }
  // MSG_NOSIGNAL makes a write to a peer that has already closed return an error instead of
  // raising SIGPIPE, which would end the whole test process. The result is not checked.
  static void say(int c, const std::string& line) {
    ::send(c, line.data(), line.size(), MSG_NOSIGNAL);
  }
  // Holds one SMTP dialogue. It greets with 220 and reads bytes into a buffer, because one recv
  // may carry part of a line or several lines. Each complete CRLF-ended line is then handled in
  // turn. Outside DATA it answers by the first four characters of the line. The EHLO reply lists
  // no extensions, so a client looking there for STARTTLS finds none; smtpRequiresTls relies on
  // that.
  void session(int c) {
    say(c, "220 fake ESMTP\r\n");
    std::string buffer;
    bool inData = false;
    std::string data;
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
      // The peer closed or the read failed. Any DATA gathered but not ended with "." is dropped,
      // not stored.
      if (n <= 0) return;
      buffer.append(chunk, static_cast<std::size_t>(n));
      std::size_t pos;
      // Handles every complete line in the buffer and leaves a trailing partial line for the next
      // recv. Example: the chunk "MAIL FROM:<x>\r\nRCPT" handles MAIL now, and "RCPT" waits for
      // the rest of its line.
      while ((pos = buffer.find("\r\n")) != std::string::npos) {
        const std::string line = buffer.substr(0, pos);
        // Removes the line and its two-byte CRLF ending.
        buffer.erase(0, pos + 2);
        // Inside DATA every line is message text, so a body line starting with "QUIT" does not end
        // the session.
        if (inData) {
          // A line holding only a dot ends the message. The message is stored and acknowledged,
          // and the session returns to commands, so one connection can carry several messages.
          if (line == ".") {
            inData = false;
            // The lock covers only the push, because messages() may be called from the test thread
            // at the same moment.
            std::lock_guard lock(_mutex);
            _messages.push_back(data);
            data.clear();
            say(c, "250 queued\r\n");
          } else {
            // CRLF becomes "\n" in the stored text. Tests search it for "To: ", "From: " and "code
            // is ".
            data += line + "\n";
          }
          continue;
        }
        // substr returns the whole line when it is shorter than four characters. The match is
        // case-sensitive, so a lowercase verb falls through to the final 250 OK.
        const std::string verb = line.substr(0, 4);
        if (verb == "EHLO" || verb == "HELO")
          say(c, "250 fake\r\n");
        else if (verb == "MAIL")
          say(c, "250 OK\r\n");
        else if (verb == "RCPT") {
          // Recipients are recorded under the same mutex as messages; recipients() reads them from
          // the test thread.
          std::lock_guard lock(_mutex);
          _recipients.push_back(line);
          say(c, "250 OK\r\n");
        } else if (verb == "DATA") {
          // After the 354 reply, following lines go to the DATA branch above until the lone dot.
          inData = true;
          say(c, "354 go ahead\r\n");
        } else if (verb == "QUIT") {
          // Replies 221 and returns; serve then closes this socket and waits for the next
          // connection.
          say(c, "221 bye\r\n");
          return;
        } else
          say(c, "250 OK\r\n");
      }
    }
  }

  // Listening socket. It stays -1 only until the constructor's socket call.
  int _fd = -1;
  // Port chosen by the kernel, read back in the constructor.
  int _port = 0;
  // Atomic because the destructor writes it on the test thread while serve reads it on its own
  // thread.
  std::atomic<bool> _stop{false};
  std::thread _thread;
  // Guards _messages and _recipients, which the serving thread fills and the test thread reads.
  std::mutex _mutex;
  std::vector<std::string> _messages;
  std::vector<std::string> _recipients;
};

}  // namespace

// Each test slot builds its own TestServer with a temporary data folder and a test clock, so no
// slot sees another's accounts, rows or rate counters. Time-based behaviour is driven by
// srv.clock().advanceS instead of real waiting.
class TestBackendServer : public QObject {
  Q_OBJECT
 private slots:
  void endToEnd();
  void usersCannotReachEachOthersRows();
  // Each _data slot supplies rows to the slot of the same name without the suffix. QtTest runs
  // that slot once per row, and QFETCH reads the row's columns.
  void badTokensAreRefused_data();
  void badTokensAreRefused();
  void gatewayRules_data();
  void gatewayRules();
  void malformedBodies_data();
  void malformedBodies();
  void queryValidation_data();
  void queryValidation();
  void refreshTokenRotation();
  void refreshTokenReuseEndsSession();
  void refreshTokenReusedAfterLostReplies();
  void aPortInUseIsRefused();
  void codesExpireAndAreSingleUse();
  void codesDieAfterFiveWrongTries();
  void recoveryAndNewPassword();
  void emailSendingLimit();
  void signInAttemptLimit();
  void signInChecksPasswordBeforeConfirmation();
  void signUpAgainRevealsNothing();
  void reSignUpCannotTakeOver_data();
  void reSignUpCannotTakeOver();
  void sameSignUpOnlyResendsTheCode();
  void recoveryOfAnUnconfirmedAccountDropsItsPassword();
  void signUpsAtOnce_data();
  void signUpsAtOnce();
  void perAccountAttemptLimits();
  void forwardedAddressOnlyFromTrustedProxies_data();
  void forwardedAddressOnlyFromTrustedProxies();
  void smtpRequiresTls_data();
  void smtpRequiresTls();
  void writesNameQuestionsOfTheBank_data();
  void writesNameQuestionsOfTheBank();
  void noteAndReportQuotas();
  void signUpWithoutConfirmation();
  void logoutScopes();
  void goalsUpsertKeepsAndClearsExamDate();
  void concurrentUpsertsStayOneRow();
  void deleteAccountRemovesEverything();
  void oversizedBodyIsRefused();
  void impossibleAddressesAreNotCounted();
  void idleKeepAliveConnectionsLetOthersIn();
  void mailGoesOverSmtpWhenConfigured();
  void smtpFailureIsReported();
  void aCodeThatCouldNotBeSentLeavesTheLastOne_data();
  void aCodeThatCouldNotBeSentLeavesTheLastOne();
  void logNeverHoldsSecrets();
};

// Walks one account through its whole life in order. It signs up and confirms by code, signs in,
// reads the catalogue, fills the profile, bookmarks, notes, a report, goals and flags, and finally
// deletes the account. Later steps use the uid and token obtained earlier, and the deletion checks
// look at the rows made before it.
void TestBackendServer::endToEnd() {
  TestServer srv;
  const std::string email = "ada@example.com";

  // The address is sent padded and in mixed case. The reply's email equals the trimmed, lower-case
  // form, and every later call uses that form, so the account is keyed by the normalised address.
  HttpResult r = srv.call("POST", "/auth/v1/signup",
                          json{{"email", " Ada@Example.com "}, {"password", kPassword}});
  EXPECT_STATUS(r, 200);
  // With email confirmation on (the TestServer default here), sign-up hands out no session and the
  // reply carries no confirmation time yet.
  QVERIFY(!r.json.contains("access_token"));
  QCOMPARE(r.json["email"], json(email));
  QVERIFY(!r.json.contains("email_confirmed_at"));
  // A new account reports one identity. Compare signUpAgainRevealsNothing, where signing up an
  // already confirmed address gets an empty list.
  QCOMPARE(r.json["identities"].size(), 1u);

  // latestCode returns the newest code the server produced for this address; the code is six
  // characters long.
  const std::string code = srv.latestCode(email);
  QCOMPARE(code.size(), 6u);
  r = srv.call("POST", "/auth/v1/verify",
               json{{"type", "signup"}, {"email", email}, {"token", code}});
  EXPECT_STATUS(r, 200);
  // The verify reply carries the user with a confirmation time.
  QVERIFY(r.json.contains("user") && r.json["user"].contains("email_confirmed_at"));

  const TestSession s = srv.signIn(email, kPassword);
  QCOMPARE(s.raw["token_type"], json("bearer"));
  // Sessions last 3600 seconds. expires_at must equal the test clock's now plus that, which shows
  // the server takes its time from the injected clock.
  QCOMPARE(s.raw["expires_in"], json(3600));
  QCOMPARE(s.raw["expires_at"].get<std::int64_t>(), srv.clock().nowS() + 3600);
  const std::string uid = s.userId;
  const std::string tok = s.accessToken;

  // The /user route answers with the id belonging to the token's owner.
  r = srv.call("GET", "/auth/v1/user", std::nullopt, tok);
  EXPECT_STATUS(r, 200);
  QCOMPARE(r.json["id"], json(uid));

  // Catalogue, highest sort first, rows without a sort last.
  r = srv.call("GET", "/rest/v1/categories?select=id,name,sort&order=sort.desc.nullslast",
               std::nullopt, tok);
  EXPECT_STATUS(r, 200);
  QCOMPARE(r.json.size(), 3u);
  QCOMPARE(r.json[0]["id"], json("cat-a"));
  QCOMPARE(r.json[1]["id"], json("cat-b"));
  QVERIFY(r.json[2]["sort"].is_null());
  r = srv.call(
      "GET",
      "/rest/v1/subcategories?select=id,category_id,name,sort,subjects&order=sort.desc.nullslast",
      std::nullopt, tok);
  EXPECT_STATUS(r, 200);
  QCOMPARE(r.json[0]["id"], json("sub-a2"));
  // subjects arrives as a JSON array of strings, not as one text value.
  QCOMPARE(r.json[1]["subjects"], json::array({"Brachial plexus", "Shoulder"}));

  // The profile row exists from sign-up on.
  const std::string profilePath =
      "/rest/v1/profiles?select=display_name,training_grade,onboarded_at&id=eq." + uid;
  // The profile row exists straight after sign-up, with display_name still null.
  r = srv.call("GET", profilePath, std::nullopt, tok);
  EXPECT_STATUS(r, 200);
  QCOMPARE(r.json.size(), 1u);
  QVERIFY(r.json[0]["display_name"].is_null());
  r = srv.call("PATCH", "/rest/v1/profiles?id=eq." + uid,
               json{{"display_name", "Ada"},
                    {"training_grade", "ct1"},
                    {"onboarded_at", "2026-12-15T10:00:00.000Z"}},
               tok);
  // PATCH answers 204 with no body.
  EXPECT_STATUS(r, 204);
  r = srv.call("PATCH", "/rest/v1/profiles?id=eq." + uid, json::object(),
               tok);  // an empty update is no error
  EXPECT_STATUS(r, 204);
  // The object Accept header makes the reply a single object instead of a one-element array.
  // onboarded_at comes back in the same millisecond form it was sent in.
  r = srv.call("GET", profilePath, std::nullopt, tok,
               {{"Accept", "application/vnd.pgrst.object+json"}});
  EXPECT_STATUS(r, 200);
  QCOMPARE(r.json["display_name"], json("Ada"));
  QCOMPARE(r.json["onboarded_at"], json("2026-12-15T10:00:00.000Z"));

  // Bookmarks: upsert twice stays one row; delete by question.
  const httplib::Headers merge = {{"Prefer", "resolution=merge-duplicates"}};
  // Upsert keyed on user and question. The first call creates the row (201); the identical second
  // call merges into it (200) and leaves one row.
  r = srv.call("POST", "/rest/v1/bookmarks?on_conflict=user_id,question_id",
               json{{"user_id", uid}, {"question_id", "q1"}}, tok, merge);
  EXPECT_STATUS(r, 201);
  r = srv.call("POST", "/rest/v1/bookmarks?on_conflict=user_id,question_id",
               json{{"user_id", uid}, {"question_id", "q1"}}, tok, merge);
  EXPECT_STATUS(r, 200);
  // Without on_conflict and the merge header a duplicate is an insert, so the second one fails
  // with 409 and the unique-violation code 23505.
  r = srv.call("POST", "/rest/v1/bookmarks", json{{"user_id", uid}, {"question_id", "q2"}}, tok);
  EXPECT_STATUS(r, 201);
  r = srv.call("POST", "/rest/v1/bookmarks", json{{"user_id", uid}, {"question_id", "q2"}}, tok);
  EXPECT_STATUS(r, 409);
  QCOMPARE(errorCode(r), std::string("23505"));
  // Two bookmarks exist: q1 from the upserts and q2. Deleting by question_id removes only q1.
  r = srv.call("GET", "/rest/v1/bookmarks?select=question_id", std::nullopt, tok);
  QCOMPARE(r.json.size(), 2u);
  r = srv.call("DELETE", "/rest/v1/bookmarks?question_id=eq.q1", std::nullopt, tok);
  EXPECT_STATUS(r, 204);
  r = srv.call("GET", "/rest/v1/bookmarks?select=question_id", std::nullopt, tok);
  QCOMPARE(r.json, json::array({{{"question_id", "q2"}}}));

  // Notes.
  r = srv.call("POST", "/rest/v1/notes?on_conflict=user_id,question_id",
               json{{"user_id", uid},
                    {"question_id", "q3"},
                    {"body", "first"},
                    {"updated_at", "2026-12-15T10:00:00Z"}},
               tok, merge);
  // The second upsert of the same note replaces its body (200). The later updated_at is stored and
  // read back with milliseconds added, although it was sent without them.
  EXPECT_STATUS(r, 201);
  r = srv.call("POST", "/rest/v1/notes?on_conflict=user_id,question_id",
               json{{"user_id", uid},
                    {"question_id", "q3"},
                    {"body", "second"},
                    {"updated_at", "2026-12-15T11:00:00Z"}},
               tok, merge);
  EXPECT_STATUS(r, 200);
  r = srv.call("GET", "/rest/v1/notes?select=body&question_id=eq.q3", std::nullopt, tok);
  QCOMPARE(r.json, json::array({{{"body", "second"}}}));
  r = srv.call("GET", "/rest/v1/notes?select=body,updated_at&question_id=eq.q3", std::nullopt, tok);
  QCOMPARE(r.json[0]["updated_at"], json("2026-12-15T11:00:00.000Z"));
  // A delete answers 204. Reading the deleted note afterwards gives an empty array, not an error.
  r = srv.call("DELETE", "/rest/v1/notes?question_id=eq.q3", std::nullopt, tok);
  EXPECT_STATUS(r, 204);
  r = srv.call("GET", "/rest/v1/notes?select=body&question_id=eq.q3", std::nullopt, tok);
  QCOMPARE(r.json, json::array());

  // A problem report.
  r = srv.call("POST", "/rest/v1/question_reports",
               json{{"user_id", uid}, {"question_id", "q4"}, {"reason", "Typo"}, {"detail", ""}},
               tok);
  // An empty detail string is accepted.
  EXPECT_STATUS(r, 201);

  // Goals.
  r = srv.call("POST", "/rest/v1/user_goals?on_conflict=user_id",
               json{{"user_id", uid}, {"daily_questions", 40}, {"exam_date", "2027-05-01"}}, tok,
               merge);
  EXPECT_STATUS(r, 201);

  // Flags.
  r = srv.call("POST", "/rest/v1/rpc/flag_question", json{{"p_question", "q5"}, {"p_on", true}},
               tok);
  // The RPC answers 204 with no body. The flag then shows as a revision_schedule row, whether the
  // filter is written is.true (here) or eq.true (below).
  EXPECT_STATUS(r, 204);
  r = srv.call("GET", "/rest/v1/revision_schedule?select=question_id,flagged&flagged=is.true",
               std::nullopt, tok);
  QCOMPARE(r.json, json::array({{{"question_id", "q5"}, {"flagged", true}}}));
  r = srv.call("POST", "/rest/v1/rpc/flag_question", json{{"p_question", "q5"}, {"p_on", false}},
               tok);
  EXPECT_STATUS(r, 204);
  r = srv.call("GET", "/rest/v1/revision_schedule?select=question_id&flagged=eq.true", std::nullopt,
               tok);
  QCOMPARE(r.json, json::array());
  // q6 stays flagged into the account deletion below.
  r = srv.call("POST", "/rest/v1/rpc/flag_question", json{{"p_question", "q6"}, {"p_on", true}},
               tok);
  EXPECT_STATUS(r, 204);

  // Account deletion: anything but the exact confirmation is refused.
  r = srv.call("POST", "/functions/v1/delete-account", json{{"confirm", "delete"}}, tok);
  EXPECT_STATUS(r, 400);
  QCOMPARE(r.json, json({{"error", "bad_request"}}));
  r = srv.call("POST", "/functions/v1/delete-account", json{{"confirm", "DELETE"}}, tok);
  // Deletion answers 200 with an empty object.
  EXPECT_STATUS(r, 200);
  QCOMPARE(r.json, json::object());

  // Once the account is gone, sign-in gets the same invalid_credentials answer as an address that
  // never existed.
  r = srv.call("POST", "/auth/v1/token?grant_type=password",
               json{{"email", email}, {"password", kPassword}});
  EXPECT_STATUS(r, 400);
  QCOMPARE(errorCode(r), std::string("invalid_credentials"));
  // The access token has not expired, yet it reads nothing after deletion. Contrast logoutScopes,
  // where a local logout leaves the access token able to read tables.
  r = srv.call("GET", "/rest/v1/bookmarks?select=question_id", std::nullopt, tok);
  EXPECT_STATUS(r, 401);
  // The report stays, without its sender.
  QSqlQuery q = srv.server().db().exec("SELECT user_id, question_id FROM question_reports");
  QVERIFY(q.next());
  QVERIFY(q.value(0).isNull());
  QCOMPARE(q.value(1).toString(), QStringLiteral("q4"));
}

// User A writes one row of each kind. User B then tries to read, write, update and delete A's rows
// by every route, and A's rows are checked unchanged at the end.
void TestBackendServer::usersCannotReachEachOthersRows() {
  TestServer srv;
  const TestSession a = srv.signUpAndConfirm("a@example.com", kPassword);
  const TestSession b = srv.signUpAndConfirm("b@example.com", kPassword);
  const httplib::Headers merge = {{"Prefer", "resolution=merge-duplicates"}};

  EXPECT_STATUS(srv.call("POST", "/rest/v1/bookmarks",
                         json{{"user_id", a.userId}, {"question_id", "q1"}}, a.accessToken),
                201);
  EXPECT_STATUS(srv.call("POST", "/rest/v1/notes",
                         json{{"user_id", a.userId},
                              {"question_id", "q1"},
                              {"body", "mine"},
                              {"updated_at", "2026-12-15T10:00:00Z"}},
                         a.accessToken),
                201);
  EXPECT_STATUS(srv.call("POST", "/rest/v1/user_goals",
                         json{{"user_id", a.userId}, {"daily_questions", 50}}, a.accessToken),
                201);
  EXPECT_STATUS(srv.call("POST", "/rest/v1/rpc/flag_question",
                         json{{"p_question", "q1"}, {"p_on", true}}, a.accessToken),
                204);
  EXPECT_STATUS(srv.call("PATCH", "/rest/v1/profiles?id=eq." + a.userId,
                         json{{"display_name", "A"}}, a.accessToken),
                204);

  // B reads nothing of A's, by any filter.
  for (const std::string& path :
       std::vector<std::string>{"/rest/v1/bookmarks?select=user_id,question_id",
                                "/rest/v1/notes?select=body", "/rest/v1/user_goals?select=user_id",
                                "/rest/v1/revision_schedule?select=question_id,flagged",
                                "/rest/v1/profiles?select=id,display_name&id=eq." + a.userId,
                                "/rest/v1/bookmarks?select=question_id&user_id=eq." + a.userId,
                                "/rest/v1/notes?select=body&question_id=eq.q1"}) {
    // Every read by B succeeds with an empty array. The reply is the same whether or not A has
    // rows, so it shows nothing about them.
    HttpResult r = srv.call("GET", path, std::nullopt, b.accessToken);
    EXPECT_STATUS(r, 200);
    QVERIFY2(r.json == json::array(), path.c_str());
  }
  // B's writes naming A are refused with the row-rule error.
  struct Write {
    const char* path;
    json body;
    bool merge;
  };
  const Write writes[] = {
      {"/rest/v1/bookmarks", {{"user_id", a.userId}, {"question_id", "q2"}}, false},
      {"/rest/v1/bookmarks?on_conflict=user_id,question_id",
       {{"user_id", a.userId}, {"question_id", "q1"}},
       true},
      {"/rest/v1/notes?on_conflict=user_id,question_id",
       {{"user_id", a.userId},
        {"question_id", "q1"},
        {"body", "x"},
        {"updated_at", "2026-12-15T10:00:00Z"}},
       true},
      {"/rest/v1/user_goals?on_conflict=user_id",
       {{"user_id", a.userId}, {"daily_questions", 10}},
       true},
      {"/rest/v1/question_reports",
       {{"user_id", a.userId}, {"question_id", "q1"}, {"reason", "r"}, {"detail", ""}},
       false},
  };
  // Each write naming A's user_id is refused with 403 and code 42501.
  for (const auto& w : writes) {
    HttpResult r =
        srv.call("POST", w.path, w.body, b.accessToken, w.merge ? merge : httplib::Headers{});
    EXPECT_STATUS(r, 403);
    QCOMPARE(errorCode(r), std::string("42501"));
  }
  // Updates and deletes silently miss A's rows.
  EXPECT_STATUS(srv.call("PATCH", "/rest/v1/profiles?id=eq." + a.userId,
                         json{{"display_name", "B was here"}}, b.accessToken),
                204);
  // B may PATCH B's own profile, but setting its id to A's id is refused with 403.
  EXPECT_STATUS(srv.call("PATCH", "/rest/v1/profiles?id=eq." + b.userId, json{{"id", a.userId}},
                         b.accessToken),
                403);
  // These deletes and the un-flag answer 204 like a success, but the reads below show they reached
  // none of A's rows.
  EXPECT_STATUS(
      srv.call("DELETE", "/rest/v1/bookmarks?question_id=eq.q1", std::nullopt, b.accessToken), 204);
  EXPECT_STATUS(srv.call("DELETE", "/rest/v1/notes?question_id=eq.q1", std::nullopt, b.accessToken),
                204);
  EXPECT_STATUS(srv.call("POST", "/rest/v1/rpc/flag_question",
                         json{{"p_question", "q1"}, {"p_on", false}}, b.accessToken),
                204);

  // A's rows are all still there and unchanged.
  HttpResult r = srv.call("GET", "/rest/v1/profiles?select=display_name&id=eq." + a.userId,
                          std::nullopt, a.accessToken);
  // A's profile keeps the name A gave it, although B's PATCH above also answered 204.
  QCOMPARE(r.json, json::array({{{"display_name", "A"}}}));
  QCOMPARE(srv.call("GET", "/rest/v1/bookmarks?select=question_id", std::nullopt, a.accessToken)
               .json.size(),
           1u);
  QCOMPARE(srv.call("GET", "/rest/v1/notes?select=body", std::nullopt, a.accessToken).json,
           json::array({{{"body", "mine"}}}));
  QCOMPARE(srv.call("GET", "/rest/v1/revision_schedule?select=question_id&flagged=is.true",
                    std::nullopt, a.accessToken)
               .json.size(),
           1u);
  r = srv.call("GET", "/rest/v1/user_goals?select=daily_questions", std::nullopt, a.accessToken);
  // A's goals keep the value A wrote.
  QCOMPARE(r.json, json::array({{{"daily_questions", 50}}}));
  // B deleting their account leaves A's data alone.
  EXPECT_STATUS(
      srv.call("POST", "/functions/v1/delete-account", json{{"confirm", "DELETE"}}, b.accessToken),
      200);
  // After B deletes their account, A's bookmark is still there.
  QCOMPARE(srv.call("GET", "/rest/v1/bookmarks?select=question_id", std::nullopt, a.accessToken)
               .json.size(),
           1u);
}

// Columns: how the token is spoiled, then the expected answers per route family: REST status and
// code, auth status and code, and the function status. No token and the publishable key count
// alike as missing authorisation. A tampered, badly signed, expired or garbage token counts as a
// bad token: 401 with a PGRST code on REST, 403 with bad_jwt on auth. Only expiry gets its own
// REST code, PGRST303.
void TestBackendServer::badTokensAreRefused_data() {
  QTest::addColumn<QString>("token");
  QTest::addColumn<int>("restStatus");
  QTest::addColumn<QString>("restCode");
  QTest::addColumn<int>("authStatus");
  QTest::addColumn<QString>("authCode");
  QTest::addColumn<int>("functionStatus");
  QTest::addRow("none") << "none" << 401 << "42501" << 401 << "no_authorization" << 401;
  QTest::addRow("publishable key") << "anon" << 401 << "42501" << 401 << "no_authorization" << 401;
  QTest::addRow("tampered payload") << "tampered" << 401 << "PGRST301" << 403 << "bad_jwt" << 401;
  QTest::addRow("bad signature") << "resigned" << 401 << "PGRST301" << 403 << "bad_jwt" << 401;
  QTest::addRow("expired") << "expired" << 401 << "PGRST303" << 403 << "bad_jwt" << 401;
  QTest::addRow("garbage") << "garbage" << 401 << "PGRST301" << 403 << "bad_jwt" << 401;
}

// Starts from a valid access token of a confirmed user and spoils it as the row asks. d1 and d2
// are the first and last dots, so the text between them is the payload part.
void TestBackendServer::badTokensAreRefused() {
  QFETCH(QString, token);
  QFETCH(int, restStatus);
  QFETCH(QString, restCode);
  QFETCH(int, authStatus);
  QFETCH(QString, authCode);
  QFETCH(int, functionStatus);
  TestServer srv;
  const TestSession s = srv.signUpAndConfirm("t@example.com", kPassword);
  std::string t = s.accessToken;
  const auto d1 = t.find('.'), d2 = t.rfind('.');
  if (token == "none") {
    t.clear();
  } else if (token == "anon") {
    // The publishable key sent as a bearer token is not a user token, so it is treated like no
    // token at all.
    t = srv.publishableKey();
  } else if (token == "tampered") {
    // Swaps the middle payload character between 'A' and 'B' (any other character becomes 'A').
    // The header and signature are kept, so only the signature check can reject it.
    std::string payload = t.substr(d1 + 1, d2 - d1 - 1);
    payload[payload.size() / 2] = payload[payload.size() / 2] == 'A' ? 'B' : 'A';
    t = t.substr(0, d1 + 1) + payload + t.substr(d2);
  } else if (token == "resigned") {
    // Keeps header and payload and replaces the signature with a run of 'A's, so the signature no
    // longer matches.
    t = t.substr(0, d2 + 1) + std::string(43, 'A');
  } else if (token == "expired") {
    // The token is left as it is, and the clock moves one second past the 3600-second lifetime
    // seen in endToEnd.
    srv.clock().advanceS(3601);
  } else {
    // Three dot-separated parts that are not encoded JSON.
    t = "abc.def.ghi";
  }
  HttpResult r = srv.call("GET", "/rest/v1/bookmarks?select=question_id", std::nullopt, t);
  QCOMPARE(r.status, restStatus);
  QCOMPARE(QString::fromStdString(errorCode(r)), restCode);
  // The RPC route must refuse the same token with the same status as the table read.
  r = srv.call("POST", "/rest/v1/rpc/flag_question", json{{"p_question", "q1"}, {"p_on", true}}, t);
  QCOMPARE(r.status, restStatus);
  r = srv.call("GET", "/auth/v1/user", std::nullopt, t);
  QCOMPARE(r.status, authStatus);
  QCOMPARE(QString::fromStdString(errorCode(r)), authCode);
  // Auth errors also carry their code in the x-sb-error-code header, and it must match the body.
  QCOMPARE(r.header("x-sb-error-code"), authCode.toStdString());
  r = srv.call("POST", "/functions/v1/delete-account", json{{"confirm", "DELETE"}}, t);
  QCOMPARE(r.status, functionStatus);
  // The function route gives not_authenticated for every kind of bad token.
  QCOMPARE(errorCode(r), std::string("not_authenticated"));
  // Nothing was deleted by the refused call.
  QCOMPARE(countRows(srv.server(), "SELECT COUNT(*) FROM users WHERE id = ?", s.userId), 1);
}

// apikey "good" sends the server's own key, "none" sends none, and "wrong" sends a made-up one. An
// empty message means the message is not checked. The users row shows that the table exists in the
// store (deleteAccountRemovesEverything counts its rows), yet it is not exposed over REST and is
// answered as unknown.
void TestBackendServer::gatewayRules_data() {
  QTest::addColumn<QString>("method");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("apikey");  // "good", "none", "wrong"
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("message");
  QTest::addRow("no key") << "GET"
                          << "/rest/v1/categories"
                          << "none" << 401 << "No API key found in request";
  QTest::addRow("wrong key") << "GET"
                             << "/rest/v1/categories"
                             << "wrong" << 401 << "Invalid API key";
  QTest::addRow("health without key") << "GET"
                                      << "/health"
                                      << "none" << 200 << "";
  // A path outside every route prefix gets the gateway's own "no Route matched" message.
  QTest::addRow("unknown route") << "GET"
                                 << "/nothing/here"
                                 << "good" << 404 << "no Route matched with those values";
  QTest::addRow("unknown table") << "GET"
                                 << "/rest/v1/users?select=id"
                                 << "good" << 404 << "";
  QTest::addRow("unknown function") << "POST"
                                    << "/functions/v1/nope"
                                    << "good" << 404 << "";
  QTest::addRow("unknown rpc") << "POST"
                               << "/rest/v1/rpc/nope"
                               << "good" << 404 << "";
  QTest::addRow("unknown auth route") << "POST"
                                      << "/auth/v1/admin/users"
                                      << "good" << 404 << "";
  // A known path with the wrong method gets 405, not 404.
  QTest::addRow("wrong auth method") << "GET"
                                     << "/auth/v1/signup"
                                     << "good" << 405 << "";
  QTest::addRow("wrong function method") << "GET"
                                         << "/functions/v1/delete-account"
                                         << "good" << 405 << "";
}

// The catalogue is not loaded, since the key and routing checks do not read it. POST rows send an
// empty object and the rest send no body. No bearer token is sent. The last argument asks call to
// add the server's own key only for "good"; "wrong" supplies its key through the header set
// instead.
void TestBackendServer::gatewayRules() {
  QFETCH(QString, method);
  QFETCH(QString, path);
  QFETCH(QString, apikey);
  QFETCH(int, status);
  QFETCH(QString, message);
  TestServer srv({.loadCatalogue = false});
  httplib::Headers h;
  if (apikey == "wrong") h.emplace("apikey", "sb_publishable_wrong");
  HttpResult r = srv.call(method.toStdString(), path.toStdString(),
                          method == "POST" ? std::optional(json::object()) : std::nullopt, {}, h,
                          apikey == "good");
  QCOMPARE(r.status, status);
  // Every answer here, 404 and 405 included, is a JSON object.
  QVERIFY2(r.json.is_object(), r.body.c_str());
  if (!message.isEmpty()) QCOMPARE(r.json["message"], json(message.toStdString()));
}

// Each row breaks a body in one way. Auth, REST, RPC and function routes report the same kind of
// fault with their own codes: bad_json for auth, PGRST102 for REST and RPC, bad_request for
// functions.
void TestBackendServer::malformedBodies_data() {
  QTest::addColumn<QString>("method");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("code");
  QTest::addRow("auth not json") << "POST"
                                 << "/auth/v1/signup" << QByteArray("{\"email\":") << 400
                                 << "bad_json";
  // Valid JSON of the wrong shape (an array) or with a wrong member type counts as bad_json on
  // auth routes, the same as text that does not parse.
  QTest::addRow("auth array") << "POST"
                              << "/auth/v1/token?grant_type=password" << QByteArray("[1]") << 400
                              << "bad_json";
  QTest::addRow("auth wrong type")
      << "POST"
      << "/auth/v1/signup" << QByteArray(R"({"email":5,"password":"x"})") << 400 << "bad_json";
  QTest::addRow("auth bad email") << "POST"
                                  << "/auth/v1/signup"
                                  << QByteArray(R"({"email":"nobody","password":"long enough"})")
                                  << 400 << "validation_failed";
  // A five-character password is answered 422 with weak_password, not 400.
  QTest::addRow("auth weak password")
      << "POST"
      << "/auth/v1/signup" << QByteArray(R"({"email":"w@example.com","password":"12345"})") << 422
      << "weak_password";
  QTest::addRow("auth unknown grant")
      << "POST"
      << "/auth/v1/token?grant_type=magic" << QByteArray("{}") << 400 << "validation_failed";
  QTest::addRow("auth verify no type")
      << "POST"
      << "/auth/v1/verify" << QByteArray(R"({"email":"a@b.cd","token":"123456"})") << 400
      << "validation_failed";
  // REST refuses text that is not JSON, and a bare number, with PGRST102.
  QTest::addRow("rest not json") << "POST"
                                 << "/rest/v1/bookmarks" << QByteArray("{") << 400 << "PGRST102";
  QTest::addRow("rest number") << "POST"
                               << "/rest/v1/bookmarks" << QByteArray("42") << 400 << "PGRST102";
  // A member naming no column gives PGRST204. A member of the wrong type gives 22P02.
  QTest::addRow("rest unknown column")
      << "POST"
      << "/rest/v1/bookmarks" << QByteArray(R"({"question_id":"q1","colour":"red"})") << 400
      << "PGRST204";
  QTest::addRow("rest wrong type")
      << "POST"
      << "/rest/v1/bookmarks" << QByteArray(R"({"question_id":7})") << 400 << "22P02";
  // user_id may be left out (deleteAccountRemovesEverything posts bookmarks without it), so the
  // missing required column here is question_id, giving not-null code 23502.
  QTest::addRow("rest missing column")
      << "POST"
      << "/rest/v1/bookmarks" << QByteArray(R"({})") << 400 << "23502";
  // A day that does not exist in that month is refused as an invalid value, 22P02.
  QTest::addRow("rest bad date") << "POST"
                                 << "/rest/v1/user_goals"
                                 << QByteArray(R"({"daily_questions":10,"exam_date":"2027-02-30"})")
                                 << 400 << "22P02";
  // Zero daily questions breaks the allowed range and gives check-violation code 23514.
  QTest::addRow("rest goal out of range")
      << "POST"
      << "/rest/v1/user_goals" << QByteArray(R"({"daily_questions":0})") << 400 << "23514";
  // categories can be read but not written, so an insert is refused with 403 and 42501.
  QTest::addRow("rest read-only table")
      << "POST"
      << "/rest/v1/categories" << QByteArray(R"({"id":"x","name":"y"})") << 403 << "42501";
  QTest::addRow("rpc not object") << "POST"
                                  << "/rest/v1/rpc/flag_question" << QByteArray("[]") << 400
                                  << "PGRST102";
  // An RPC call missing one argument is answered 404 with PGRST202, not 400.
  QTest::addRow("rpc missing arg")
      << "POST"
      << "/rest/v1/rpc/flag_question" << QByteArray(R"({"p_question":"q1"})") << 404 << "PGRST202";
  QTest::addRow("rpc wrong type") << "POST"
                                  << "/rest/v1/rpc/flag_question"
                                  << QByteArray(R"({"p_question":"q1","p_on":"yes"})") << 400
                                  << "22P02";
  QTest::addRow("function not json")
      << "POST"
      << "/functions/v1/delete-account" << QByteArray("DELETE") << 400 << "bad_request";
  // One hundred thousand unclosed brackets.
  QTest::addRow("deep nesting") << "POST"
                                << "/rest/v1/bookmarks" << QByteArray(100000, '[') << 400
                                << "PGRST102";
  // Well-formed but nested far deeper than any request: refused before it is read (quoting such
  // a value back in an error message once ran the worker out of stack and ended the process).
  const auto deep = [](const char* before, const char* after) {
    return QByteArray(before) + QByteArray(100000, '[') + QByteArray(100000, ']') +
           QByteArray(after);
  };
  QTest::addRow("deep column value")
      << "POST"
      << "/rest/v1/bookmarks" << deep(R"({"question_id":)", "}") << 400 << "PGRST102";
  QTest::addRow("deep rpc argument")
      << "POST"
      << "/rest/v1/rpc/flag_question" << deep(R"({"p_question":"q1","p_on":)", "}") << 400
      << "PGRST102";
  // The qbank function reports the same fault as bad_request, like the other function route.
  QTest::addRow("deep function body")
      << "POST"
      << "/functions/v1/qbank" << deep(R"({"action":"answer","question":)", "}") << 400
      << "bad_request";
  QTest::addRow("deep auth body") << "POST"
                                  << "/auth/v1/signup" << deep(R"({"email":)", "}") << 400
                                  << "bad_json";
  // The note body string holds a thousand '[' and an escaped quote followed by another '['. The
  // nesting check must skip string contents and not end the string at \", so the request passes
  // it. It then fails in the store because the question does not exist: 409 with foreign-key code
  // 23503.
  QTest::addRow("brackets inside strings do not count")
      << "POST"
      << "/rest/v1/notes"
      << QByteArray(R"({"question_id":"no-such-question","body":")") + QByteArray(1000, '[') +
             QByteArray(R"(\"["})")
      << 409 << "23503";
  // The bytes 0xff 0xfe are not valid UTF-8, so the body is refused like unparseable JSON.
  QTest::addRow("bad utf-8") << "POST"
                             << "/rest/v1/bookmarks" << QByteArray("{\"question_id\":\"\xff\xfe\"}")
                             << 400 << "PGRST102";
}

// callRaw sends the body bytes unchanged, so malformed text reaches the server. Auth routes are
// called without a token and all others with the user's.
void TestBackendServer::malformedBodies() {
  QFETCH(QString, method);
  QFETCH(QString, path);
  QFETCH(QByteArray, body);
  QFETCH(int, status);
  QFETCH(QString, code);
  TestServer srv;
  const TestSession s = srv.signUpAndConfirm("m@example.com", kPassword);
  const bool needsToken = !path.startsWith("/auth/");
  HttpResult r = srv.callRaw(method.toStdString(), path.toStdString(), body.toStdString(),
                             needsToken ? s.accessToken : std::string());
  QCOMPARE(r.status, status);
  QCOMPARE(QString::fromStdString(errorCode(r)), code);
  // Nothing was half-written and the server still answers.
  QCOMPARE(countRows(srv.server(), "SELECT COUNT(*) FROM bookmarks WHERE user_id = ?", s.userId),
           0);
  QCOMPARE(srv.call("GET", "/health").status, 200);
}

// The method column also holds two labels that are not HTTP methods. OBJECT becomes a GET asking
// for a single object, and UPSERT becomes a POST with the merge header; queryValidation does the
// translation.
void TestBackendServer::queryValidation_data() {
  QTest::addColumn<QString>("method");
  QTest::addColumn<QString>("path");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("code");
  QTest::addRow("unknown select column") << "GET"
                                         << "/rest/v1/notes?select=body,password" << 400 << "42703";
  // A column that is not exposed is answered exactly like one that does not exist, 42703.
  QTest::addRow("hidden column") << "GET"
                                 << "/rest/v1/profiles?select=created_at" << 400 << "42703";
  // Only listed operators are allowed, and filters and orders work only on columns allowed for
  // them; anything else is PGRST100.
  QTest::addRow("unknown operator")
      << "GET"
      << "/rest/v1/notes?select=body&question_id=like.q*" << 400 << "PGRST100";
  QTest::addRow("filter not allowed")
      << "GET"
      << "/rest/v1/notes?select=body&body=eq.x" << 400 << "PGRST100";
  QTest::addRow("order not allowed")
      << "GET"
      << "/rest/v1/categories?select=id&order=name.asc" << 400 << "PGRST100";
  QTest::addRow("bad order syntax")
      << "GET"
      << "/rest/v1/categories?select=id&order=sort.sideways" << 400 << "PGRST100";
  // The whole select text after "body," is taken as a single column name and refused as unknown.
  // The one note is counted again after the call.
  QTest::addRow("injection in column")
      << "GET"
      << "/rest/v1/notes?select=body;DROP TABLE notes" << 400 << "42703";
  QTest::addRow("bad boolean") << "GET"
                               << "/rest/v1/revision_schedule?select=question_id&flagged=eq.maybe"
                               << 400 << "22P02";
  // limit is not a known parameter, so it is read as a column name and refused with 42703.
  QTest::addRow("limit not accepted") << "GET"
                                      << "/rest/v1/notes?select=body&limit=1" << 400 << "42703";
  // DELETE and PATCH without any filter are refused before touching rows.
  QTest::addRow("delete without filter") << "DELETE"
                                         << "/rest/v1/bookmarks" << 400 << "PGRST100";
  QTest::addRow("update without filter") << "PATCH"
                                         << "/rest/v1/profiles" << 400 << "PGRST100";
  // The object Accept header with zero matching rows is answered 406 with PGRST116.
  QTest::addRow("object of none") << "OBJECT"
                                  << "/rest/v1/notes?select=body&question_id=eq.none" << 406
                                  << "PGRST116";
  // on_conflict must name a unique key of the table without repeats. Naming a column twice, or a
  // key that belongs to another table's shape, gives 42P10.
  QTest::addRow("upsert key with a column twice")
      << "UPSERT"
      << "/rest/v1/user_goals?on_conflict=user_id,user_id" << 400 << "42P10";
  QTest::addRow("upsert key of another table")
      << "UPSERT"
      << "/rest/v1/notes?on_conflict=user_id" << 400 << "42P10";
  // The URL-encoded quotes are compared as plain data. The filter matches no row, giving 200 with
  // an empty array.
  QTest::addRow("quote in value is data")
      << "GET"
      << "/rest/v1/notes?select=body&question_id=eq.x'%20OR%20'1'%3D'1" << 200 << "";
}

// Each row starts with one stored note, and the count at the end proves the call neither added nor
// removed one.
void TestBackendServer::queryValidation() {
  QFETCH(QString, method);
  QFETCH(QString, path);
  QFETCH(int, status);
  QFETCH(QString, code);
  TestServer srv;
  const TestSession s = srv.signUpAndConfirm("q@example.com", kPassword);
  EXPECT_STATUS(
      srv.call("POST", "/rest/v1/notes", json{{"question_id", "q1"}, {"body", "n"}}, s.accessToken),
      201);
  httplib::Headers h;
  std::string m = method.toStdString();
  std::optional<json> body;
  // Maps the OBJECT label to a GET with the single-object Accept header.
  if (method == "OBJECT") {
    m = "GET";
    h.emplace("Accept", "application/vnd.pgrst.object+json");
  } else if (method == "PATCH") {
    body = json{{"display_name", "x"}};
  } else if (method == "UPSERT") {
    m = "POST";
    h.emplace("Prefer", "resolution=merge-duplicates");
    body = path.contains("user_goals") ? json{{"daily_questions", 40}}
                                       : json{{"question_id", "q1"}, {"body", "changed"}};
  }
  HttpResult r = srv.call(m, path.toStdString(), body, s.accessToken, h);
  QCOMPARE(r.status, status);
  QCOMPARE(QString::fromStdString(errorCode(r)), code);
  // A 200 here must carry an empty array, the quote row's case.
  if (status == 200) QCOMPARE(r.json, json::array());
  QCOMPARE(srv.call("GET", "/rest/v1/notes?select=body", std::nullopt, s.accessToken).json.size(),
           1u);
}

// Refresh tokens rotate: each refresh gives a new refresh and access token. The token just
// replaced still works while it is the parent of the active one, and an unknown token is refused
// with its own code.
void TestBackendServer::refreshTokenRotation() {
  TestServer srv;
  const TestSession s = srv.signUpAndConfirm("r@example.com", kPassword);
  // The clock moves before the refresh, so the new expires_at (now plus 3600) shows that expiry
  // counts from the refresh and not from sign-in.
  srv.clock().advanceS(100);
  HttpResult r = srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
                          json{{"refresh_token", s.refreshToken}});
  EXPECT_STATUS(r, 200);
  const TestSession s2 = sessionFrom(r.json);
  QVERIFY(s2.refreshToken != s.refreshToken);
  QVERIFY(s2.accessToken != s.accessToken);
  QCOMPARE(s2.raw["expires_at"].get<std::int64_t>(), srv.clock().nowS() + 3600);
  // The new access token works and carries the same auth session.
  EXPECT_STATUS(srv.call("GET", "/auth/v1/user", std::nullopt, s2.accessToken), 200);

  // The just-rotated token (parent of the active one) still gives a working session, even late:
  // its holder never received the reply.
  srv.clock().advanceS(60);
  r = srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
               json{{"refresh_token", s.refreshToken}});
  EXPECT_STATUS(r, 200);
  const TestSession s3 = sessionFrom(r.json);
  // The token from that late reuse can itself be refreshed.
  r = srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
               json{{"refresh_token", s3.refreshToken}});
  EXPECT_STATUS(r, 200);

  r = srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
               json{{"refresh_token", "not-a-token"}});
  EXPECT_STATUS(r, 400);
  QCOMPARE(errorCode(r), std::string("refresh_token_not_found"));
  // The message starts with the fixed prefix "Invalid Refresh Token: ".
  QVERIFY(r.json["message"].get<std::string>().rfind("Invalid Refresh Token: ", 0) == 0);
}

// Builds the chain t0, t1, t2 on one session, then reuses t0 while the clock is still at sign-up
// time and gets t3. A second sign-in gives the other device an unrelated session.
void TestBackendServer::refreshTokenReuseEndsSession() {
  TestServer srv;
  const TestSession s = srv.signUpAndConfirm("reuse@example.com", kPassword);
  const TestSession other = srv.signIn("reuse@example.com", kPassword);  // a second device
  std::string t0 = s.refreshToken;
  HttpResult r =
      srv.call("POST", "/auth/v1/token?grant_type=refresh_token", json{{"refresh_token", t0}});
  const std::string t1 = sessionFrom(r.json).refreshToken;
  r = srv.call("POST", "/auth/v1/token?grant_type=refresh_token", json{{"refresh_token", t1}});
  const std::string t2 = sessionFrom(r.json).refreshToken;
  // Within the reuse interval any recent token still works.
  r = srv.call("POST", "/auth/v1/token?grant_type=refresh_token", json{{"refresh_token", t0}});
  EXPECT_STATUS(r, 200);
  const std::string t3 = sessionFrom(r.json).refreshToken;
  // Later, an old token (not the parent of the active one) is a replay: the session ends.
  srv.clock().advanceS(11);
  // Once the reuse window has passed, t0 is refused as already used.
  r = srv.call("POST", "/auth/v1/token?grant_type=refresh_token", json{{"refresh_token", t0}});
  EXPECT_STATUS(r, 400);
  QCOMPARE(errorCode(r), std::string("refresh_token_already_used"));
  // The replay ended the whole session, so every token of this chain now fails, including t3, the
  // newest.
  for (const auto& t : {t1, t2, t3}) {
    r = srv.call("POST", "/auth/v1/token?grant_type=refresh_token", json{{"refresh_token", t}});
    EXPECT_STATUS(r, 400);
  }
  // The other device's session is untouched.
  EXPECT_STATUS(srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
                         json{{"refresh_token", other.refreshToken}}),
                200);
}

// A client whose refresh replies are lost sends the same token again, once per try and again
// minutes later: each reuse is answered for as long as nothing newer has been used. Once the
// token it was given has been used, the old one is a replay.
void TestBackendServer::refreshTokenReusedAfterLostReplies() {
  // t0 is used once and its answer is treated as lost. Each later reuse comes 11 seconds after the
  // previous one and is still answered 200, because none of the tokens handed out has been used
  // yet.
  TestServer srv;
  const TestSession s = srv.signUpAndConfirm("lost@example.com", kPassword);
  const auto refresh = [&](const std::string& t) {
    return srv.call("POST", "/auth/v1/token?grant_type=refresh_token", json{{"refresh_token", t}});
  };
  const std::string t0 = s.refreshToken;
  EXPECT_STATUS(refresh(t0), 200);  // the reply is lost
  std::string last;
  // Three reuses; last keeps the token from the final one.
  for (int reuse = 0; reuse < 3; ++reuse) {
    srv.clock().advanceS(11);
    HttpResult r = refresh(t0);
    EXPECT_STATUS(r, 200);
    last = sessionFrom(r.json).refreshToken;
  }
  srv.clock().advanceS(11);
  // Using a token handed out in a reply marks that the client got it.
  HttpResult r = refresh(last);  // this reply arrives: the client moves on
  EXPECT_STATUS(r, 200);
  const std::string current = sessionFrom(r.json).refreshToken;
  srv.clock().advanceS(11);
  // After that, t0 counts as a replay.
  r = refresh(t0);
  EXPECT_STATUS(r, 400);
  QCOMPARE(errorCode(r), std::string("refresh_token_already_used"));
  // The replay ended the session, so even the newest token is refused.
  EXPECT_STATUS(refresh(current), 400);  // the replay ended the session
}

// A second server on a port in use fails to start instead of sharing the port (and its
// requests) with the first.
void TestBackendServer::aPortInUseIsRefused() {
  // The first server holds a port. The second is told to use the same port and must fail at start.
  TestServer first;
  TestServerOptions options;
  options.loadCatalogue = false;
  // tweak edits the settings before the server starts, here setting its port to the first
  // server's.
  options.tweak = [&](Settings& s) { s.raw["port"] = std::to_string(first.port()); };
  // The constructor reports the failure by throwing std::runtime_error.
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, TestServer{options});
  // The failed start left the first server answering.
  EXPECT_STATUS(first.call("GET", "/health"), 200);
}

void TestBackendServer::codesExpireAndAreSingleUse() {
  TestServer srv;
  const std::string email = "code@example.com";
  EXPECT_STATUS(
      srv.call("POST", "/auth/v1/signup", json{{"email", email}, {"password", kPassword}}), 200);
  const std::string code = srv.latestCode(email);
  // 601 seconds after the mail, the code is refused as expired.
  srv.clock().advanceS(601);
  HttpResult r = srv.call("POST", "/auth/v1/verify",
                          json{{"type", "signup"}, {"email", email}, {"token", code}});
  EXPECT_STATUS(r, 403);
  QCOMPARE(errorCode(r), std::string("otp_expired"));
  // The message is the same for an expired code and a wrong one, so the answer does not show which
  // it was.
  QCOMPARE(r.json["message"], json("Token has expired or is invalid"));

  // A resend goes through because over 60 seconds have passed since the sign-up mail (the gap
  // measured in emailSendingLimit).
  EXPECT_STATUS(srv.call("POST", "/auth/v1/resend", json{{"type", "signup"}, {"email", email}}),
                200);
  const std::string fresh = srv.latestCode(email);
  // A recovery code check cannot use a sign-up code.
  r = srv.call("POST", "/auth/v1/verify",
               json{{"type", "recovery"}, {"email", email}, {"token", fresh}});
  EXPECT_STATUS(r, 403);
  r = srv.call("POST", "/auth/v1/verify",
               json{{"type", "signup"}, {"email", email}, {"token", fresh}});
  EXPECT_STATUS(r, 200);
  // A used code fails with otp_expired on a second try.
  r = srv.call("POST", "/auth/v1/verify",
               json{{"type", "signup"}, {"email", email}, {"token", fresh}});
  EXPECT_STATUS(r, 403);
  QCOMPARE(errorCode(r), std::string("otp_expired"));
}

// Counts wrong tries per code. Four leave the code valid; the fifth invalidates it, so even the
// right code then fails. Each half uses its own address, so the counters do not mix.
void TestBackendServer::codesDieAfterFiveWrongTries() {
  TestServer srv;
  const std::string email = "tries@example.com";
  EXPECT_STATUS(
      srv.call("POST", "/auth/v1/signup", json{{"email", email}, {"password", kPassword}}), 200);
  const std::string code = srv.latestCode(email);
  // Picks a wrong code that cannot equal the real one: "000000", or "111111" when the real code
  // happens to be "000000".
  const std::string wrong = code == "000000" ? "111111" : "000000";
  for (int i = 0; i < 4; ++i)
    EXPECT_STATUS(srv.call("POST", "/auth/v1/verify",
                           json{{"type", "signup"}, {"email", email}, {"token", wrong}}),
                  403);
  // Four wrong tries leave the code alive…
  EXPECT_STATUS(srv.call("POST", "/auth/v1/verify",
                         json{{"type", "signup"}, {"email", email}, {"token", code}}),
                200);

  const std::string email2 = "tries2@example.com";
  EXPECT_STATUS(
      srv.call("POST", "/auth/v1/signup", json{{"email", email2}, {"password", kPassword}}), 200);
  const std::string code2 = srv.latestCode(email2);
  const std::string wrong2 = code2 == "000000" ? "111111" : "000000";
  // Five wrong tries on the second address.
  for (int i = 0; i < 5; ++i)
    EXPECT_STATUS(srv.call("POST", "/auth/v1/verify",
                           json{{"type", "signup"}, {"email", email2}, {"token", wrong2}}),
                  403);
  // …the fifth kills it.
  HttpResult r = srv.call("POST", "/auth/v1/verify",
                          json{{"type", "signup"}, {"email", email2}, {"token", code2}});
  // After the fifth wrong try, the real code is answered as expired.
  EXPECT_STATUS(r, 403);
  QCOMPARE(errorCode(r), std::string("otp_expired"));
}

// Recovery by code gives a session that can set a new password. The password change ends the older
// sign-in but not the recovery session.
void TestBackendServer::recoveryAndNewPassword() {
  TestServer srv;
  const std::string email = "rec@example.com";
  const TestSession first = srv.signUpAndConfirm(email, kPassword);
  // 61 seconds pass so the recovery mail clears the 60-second gap after the sign-up mail.
  srv.clock().advanceS(61);
  EXPECT_STATUS(srv.call("POST", "/auth/v1/recover", json{{"email", email}}), 200);
  // An unknown address gets the same 200, and no mail is written for it.
  EXPECT_STATUS(srv.call("POST", "/auth/v1/recover", json{{"email", "nobody@example.com"}}), 200);
  QCOMPARE(srv.mailCount("nobody@example.com"), 0);
  const std::string code = srv.latestCode(email);
  HttpResult r = srv.call("POST", "/auth/v1/verify",
                          json{{"type", "recovery"}, {"email", email}, {"token", code}});
  EXPECT_STATUS(r, 200);
  const TestSession rec = sessionFrom(r.json);

  // Setting the current password again is refused as same_password, and a short one as
  // weak_password, both with 422.
  r = srv.call("PUT", "/auth/v1/user", json{{"password", kPassword}}, rec.accessToken);
  EXPECT_STATUS(r, 422);
  QCOMPARE(errorCode(r), std::string("same_password"));
  r = srv.call("PUT", "/auth/v1/user", json{{"password", "short"}}, rec.accessToken);
  EXPECT_STATUS(r, 422);
  QCOMPARE(errorCode(r), std::string("weak_password"));
  r = srv.call("PUT", "/auth/v1/user", json{{"password", "a brand new password"}}, rec.accessToken);
  EXPECT_STATUS(r, 200);
  QCOMPARE(r.json["email"], json(email));

  // The old password no longer signs in.
  r = srv.call("POST", "/auth/v1/token?grant_type=password",
               json{{"email", email}, {"password", kPassword}});
  EXPECT_STATUS(r, 400);
  QCOMPARE(errorCode(r), std::string("invalid_credentials"));
  // signIn succeeds only with the new password.
  srv.signIn(email, "a brand new password");
  // The older sign-in ended with the password change; the recovery session goes on.
  EXPECT_STATUS(srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
                         json{{"refresh_token", first.refreshToken}}),
                400);
  EXPECT_STATUS(srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
                         json{{"refresh_token", rec.refreshToken}}),
                200);
}

// Sign-up sends mail 1 at time 0. An immediate resend is refused with 60 seconds left. At 45
// seconds the message shows 15 (60 minus 45 elapsed). Four resends 61 seconds apart, at 106, 167,
// 228 and 289 seconds, bring the count to 5. A sixth at 350 seconds is refused although the
// 60-second gap has passed. 3600 seconds later a resend goes through again.
void TestBackendServer::emailSendingLimit() {
  TestServer srv;
  const std::string email = "limit@example.com";
  EXPECT_STATUS(
      srv.call("POST", "/auth/v1/signup", json{{"email", email}, {"password", kPassword}}), 200);
  HttpResult r = srv.call("POST", "/auth/v1/resend", json{{"type", "signup"}, {"email", email}});
  EXPECT_STATUS(r, 429);
  QCOMPARE(errorCode(r), std::string("over_email_send_rate_limit"));
  QCOMPARE(r.json["message"],
           json("For security purposes, you can only request this after 60 seconds."));
  srv.clock().advanceS(45);
  r = srv.call("POST", "/auth/v1/resend", json{{"type", "signup"}, {"email", email}});
  QCOMPARE(r.json["message"],
           json("For security purposes, you can only request this after 15 seconds."));
  // The two refused resends wrote no mail.
  QCOMPARE(srv.mailCount(email), 1);
  for (int i = 2; i <= 5; ++i) {
    srv.clock().advanceS(61);
    EXPECT_STATUS(srv.call("POST", "/auth/v1/resend", json{{"type", "signup"}, {"email", email}}),
                  200);
  }
  QCOMPARE(srv.mailCount(email), 5);
  srv.clock().advanceS(61);
  EXPECT_STATUS(srv.call("POST", "/auth/v1/resend", json{{"type", "signup"}, {"email", email}}),
                429);
  // The refused sixth request wrote no mail either.
  QCOMPARE(srv.mailCount(email), 5);
  srv.clock().advanceS(3600);
  EXPECT_STATUS(srv.call("POST", "/auth/v1/resend", json{{"type", "signup"}, {"email", email}}),
                200);
  // Unknown addresses are limited alike, so the answer tells nothing.
  EXPECT_STATUS(srv.call("POST", "/auth/v1/recover", json{{"email", "ghost@example.com"}}), 200);
  EXPECT_STATUS(srv.call("POST", "/auth/v1/recover", json{{"email", "ghost@example.com"}}), 429);
}

void TestBackendServer::signInAttemptLimit() {
  // The per-address sign-in limit is lowered to 3 attempts.
  TestServer srv({.tweak = [](Settings& s) { s.raw["sign_in_limit"] = "3"; }});
  const std::string email = "many@example.com";
  // Verify attempts are counted separately from sign-in attempts.
  srv.signUpAndConfirm(email, kPassword);
  for (int i = 0; i < 3; ++i)
    EXPECT_STATUS(srv.call("POST", "/auth/v1/token?grant_type=password",
                           json{{"email", email}, {"password", "wrong password"}}),
                  400);
  // The fourth attempt is refused with 429 even with the right password.
  HttpResult r = srv.call("POST", "/auth/v1/token?grant_type=password",
                          json{{"email", email}, {"password", kPassword}});
  EXPECT_STATUS(r, 429);
  QCOMPARE(errorCode(r), std::string("over_request_rate_limit"));
  // 301 seconds later the same password signs in.
  srv.clock().advanceS(301);
  EXPECT_STATUS(srv.call("POST", "/auth/v1/token?grant_type=password",
                         json{{"email", email}, {"password", kPassword}}),
                200);
}

// A wrong password on an unconfirmed account gets invalid_credentials, the same as an unknown
// address. Only the right password reveals email_not_confirmed.
void TestBackendServer::signInChecksPasswordBeforeConfirmation() {
  TestServer srv;
  const std::string email = "unconfirmed@example.com";
  EXPECT_STATUS(
      srv.call("POST", "/auth/v1/signup", json{{"email", email}, {"password", kPassword}}), 200);
  HttpResult r = srv.call("POST", "/auth/v1/token?grant_type=password",
                          json{{"email", email}, {"password", "not it at all"}});
  EXPECT_STATUS(r, 400);
  QCOMPARE(errorCode(r), std::string("invalid_credentials"));
  QCOMPARE(r.json["message"], json("Invalid login credentials"));
  r = srv.call("POST", "/auth/v1/token?grant_type=password",
               json{{"email", email}, {"password", kPassword}});
  EXPECT_STATUS(r, 400);
  QCOMPARE(errorCode(r), std::string("email_not_confirmed"));
  QCOMPARE(r.json["message"], json("Email not confirmed"));
  // Auth replies carry this API version header.
  QCOMPARE(r.header("X-Supabase-Api-Version"), std::string("2024-01-01"));
  r = srv.call("POST", "/auth/v1/token?grant_type=password",
               json{{"email", "nobody@example.com"}, {"password", kPassword}});
  QCOMPARE(errorCode(r), std::string("invalid_credentials"));
}

// Signing up again with a confirmed address answers 200 like a new account, but with no identities
// and an id that is not the account's. No mail is sent, and the stored password is not replaced.
void TestBackendServer::signUpAgainRevealsNothing() {
  TestServer srv;
  const std::string email = "twice@example.com";
  const TestSession s = srv.signUpAndConfirm(email, kPassword);
  srv.clock().advanceS(61);
  HttpResult r =
      srv.call("POST", "/auth/v1/signup", json{{"email", email}, {"password", "another password"}});
  EXPECT_STATUS(r, 200);
  QCOMPARE(r.json["identities"], json::array());
  // The id in the reply is not the existing account's id.
  QVERIFY(r.json["id"] != json(s.userId));
  // Still only the first confirmation mail: the repeat sign-up sent nothing.
  QCOMPARE(srv.mailCount(email), 1);
  // The account keeps its password.
  srv.signIn(email, kPassword);
}

void TestBackendServer::reSignUpCannotTakeOver_data() {
  // Steps: "attacker" / "owner" sign up (each with their own password), "+N" moves the clock,
  // "resend" asks for a new code. Then the owner confirms with the newest code.
  QTest::addColumn<QStringList>("steps");
  // Rows vary who signs up first and how far apart. In the last row the second sign-up comes only
  // 10 seconds after the first, inside the mail gap, and a resend after 61 seconds asks for the
  // code.
  QTest::addRow("attacker first, signs up again last")
      << QStringList{"attacker", "+61", "owner", "+61", "attacker"};
  QTest::addRow("owner first") << QStringList{"owner", "+61", "attacker"};
  QTest::addRow("attacker first, owner held back by the mail gap")
      << QStringList{"attacker", "+10", "owner", "+61", "resend"};
}

// Runs the row's steps without checking the sign-up answers, then confirms with the newest code.
// After that neither password chosen before confirmation signs in, and only a password set through
// recovery opens the account.
void TestBackendServer::reSignUpCannotTakeOver() {
  QFETCH(QStringList, steps);
  TestServer srv;
  const std::string email = "victim@example.com";
  const std::string attacker = "attacker's password", owner = "owner's password";
  for (const QString& step : steps) {
    // "+N" moves the test clock forward N seconds.
    if (step.startsWith('+'))
      srv.clock().advanceS(step.mid(1).toInt());
    else if (step == "resend")
      EXPECT_STATUS(srv.call("POST", "/auth/v1/resend", json{{"type", "signup"}, {"email", email}}),
                    200);
    else
      srv.call("POST", "/auth/v1/signup",
               json{{"email", email}, {"password", step == "owner" ? owner : attacker}});
  }
  // The mailbox's reader is signed in by the code...
  HttpResult r =
      srv.call("POST", "/auth/v1/verify",
               json{{"type", "signup"}, {"email", email}, {"token", srv.latestCode(email)}});
  EXPECT_STATUS(r, 200);
  const TestSession confirmed = sessionFrom(r.json);
  EXPECT_STATUS(srv.call("GET", "/auth/v1/user", std::nullopt, confirmed.accessToken), 200);
  // ... but no password chosen before confirmation opens the account.
  for (const std::string& password : {attacker, owner}) {
    r = srv.call("POST", "/auth/v1/token?grant_type=password",
                 json{{"email", email}, {"password", password}});
    EXPECT_STATUS(r, 400);
    QCOMPARE(errorCode(r), std::string("invalid_credentials"));
  }
  // "Forgot password?" sets one.
  srv.clock().advanceS(61);
  EXPECT_STATUS(srv.call("POST", "/auth/v1/recover", json{{"email", email}}), 200);
  r = srv.call("POST", "/auth/v1/verify",
               json{{"type", "recovery"}, {"email", email}, {"token", srv.latestCode(email)}});
  EXPECT_STATUS(r, 200);
  EXPECT_STATUS(srv.call("PUT", "/auth/v1/user", json{{"password", "the owner's own"}},
                         sessionFrom(r.json).accessToken),
                200);
  // The password set through recovery signs in.
  srv.signIn(email, "the owner's own");
  EXPECT_STATUS(srv.call("POST", "/auth/v1/token?grant_type=password",
                         json{{"email", email}, {"password", attacker}}),
                400);
}

// Someone signs up with another person's address; its owner, unable to sign in, uses "Forgot
// password?". The recovery code confirms the address, but the password the stranger chose must
// not open the account then, nor once the owner has chosen one of their own.
void TestBackendServer::recoveryOfAnUnconfirmedAccountDropsItsPassword() {
  TestServer srv;
  const std::string email = "owner@example.com", stranger = "stranger's password";
  EXPECT_STATUS(srv.call("POST", "/auth/v1/signup", json{{"email", email}, {"password", stranger}}),
                200);
  // 61 seconds pass so the recovery mail is not refused by the gap after the sign-up mail.
  srv.clock().advanceS(61);
  EXPECT_STATUS(srv.call("POST", "/auth/v1/recover", json{{"email", email}}), 200);
  HttpResult r =
      srv.call("POST", "/auth/v1/verify",
               json{{"type", "recovery"}, {"email", email}, {"token", srv.latestCode(email)}});
  EXPECT_STATUS(r, 200);
  const TestSession owner = sessionFrom(r.json);
  const auto strangerSignsIn = [&] {
    return srv.call("POST", "/auth/v1/token?grant_type=password",
                    json{{"email", email}, {"password", stranger}});
  };
  // Even before the owner sets a password, the stranger's one no longer signs in.
  r = strangerSignsIn();
  EXPECT_STATUS(r, 400);
  QCOMPARE(errorCode(r), std::string("invalid_credentials"));
  EXPECT_STATUS(
      srv.call("PUT", "/auth/v1/user", json{{"password", "the owner's own"}}, owner.accessToken),
      200);
  srv.signIn(email, "the owner's own");
  EXPECT_STATUS(strangerSignsIn(), 400);
}

// The same address and the same password again, before confirmation, only send a new code. The
// reply keeps one identity and a second mail is written. The newest code confirms, and the
// password still signs in. Contrast reSignUpCannotTakeOver, where differing passwords are dropped.
void TestBackendServer::sameSignUpOnlyResendsTheCode() {
  TestServer srv;
  const std::string email = "again@example.com";
  EXPECT_STATUS(
      srv.call("POST", "/auth/v1/signup", json{{"email", email}, {"password", kPassword}}), 200);
  srv.clock().advanceS(61);
  HttpResult r =
      srv.call("POST", "/auth/v1/signup", json{{"email", email}, {"password", kPassword}});
  EXPECT_STATUS(r, 200);
  QCOMPARE(r.json["identities"].size(), 1u);
  QCOMPARE(srv.mailCount(email), 2);
  EXPECT_STATUS(
      srv.call("POST", "/auth/v1/verify",
               json{{"type", "signup"}, {"email", email}, {"token", srv.latestCode(email)}}),
      200);
  srv.signIn(email, kPassword);
}

void TestBackendServer::signUpsAtOnce_data() {
  QTest::addColumn<bool>("samePassword");
  QTest::newRow("same password") << true;
  QTest::newRow("different passwords") << false;
}

// Two sign-ups of one address that both read the store before either writes (two devices, a
// request sent again): the second must judge the password against the account the first made.
// A costly hash keeps both requests between their read and their write for a while.
void TestBackendServer::signUpsAtOnce() {
  QFETCH(bool, samePassword);
  // These settings raise the hash's memory and iteration cost.
  TestServer srv({.tweak = [](Settings& s) {
    s.raw["argon2_memory_kib"] = "32768";
    s.raw["argon2_iterations"] = "3";
  }});
  const std::string email = "twice@example.com";
  const std::string first = "first password", second = samePassword ? first : "second password";
  // Each thread writes only its own slot, and the vector is read only after both joins.
  std::vector<int> statuses(2);
  std::vector<std::thread> devices;
  for (int i = 0; i < 2; ++i)
    devices.emplace_back([&, i] {
      statuses[i] = srv.call("POST", "/auth/v1/signup",
                             json{{"email", email}, {"password", i == 0 ? first : second}})
                        .status;
    });
  for (auto& t : devices) t.join();
  // At least one of the two sign-ups must succeed; the other may fail.
  QVERIFY2(std::count(statuses.begin(), statuses.end(), 200) >= 1, "no sign-up went through");
  EXPECT_STATUS(
      srv.call("POST", "/auth/v1/verify",
               json{{"type", "signup"}, {"email", email}, {"token", srv.latestCode(email)}}),
      200);
  // The same password twice must sign in; with two different passwords, neither may.
  for (const std::string& password : {first, second}) {
    const int status = srv.call("POST", "/auth/v1/token?grant_type=password",
                                json{{"email", email}, {"password", password}})
                           .status;
    // One password chosen twice still opens the account; of two different ones, neither may.
    QCOMPARE(status, samePassword ? 200 : 400);
  }
}

void TestBackendServer::perAccountAttemptLimits() {
  // Every request comes from a different address behind the trusted proxy, so only the
  // per-account limits can stop them.
  TestServer srv({.tweak = [](Settings& s) {
    // Trusting the loopback peer as a proxy makes the server read the client address from
    // X-Forwarded-For. The per-account limits for sign-in and code checks are lowered to 3.
    s.raw["trusted_proxies"] = "127.0.0.1";
    s.raw["sign_in_account_limit"] = "3";
    s.raw["verify_account_limit"] = "3";
  }});
  const std::string email = "target@example.com";
  srv.signUpAndConfirm(email, kPassword);
  int n = 0;
  // Each call gets a new forwarded address (n counts up), so every request is a new client to the
  // per-address limits.
  auto from = [&n] {
    return httplib::Headers{{"X-Forwarded-For", "203.0.113." + std::to_string(++n)}};
  };
  // Three wrong guesses from three addresses are answered 400.
  for (int i = 0; i < 3; ++i)
    EXPECT_STATUS(
        srv.call("POST", "/auth/v1/token?grant_type=password",
                 json{{"email", email}, {"password", "guess " + std::to_string(i)}}, {}, from()),
        400);
  // The fourth attempt, with the right password, is refused 429 by the per-account limit.
  HttpResult r = srv.call("POST", "/auth/v1/token?grant_type=password",
                          json{{"email", email}, {"password", kPassword}}, {}, from());
  EXPECT_STATUS(r, 429);
  QCOMPARE(errorCode(r), std::string("over_request_rate_limit"));
  // Other accounts are not held up.
  srv.signUpAndConfirm("bystander@example.com", kPassword);
  // The confirmation above was the first code check of the account.
  for (int i = 0; i < 2; ++i)
    EXPECT_STATUS(
        srv.call(
            "POST", "/auth/v1/verify",
            json{{"type", "recovery"}, {"email", email}, {"token", "00000" + std::to_string(i)}},
            {}, from()),
        403);
  // The sign-up confirmation and two wrong recovery checks make three code checks, so a fourth is
  // refused 429. No recovery code was asked for, so the two checks fail with 403 whatever their
  // digits.
  r = srv.call("POST", "/auth/v1/verify",
               json{{"type", "recovery"}, {"email", email}, {"token", "123456"}}, {}, from());
  EXPECT_STATUS(r, 429);
  // 301 seconds later, sign-in goes through again.
  srv.clock().advanceS(301);
  EXPECT_STATUS(srv.call("POST", "/auth/v1/token?grant_type=password",
                         json{{"email", email}, {"password", kPassword}}, {}, from()),
                200);
}

// trusted is the trusted_proxies setting. separateBuckets says whether a different forwarded
// address gets its own sign-in counter.
void TestBackendServer::forwardedAddressOnlyFromTrustedProxies_data() {
  QTest::addColumn<QString>("trusted");
  QTest::addColumn<bool>("separateBuckets");
  QTest::addRow("no proxy trusted: the header is ignored") << "" << false;
  QTest::addRow("another proxy trusted") << "10.0.0.1" << false;
  QTest::addRow("the peer is a trusted proxy") << "10.0.0.1, 127.0.0.1" << true;
}

void TestBackendServer::forwardedAddressOnlyFromTrustedProxies() {
  QFETCH(QString, trusted);
  QFETCH(bool, separateBuckets);
  // Each attempt signs in to a different address built from the forwarded text, so only the
  // per-client limit of 2 can refuse them.
  TestServer srv({.tweak = [trusted](Settings& s) {
    s.raw["trusted_proxies"] = trusted.toStdString();
    s.raw["sign_in_limit"] = "2";
  }});
  auto attempt = [&](const std::string& forwarded) {
    return srv
        .call("POST", "/auth/v1/token?grant_type=password",
              json{{"email", "x" + forwarded + "@example.com"}, {"password", kPassword}}, {},
              {{"X-Forwarded-For", forwarded}})
        .status;
  };
  // Two attempts pass the limit check and fail on credentials (400); the third is refused 429.
  QCOMPARE(attempt("198.51.100.1"), 400);
  QCOMPARE(attempt("198.51.100.1"), 400);
  QCOMPARE(attempt("198.51.100.1"), 429);
  // The client cannot pick its own bucket by writing addresses to the left of the real one.
  QCOMPARE(attempt("192.0.2.9, 198.51.100.1"), 429);
  // A new forwarded address gets a fresh counter only when the peer itself is trusted. Otherwise
  // every attempt counts against the connecting peer, which is already at its limit.
  QCOMPARE(attempt("198.51.100.2"), separateBuckets ? 400 : 429);
}

void TestBackendServer::smtpRequiresTls_data() {
  QTest::addColumn<bool>("allowPlain");
  QTest::addRow("TLS required") << false;
  QTest::addRow("plain allowed by setting") << true;
}

// The fake relay offers no STARTTLS. Unless plain SMTP is allowed, sign-up fails with 500 before
// any message reaches the relay; with it allowed, one message arrives.
void TestBackendServer::smtpRequiresTls() {
  QFETCH(bool, allowPlain);
  FakeSmtp smtp;  // offers no STARTTLS
  const int port = smtp.port();
  TestServer srv({.tweak = [port, allowPlain](Settings& s) {
    s.raw["smtp_url"] = "smtp://127.0.0.1:" + std::to_string(port);
    if (allowPlain) s.raw["smtp_allow_plain"] = "true";
  }});
  HttpResult r = srv.call("POST", "/auth/v1/signup",
                          json{{"email", "tls@example.com"}, {"password", kPassword}});
  EXPECT_STATUS(r, allowPlain ? 200 : 500);
  QCOMPARE(smtp.messages().size(), allowPlain ? 1u : 0u);
}

// Each body holds %1, which is replaced by the question id. knownStatus is the answer for a write
// to a question in the bank.
void TestBackendServer::writesNameQuestionsOfTheBank_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<int>("knownStatus");
  QTest::addRow("bookmark") << "/rest/v1/bookmarks?on_conflict=user_id,question_id"
                            << QByteArray(R"({"question_id":"%1"})") << 201;
  QTest::addRow("note") << "/rest/v1/notes?on_conflict=user_id,question_id"
                        << QByteArray(R"({"question_id":"%1","body":"remember"})") << 201;
  QTest::addRow("flag") << "/rest/v1/rpc/flag_question"
                        << QByteArray(R"({"p_question":"%1","p_on":true})") << 204;
}

void TestBackendServer::writesNameQuestionsOfTheBank() {
  QFETCH(QString, path);
  QFETCH(QByteArray, body);
  QFETCH(int, knownStatus);
  TestServer srv;
  const TestSession s = srv.signUpAndConfirm("bank@example.com", kPassword);
  const httplib::Headers merge{{"Prefer", "resolution=merge-duplicates"}};
  // Fills %1 through QString::arg, then parses the text as JSON before sending it with the merge
  // header.
  auto write = [&](const char* question) {
    return srv.call("POST", path.toStdString(),
                    json::parse(QString::fromUtf8(body).arg(QLatin1String(question)).toStdString()),
                    s.accessToken, merge);
  };
  // A question missing from the bank is refused with 409 and foreign-key code 23503.
  HttpResult r = write("no-such-question");
  EXPECT_STATUS(r, 409);
  QCOMPARE(errorCode(r), std::string("23503"));
  // No route left a row behind, in any of the three tables.
  for (const char* table : {"bookmarks", "notes", "revision_schedule"})
    QCOMPARE(
        countRows(srv.server(),
                  QStringLiteral("SELECT COUNT(*) FROM %1 WHERE user_id = ?").arg(table), s.userId),
        0);
  EXPECT_STATUS(write("q2"), knownStatus);
  // A question withdrawn from the bank takes no new rows either.
  srv.server().db().exec("DELETE FROM questions WHERE id = 'q3'");
  EXPECT_STATUS(write("q3"), 409);
}

// Lowers the quotas to two notes per user, ten characters per note and two reports per day. Then
// checks each limit, that replacing or deleting frees room, and that one user's quota does not
// affect another's.
void TestBackendServer::noteAndReportQuotas() {
  TestServer srv({.tweak = [](Settings& s) {
    s.raw["notes_per_user"] = "2";
    s.raw["note_max_chars"] = "10";
    s.raw["reports_per_day"] = "2";
  }});
  const TestSession s = srv.signUpAndConfirm("quota@example.com", kPassword);
  const TestSession other = srv.signUpAndConfirm("other@example.com", kPassword);
  const httplib::Headers merge{{"Prefer", "resolution=merge-duplicates"}};
  auto note = [&](const TestSession& who, const std::string& q, const std::string& body) {
    return srv.call("POST", "/rest/v1/notes?on_conflict=user_id,question_id",
                    json{{"user_id", who.userId}, {"question_id", q}, {"body", body}},
                    who.accessToken, merge);
  };
  // Length, counted in characters, not bytes.
  HttpResult r = note(s, "q1", "eleven char");
  EXPECT_STATUS(r, 400);
  QCOMPARE(errorCode(r), std::string("22001"));
  // This body is 10 characters but 12 bytes in UTF-8, because two letters take two bytes each. It
  // is accepted, so the limit counts characters.
  EXPECT_STATUS(note(s, "q1", "d\u00e9j\u00e0 vu !!"), 201);
  EXPECT_STATUS(note(s, "q2", "two"), 201);
  // Number of notes per user; replacing one is not a new note.
  r = note(s, "q3", "three");
  EXPECT_STATUS(r, 400);
  QCOMPARE(errorCode(r), std::string("P0001"));
  // An upsert of an existing note replaces it (200) and does not count as a new one.
  EXPECT_STATUS(note(s, "q2", "replaced"), 200);
  QCOMPARE(countRows(srv.server(), "SELECT COUNT(*) FROM notes WHERE user_id = ?", s.userId), 2);
  EXPECT_STATUS(note(other, "q3", "mine"), 201);  // one user's quota is not another's
  EXPECT_STATUS(srv.call("DELETE", "/rest/v1/notes?question_id=eq.q1", std::nullopt, s.accessToken),
                204);
  // Deleting the q1 note freed room for a new one.
  EXPECT_STATUS(note(s, "q3", "three"), 201);

  // Reports: so many per 24 hours, also when sent in one array.
  auto report = [&](const TestSession& who, int rows) {
    json body = json::array();
    for (int i = 0; i < rows; ++i)
      body.push_back({{"question_id", "q1"}, {"reason", "typo"}, {"detail", ""}});
    return srv.call("POST", "/rest/v1/question_reports", body, who.accessToken);
  };
  EXPECT_STATUS(report(s, 1), 201);
  // One report is already stored. An array of two would make three, so the whole array is refused
  // and none of it is stored.
  r = report(s, 2);
  EXPECT_STATUS(r, 400);
  QCOMPARE(errorCode(r), std::string("P0001"));
  // A single report brings the day's total to two, and the next one is refused.
  EXPECT_STATUS(report(s, 1), 201);
  EXPECT_STATUS(report(s, 1), 400);
  EXPECT_STATUS(report(other, 2), 201);
  // Only two reports are stored; the refused array added nothing.
  QCOMPARE(
      countRows(srv.server(), "SELECT COUNT(*) FROM question_reports WHERE user_id = ?", s.userId),
      2);
  srv.clock().advanceS(24 * 3600 + 1);
  // A day later the old access token has expired (3600-second lifetime), so a fresh sign-in sends
  // the report, which is accepted again.
  EXPECT_STATUS(report(srv.signIn("quota@example.com", kPassword), 1), 201);
}

void TestBackendServer::signUpWithoutConfirmation() {
  // With confirmation off, sign-up returns a session for a confirmed user at once and sends no
  // mail.
  TestServer srv({.confirmEmail = false});
  HttpResult r = srv.call("POST", "/auth/v1/signup",
                          json{{"email", "quick@example.com"}, {"password", kPassword}});
  EXPECT_STATUS(r, 200);
  const TestSession s = sessionFrom(r.json);
  QVERIFY(r.json["user"].contains("email_confirmed_at"));
  QCOMPARE(srv.mailCount("quick@example.com"), 0);
  EXPECT_STATUS(
      srv.call("GET", "/rest/v1/profiles?select=id&id=eq." + s.userId, std::nullopt, s.accessToken),
      200);
  // In this mode a repeat sign-up is answered 422 user_already_exists, unlike the 200 that
  // signUpAgainRevealsNothing sees with confirmation on.
  r = srv.call("POST", "/auth/v1/signup",
               json{{"email", "quick@example.com"}, {"password", kPassword}});
  EXPECT_STATUS(r, 422);
  QCOMPARE(errorCode(r), std::string("user_already_exists"));
}

// Three sessions of one user. A local logout ends only its own session. A global logout ends the
// caller's. An unknown scope is refused with 400.
void TestBackendServer::logoutScopes() {
  TestServer srv;
  const std::string email = "out@example.com";
  const TestSession a = srv.signUpAndConfirm(email, kPassword);
  const TestSession b = srv.signIn(email, kPassword);
  const TestSession c = srv.signIn(email, kPassword);
  EXPECT_STATUS(srv.call("POST", "/auth/v1/logout?scope=local", std::nullopt, a.accessToken), 204);
  HttpResult r = srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
                          json{{"refresh_token", a.refreshToken}});
  EXPECT_STATUS(r, 400);
  // The auth route refuses the logged-out access token with 403 session_not_found.
  r = srv.call("GET", "/auth/v1/user", std::nullopt, a.accessToken);
  EXPECT_STATUS(r, 403);
  QCOMPARE(errorCode(r), std::string("session_not_found"));
  // The access token still reads tables until it expires, as on the hosted service.
  EXPECT_STATUS(
      srv.call("GET", "/rest/v1/bookmarks?select=question_id", std::nullopt, a.accessToken), 200);
  // Session b survives a's local logout.
  EXPECT_STATUS(srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
                         json{{"refresh_token", b.refreshToken}}),
                200);
  EXPECT_STATUS(srv.call("POST", "/auth/v1/logout?scope=global", std::nullopt, c.accessToken), 204);
  EXPECT_STATUS(srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
                         json{{"refresh_token", c.refreshToken}}),
                400);
  // An unknown scope value is refused with 400.
  EXPECT_STATUS(srv.call("POST", "/auth/v1/logout?scope=sideways", std::nullopt, c.accessToken),
                400);
}

void TestBackendServer::goalsUpsertKeepsAndClearsExamDate() {
  TestServer srv;
  const TestSession s = srv.signUpAndConfirm("goals@example.com", kPassword);
  // return=minimal is combined with the merge resolution in one Prefer value.
  const httplib::Headers merge = {{"Prefer", "resolution=merge-duplicates,return=minimal"}};
  const std::string path = "/rest/v1/user_goals?on_conflict=user_id";
  const std::string read = "/rest/v1/user_goals?select=daily_questions,exam_date";
  EXPECT_STATUS(
      srv.call("POST", path,
               json{{"user_id", s.userId}, {"daily_questions", 30}, {"exam_date", "2027-05-01"}},
               s.accessToken, merge),
      201);
  // No exam_date member: the stored date stays.
  EXPECT_STATUS(srv.call("POST", path, json{{"user_id", s.userId}, {"daily_questions", 60}},
                         s.accessToken, merge),
                200);
  // The upsert without exam_date changed daily_questions and kept the stored date.
  QCOMPARE(srv.call("GET", read, std::nullopt, s.accessToken).json,
           json::array({{{"daily_questions", 60}, {"exam_date", "2027-05-01"}}}));
  // exam_date null clears it.
  EXPECT_STATUS(
      srv.call("POST", path,
               json{{"user_id", s.userId}, {"daily_questions", 60}, {"exam_date", nullptr}},
               s.accessToken, merge),
      200);
  QCOMPARE(srv.call("GET", read, std::nullopt, s.accessToken).json,
           json::array({{{"daily_questions", 60}, {"exam_date", nullptr}}}));
  // return=representation gives the row back.
  HttpResult r =
      srv.call("POST", path, json{{"user_id", s.userId}, {"daily_questions", 70}}, s.accessToken,
               {{"Prefer", "resolution=merge-duplicates,return=representation"}});
  // With return=representation the merged row comes back as an array element.
  EXPECT_STATUS(r, 200);
  QCOMPARE(r.json[0]["daily_questions"], json(70));
}

// Adds "shared" and 90 own ids (6 threads × 15). Each thread repeatedly upserts the shared
// bookmark and the shared note and inserts one bookmark of its own. Any status other than 200 or
// 201 on the upserts, or other than 201 on the plain insert, counts as a failure.
void TestBackendServer::concurrentUpsertsStayOneRow() {
  TestServer srv;
  const TestSession s = srv.signUpAndConfirm("busy@example.com", kPassword);
  const httplib::Headers merge = {{"Prefer", "resolution=merge-duplicates"}};
  std::vector<std::string> ids{"shared"};
  for (int t = 0; t < 6; ++t)
    for (int i = 0; i < 15; ++i)
      ids.push_back("own-" + std::to_string(t) + "-" + std::to_string(i));
  addQuestions(srv.server(), ids);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 15; ++i) {
        const int a =
            srv.call("POST", "/rest/v1/bookmarks?on_conflict=user_id,question_id",
                     json{{"user_id", s.userId}, {"question_id", "shared"}}, s.accessToken, merge)
                .status;
        const int b = srv.call("POST", "/rest/v1/notes?on_conflict=user_id,question_id",
                               json{{"user_id", s.userId},
                                    {"question_id", "shared"},
                                    {"body", "t" + std::to_string(t) + "-" + std::to_string(i)}},
                               s.accessToken, merge)
                          .status;
        const int c =
            srv.call("POST", "/rest/v1/bookmarks",
                     json{{"user_id", s.userId},
                          {"question_id", "own-" + std::to_string(t) + "-" + std::to_string(i)}},
                     s.accessToken)
                .status;
        // The plain insert must always be 201, since each own id is used once.
        if ((a != 200 && a != 201) || (b != 200 && b != 201) || c != 201) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  QCOMPARE(failures.load(), 0);
  // Ninety upserts of the shared bookmark still leave one row.
  QCOMPARE(countRows(srv.server(),
                     "SELECT COUNT(*) FROM bookmarks WHERE user_id = ? AND question_id = 'shared'",
                     s.userId),
           1);
  // The user's only note is the shared one, so the count is 1.
  QCOMPARE(countRows(srv.server(), "SELECT COUNT(*) FROM notes WHERE user_id = ?", s.userId), 1);
  // All 90 own bookmarks were stored: 6 threads × 15.
  QCOMPARE(
      countRows(srv.server(),
                "SELECT COUNT(*) FROM bookmarks WHERE user_id = ? AND question_id LIKE 'own-%'",
                s.userId),
      90);
}

void TestBackendServer::deleteAccountRemovesEverything() {
  bool hookRan = false;
  TestServer srv;
  // Registered before the user exists; the hook must run during the deletion below. It captures
  // hookRan by reference, which outlives srv.
  srv.server().registry().onUserDeleted([&](Db&, const std::string&) { hookRan = true; });
  const TestSession s = srv.signUpAndConfirm("gone@example.com", kPassword);
  const TestSession second = srv.signIn("gone@example.com", kPassword);
  EXPECT_STATUS(srv.call("POST", "/rest/v1/bookmarks", json{{"question_id", "q1"}}, s.accessToken),
                201);
  EXPECT_STATUS(
      srv.call("POST", "/rest/v1/notes", json{{"question_id", "q1"}, {"body", "b"}}, s.accessToken),
      201);
  EXPECT_STATUS(
      srv.call("POST", "/rest/v1/user_goals", json{{"daily_questions", 20}}, s.accessToken), 201);
  EXPECT_STATUS(srv.call("POST", "/rest/v1/rpc/flag_question",
                         json{{"p_question", "q2"}, {"p_on", true}}, s.accessToken),
                204);
  EXPECT_STATUS(
      srv.call("POST", "/rest/v1/question_reports",
               json{{"question_id", "q3"}, {"reason", "r"}, {"detail", "d"}}, s.accessToken),
      201);
  EXPECT_STATUS(
      srv.call("POST", "/functions/v1/delete-account", json{{"confirm", "DELETE"}}, s.accessToken),
      200);
  QVERIFY(hookRan);
  // Each entry includes its column, so it fits "FROM %1 = ?" and countRows binds the user id.
  for (const char* table : {"users WHERE id", "profiles WHERE id", "auth_sessions WHERE user_id",
                            "bookmarks WHERE user_id", "notes WHERE user_id",
                            "user_goals WHERE user_id", "revision_schedule WHERE user_id",
                            "question_reports WHERE user_id", "one_time_codes WHERE user_id"})
    QCOMPARE(countRows(srv.server(),
                       QStringLiteral("SELECT COUNT(*) FROM %1 = ?").arg(QLatin1String(table)),
                       s.userId),
             0);
  QCOMPARE(countRows(srv.server(),
                     "SELECT COUNT(*) FROM refresh_tokens WHERE session_id IN (SELECT id FROM "
                     "auth_sessions WHERE user_id = ?)",
                     s.userId),
           0);
  // The cast clause only uses up the user id that countRows binds, so the query still takes its
  // one parameter. The count shows the q3 report itself remains.
  QCOMPARE(countRows(srv.server(),
                     "SELECT COUNT(*) FROM question_reports WHERE question_id = 'q3' AND CAST(? AS "
                     "TEXT) IS NOT NULL",
                     s.userId),
           1);
  // Every session of the user is gone, and the old tokens reach nothing.
  EXPECT_STATUS(srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
                         json{{"refresh_token", second.refreshToken}}),
                400);
  // The deleting session's own access token is now refused with 401.
  EXPECT_STATUS(
      srv.call("POST", "/functions/v1/delete-account", json{{"confirm", "DELETE"}}, s.accessToken),
      401);
  EXPECT_STATUS(
      srv.call("POST", "/rest/v1/bookmarks", json{{"question_id", "q9"}}, second.accessToken), 401);
  // The address can be used again.
  srv.clock().advanceS(61);
  srv.signUpAndConfirm("gone@example.com", kPassword);
}

void TestBackendServer::oversizedBodyIsRefused() {
  // Bodies over 2048 bytes are refused.
  TestServer srv({.tweak = [](Settings& s) { s.raw["max_body_bytes"] = "2048"; }});
  const TestSession s = srv.signUpAndConfirm("big@example.com", kPassword);
  // About 4000 bytes, so 413 with a message and no note stored.
  const std::string big = json{{"question_id", "q1"}, {"body", std::string(4000, 'x')}}.dump();
  HttpResult r = srv.callRaw("POST", "/rest/v1/notes", big, s.accessToken);
  EXPECT_STATUS(r, 413);
  QVERIFY(r.json.is_object() && r.json.contains("message"));
  QCOMPARE(srv.call("GET", "/rest/v1/notes?select=body", std::nullopt, s.accessToken).json,
           json::array());
  // Just under the limit is fine.
  const std::string small = json{{"question_id", "q1"}, {"body", std::string(1500, 'x')}}.dump();
  EXPECT_STATUS(srv.callRaw("POST", "/rest/v1/notes", small, s.accessToken), 201);

  // A chunked body has no length to check before it is read (the HTTP library reads it past the
  // limit): refused unread, with the connection closed (which may cut the client off before it
  // reads the 411); nothing of it is stored. A body with its length is still taken.
  httplib::Client client("127.0.0.1", srv.port());
  const httplib::Headers headers{{"apikey", srv.publishableKey()},
                                 {"Authorization", "Bearer " + s.accessToken}};
  std::string body = json{{"question_id", "q2"}, {"body", "sent in chunks"}}.dump();
  // Padded with spaces, which are valid JSON whitespace, to exactly 4096 bytes, so four 1024-byte
  // writes cover it before done().
  body.resize(4096, ' ');
  std::size_t sent = 0;
  const auto chunked = client.Post(
      "/rest/v1/notes", headers,
      [&](std::size_t, httplib::DataSink& sink) {
        if (sent < body.size()) {
          sink.write(body.data() + sent, 1024);
          sent += 1024;
        } else {
          sink.done();
        }
        return true;
      },
      "application/json");
  // The status is checked only if a reply arrived, since the server may close before the client
  // reads it.
  if (chunked) QCOMPARE(chunked->status, 411);
  // Nothing of the chunked body was stored under q2.
  QCOMPARE(
      countRows(srv.server(), "SELECT COUNT(*) FROM notes WHERE user_id = ? AND question_id = 'q2'",
                s.userId),
      0);
  const std::string other = json{{"question_id", "q2"}, {"body", "kept"}}.dump();
  // The same note with a length header is stored, so the q2 count of 0 above came from refusing
  // the chunked form.
  EXPECT_STATUS(srv.callRaw("POST", "/rest/v1/notes", other, s.accessToken), 201);
}

// An address that sign-up would refuse is answered at once, and nothing is kept under it (each
// attempt with a megabyte "address" used to store it as a rate-limit key).
void TestBackendServer::impossibleAddressesAreNotCounted() {
  TestServer srv;
  // An "address" over 100000 characters long.
  const std::string huge = std::string(100000, 'a') + "@example.com";
  // Sign-in answers as for any unknown account: 400 invalid_credentials.
  HttpResult r = srv.call("POST", "/auth/v1/token?grant_type=password",
                          json{{"email", huge}, {"password", kPassword}});
  EXPECT_STATUS(r, 400);
  QCOMPARE(errorCode(r), std::string("invalid_credentials"));
  // Code checking answers as for any bad code: 403 otp_expired.
  r = srv.call("POST", "/auth/v1/verify",
               json{{"type", "signup"}, {"email", huge}, {"token", "123456"}});
  EXPECT_STATUS(r, 403);
  QCOMPARE(errorCode(r), std::string("otp_expired"));
  // COALESCE gives 0 when rate_events is empty. The longest stored key must stay under 300
  // characters, so the long address was not kept as a key.
  QSqlQuery q = srv.server().db().exec("SELECT COALESCE(MAX(LENGTH(key)), 0) FROM rate_events");
  QVERIFY(q.next());
  QVERIFY2(q.value(0).toInt() < 300, qPrintable(q.value(0).toString()));
}

void TestBackendServer::idleKeepAliveConnectionsLetOthersIn() {
  // One worker thread: a client that keeps its connection open without asking anything holds
  // it, and the next client is served only once the server has closed the idle connection.
  TestServer srv({.tweak = [](Settings& s) {
    // One worker thread and a one-second keep-alive.
    s.raw["threads"] = "1";
    s.raw["keep_alive_s"] = "1";
  }});
  // A raw socket, so the test controls when the connection is left idle.
  const int idle = ::socket(AF_INET, SOCK_STREAM, 0);
  QVERIFY(idle >= 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(std::uint16_t(srv.port()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  QCOMPARE(::connect(idle, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  const std::string ask = "GET /health HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\n";
  QCOMPARE(::send(idle, ask.data(), ask.size(), 0), ssize_t(ask.size()));
  // Without this timeout a server that never closes the connection would hang the read.
  timeval wait{20, 0};  // far longer than the setting: only a server that never lets go fails
  ::setsockopt(idle, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char buf[4096];
  std::string reply;
  // Reads until the health body appears, because the reply may come in several pieces. A timeout
  // or close first makes recv return 0 or less and fails the test.
  while (reply.find(R"({"status":"ok"})") == std::string::npos) {
    const ssize_t got = ::recv(idle, buf, sizeof buf, 0);
    QVERIFY(got > 0);
    reply.append(buf, std::size_t(got));
  }
  // The reply starts with the 200 status line.
  QVERIFY(reply.rfind("HTTP/1.1 200", 0) == 0);

  // The only worker is held by the idle connection. This request can be served only after the
  // server drops it, within the 20-second timeout.
  httplib::Client other("127.0.0.1", srv.port());
  other.set_read_timeout(20, 0);
  const auto r = other.Get("/health");
  QVERIFY(r);
  QCOMPARE(r->status, 200);
  // The idle connection was closed by the server, not left to the client.
  QCOMPARE(::recv(idle, buf, sizeof buf, 0), ssize_t(0));
  ::close(idle);
}

void TestBackendServer::mailGoesOverSmtpWhenConfigured() {
  FakeSmtp smtp;
  const int port = smtp.port();
  TestServer srv({.tweak = [port](Settings& s) {
    s.raw["smtp_url"] = "smtp://127.0.0.1:" + std::to_string(port);
    s.raw["smtp_allow_plain"] = "true";  // the fake relay offers no TLS
    // The From header configured here must appear verbatim in the message.
    s.raw["smtp_from"] = "CORVANE <codes@corvane.example>";
  }});
  const std::string email = "smtp@example.com";
  EXPECT_STATUS(
      srv.call("POST", "/auth/v1/signup", json{{"email", email}, {"password", kPassword}}), 200);
  QCOMPARE(smtp.messages().size(), 1u);
  // Exactly one RCPT command, carrying the signing-up address.
  QCOMPARE(smtp.recipients(), std::vector<std::string>{"RCPT TO:<smtp@example.com>"});
  const std::string message = smtp.messages()[0];
  QVERIFY(message.find("To: smtp@example.com") != std::string::npos);
  QVERIFY(message.find("From: CORVANE <codes@corvane.example>") != std::string::npos);
  const auto at = message.find("code is ");
  QVERIFY(at != std::string::npos);
  // The code is the six characters after "code is " (8 characters long).
  const std::string code = message.substr(at + 8, 6);
  // Mail sent over SMTP writes nothing to the outbox files.
  QCOMPARE(srv.mailCount(email), 0);  // nothing in the outbox
  EXPECT_STATUS(srv.call("POST", "/auth/v1/verify",
                         json{{"type", "signup"}, {"email", email}, {"token", code}}),
                200);
}

void TestBackendServer::smtpFailureIsReported() {
  int closedPort = 0;
  {
    // The probe's port is free and listening only inside this block. Its destructor closes it, so
    // the server's connection is refused.
    FakeSmtp probe;  // a port that was free a moment ago and is closed now
    closedPort = probe.port();
  }
  TestServer srv({.tweak = [closedPort](Settings& s) {
    s.raw["smtp_url"] = "smtp://127.0.0.1:" + std::to_string(closedPort);
  }});
  HttpResult r = srv.call("POST", "/auth/v1/signup",
                          json{{"email", "nomail@example.com"}, {"password", kPassword}});
  // Sign-up answers 500 unexpected_failure with a message about the confirmation mail.
  EXPECT_STATUS(r, 500);
  QCOMPARE(errorCode(r), std::string("unexpected_failure"));
  QCOMPARE(r.json["message"], json("Error sending confirmation email"));
}

// The user holds a code; asking for a new one fails to send. The code in hand still works:
// the failure message says nothing was sent, so nothing may have changed.
void TestBackendServer::aCodeThatCouldNotBeSentLeavesTheLastOne_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("confirmation sent again") << "resend";
  QTest::newRow("same sign-up again") << "signup";
  QTest::newRow("recovery") << "recover";
}

void TestBackendServer::aCodeThatCouldNotBeSentLeavesTheLastOne() {
  QFETCH(QString, kind);
  // Held in an optional so that reset() can stop the relay in the middle of the test.
  std::optional<FakeSmtp> smtp(std::in_place);
  const int port = smtp->port();
  TestServer srv({.tweak = [port](Settings& s) {
    s.raw["smtp_url"] = "smtp://127.0.0.1:" + std::to_string(port);
    s.raw["smtp_allow_plain"] = "true";  // the fake relay offers no TLS
  }});
  const std::string email = "held@example.com";
  // Takes the code from the newest message, or an empty string if none is found; the size check
  // below catches that.
  const auto lastCode = [&] {
    const std::string message = smtp->messages().back();
    const auto at = message.find("code is ");
    return at == std::string::npos ? std::string() : message.substr(at + 8, 6);
  };
  EXPECT_STATUS(
      srv.call("POST", "/auth/v1/signup", json{{"email", email}, {"password", kPassword}}), 200);
  std::string held = lastCode();
  const std::string type = kind == "recover" ? "recovery" : "signup";
  // For recovery, the sign-up is confirmed first, and after the 61-second gap a recovery code is
  // asked for and becomes the held code.
  if (kind == "recover") {
    EXPECT_STATUS(srv.call("POST", "/auth/v1/verify",
                           json{{"type", "signup"}, {"email", email}, {"token", held}}),
                  200);
    srv.clock().advanceS(61);
    EXPECT_STATUS(srv.call("POST", "/auth/v1/recover", json{{"email", email}}), 200);
    held = lastCode();
  }
  QCOMPARE(held.size(), 6u);
  // 61 seconds pass so the failing request is not refused by the mail gap before it tries to send.
  srv.clock().advanceS(61);
  // Destroys the relay, so the next send has nothing to connect to.
  smtp.reset();  // the relay is gone
  HttpResult r;
  if (kind == "resend")
    r = srv.call("POST", "/auth/v1/resend", json{{"type", "signup"}, {"email", email}});
  else if (kind == "signup")
    r = srv.call("POST", "/auth/v1/signup", json{{"email", email}, {"password", kPassword}});
  else
    r = srv.call("POST", "/auth/v1/recover", json{{"email", email}});
  // The send fails with 500.
  EXPECT_STATUS(r, 500);
  // The code held before the failed send still verifies, with the type matching how it was issued.
  EXPECT_STATUS(
      srv.call("POST", "/auth/v1/verify", json{{"type", type}, {"email", email}, {"token", held}}),
      200);
}

void TestBackendServer::logNeverHoldsSecrets() {
  std::mutex m;
  std::string captured;
  // Collects every log line. The mutex is needed because server threads may log at the same time
  // as each other.
  log::setSink([&](log::Level, const std::string& line) {
    std::lock_guard lock(m);
    captured += line + "\n";
  });
  std::vector<std::string> secrets;
  {
    // Debug level. srv lives only in this block, so it is destroyed before the sink is cleared
    // below, while m and captured still exist.
    TestServer srv({.tweak = [](Settings& s) { s.raw["log_level"] = "debug"; }});
    const std::string email = "quiet@example.com";
    const TestSession s = srv.signUpAndConfirm(email, kPassword);
    // The local part with its "@" is listed too, so a partly masked address is also caught.
    secrets = {kPassword, s.accessToken, s.refreshToken, email, "quiet@"};
    srv.clock().advanceS(61);
    EXPECT_STATUS(srv.call("POST", "/auth/v1/recover", json{{"email", email}}), 200);
    const std::string code = srv.latestCode(email);
    secrets.push_back(code);
    HttpResult r = srv.call("POST", "/auth/v1/verify",
                            json{{"type", "recovery"}, {"email", email}, {"token", code}});
    const TestSession rec = sessionFrom(r.json);
    secrets.push_back(rec.refreshToken);
    EXPECT_STATUS(
        srv.call("PUT", "/auth/v1/user", json{{"password", "the next password"}}, rec.accessToken),
        200);
    secrets.push_back("the next password");
    EXPECT_STATUS(srv.call("POST", "/auth/v1/token?grant_type=refresh_token",
                           json{{"refresh_token", rec.refreshToken}}),
                  200);
    srv.call("POST", "/auth/v1/token?grant_type=password",
             json{{"email", email}, {"password", "wrong guess 123"}});
    secrets.push_back("wrong guess 123");
    // The signing secret must never appear in the log either.
    secrets.push_back(srv.server().settings().jwtSecret);
  }
  // Removes the sink before m and captured go out of scope, since the lambda holds references to
  // them.
  log::setSink({});
  // Checks that the log did record the flow, so the absence checks below are not met by an empty
  // log.
  QVERIFY(captured.find("/auth/v1/verify") !=
          std::string::npos);                             // the log did record the requests
  QVERIFY(captured.find("outbox") != std::string::npos);  // and named the mail files
  QVERIFY(captured.find("for q***@e***.com") != std::string::npos);  // with masked addresses
  // The failure message shows only the first six characters of a found secret, so the whole secret
  // does not reach the test output.
  for (const auto& secret : secrets)
    QVERIFY2(captured.find(secret) == std::string::npos,
             ("the log holds a secret: " + secret.substr(0, 6)).c_str());
}

QTEST_GUILESS_MAIN(TestBackendServer)
#include "tst_backend_server.moc"
