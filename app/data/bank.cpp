/*
 * RemoteBank turns the app's data requests into backend calls. Question-bank actions go as JSON
 * requests to the qbank function through _call, which maps failures to BankException codes and,
 * once, restarts the service session. _sealed makes sure a session's SealedBox exists before
 * calling and opens the reply with it. startSession fills box_ and formats_, and endSession drops
 * the box and bumps sessionEnds_ so replies of an ended sign-in are refused. Table and
 * database-function work goes straight to port_. Bookmark and flag writes of one question run one
 * at a time through ToggleTurn tickets, and note reads wait while noteWrites_ counts saves of that
 * note.
 */
#include "data/bank.h"

#include <qcoro/qcorosignal.h>

#include <QJsonArray>
#include <QLoggingCategory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcBank, "corvane.bank")

namespace {

// The backend function every request from _call is invoked under.
const QString kQbank = QStringLiteral("qbank");

// Thrown when the bank went away while a call was waiting; only reachable at shutdown.
[[noreturn]] void gone() { throw std::logic_error("RemoteBank destroyed during a call"); }

// Reads the "error" string of a function error body. Anything else becomes "server_error": a body
// that is not an object, one without "error", or one whose "error" is not a string. For example
// {"error":"session_required"} gives "session_required", {"error":3} gives "server_error".
QString errorCode(const QJsonValue& body) {
  if (body.isObject()) {
    const QJsonValue e = body.toObject().value(QLatin1String("error"));
    if (e.isString()) return e.toString();
  }
  return QStringLiteral("server_error");
}

QJsonArray toArray(const QStringList& list) {
  QJsonArray a;
  for (const QString& s : list) a.append(s);
  return a;
}

// Request bodies are built outside the coroutines: GCC 12 miscompiles braced initialiser lists
// that live across a co_await ("array used as initializer").
QJsonObject actionRequest(const QString& action, const QString& key = {},
                          const QString& value = {}) {
  QJsonObject r{{QStringLiteral("action"), action}};
  // Only the key decides: actionRequest("mock_open") gives {"action":"mock_open"}, while a search
  // with an empty query still sends {"action":"search","query":""}.
  if (!key.isEmpty()) r.insert(key, value);
  return r;
}

QJsonObject bookmarkRow(const QString& uid, const QString& questionId) {
  return {{QStringLiteral("user_id"), uid}, {QStringLiteral("question_id"), questionId}};
}

QJsonObject flagArgs(const QString& questionId, bool on) {
  return {{QStringLiteral("p_question"), questionId}, {QStringLiteral("p_on"), on}};
}

QJsonObject noteRow(const QString& uid, const QString& questionId, const QString& body,
                    const QString& updatedAt) {
  return {{QStringLiteral("user_id"), uid},
          {QStringLiteral("question_id"), questionId},
          {QStringLiteral("body"), body},
          {QStringLiteral("updated_at"), updatedAt}};
}

QJsonObject reportRow(const QString& uid, const QString& questionId, const QString& reason,
                      const QString& detail) {
  return {{QStringLiteral("user_id"), uid},
          {QStringLiteral("question_id"), questionId},
          {QStringLiteral("reason"), reason},
          {QStringLiteral("detail"), detail}};
}

QJsonObject goalsRow(const QString& uid, qint64 dailyQuestions) {
  return {{QStringLiteral("user_id"), uid}, {QStringLiteral("daily_questions"), dailyQuestions}};
}

QJsonObject mockFinishRequest(const QString& mockId, const QList<int>& answers,
                              const QList<qint64>& times) {
  QJsonArray a;
  for (int x : answers) a.append(x);
  QJsonArray t;
  for (qint64 x : times) t.append(x);
  return {{QStringLiteral("action"), QStringLiteral("mock_finish")},
          {QStringLiteral("mock"), mockId},
          {QStringLiteral("answers"), a},
          {QStringLiteral("times"), t}};
}

QJsonObject deleteConfirmation() { return {{QStringLiteral("confirm"), QStringLiteral("DELETE")}}; }

// Collects the question_id of each row; duplicates collapse in the set. A row that is not an
// object aborts the whole read with ParseError.
QSet<QString> questionIds(const QJsonArray& rows) {
  QSet<QString> ids;
  for (const QJsonValue& r : rows) {
    if (!r.isObject()) throw ParseError("malformed reply: a row is not an object");
    ids.insert(models::reqStr(r.toObject().value(QLatin1String("question_id")), "question_id"));
  }
  return ids;
}

}  // namespace

RemoteBank::RemoteBank(BackendPort& port, QObject* parent)
    : QObject(parent), port_(port), now_([] { return QDateTime::currentDateTimeUtc(); }) {}

RemoteBank::~RemoteBank() = default;

// toUTC again, so a replacement clock that returns local time still yields UTC ISO text with
// milliseconds.
QString RemoteBank::nowText() const { return now_().toUTC().toString(Qt::ISODateWithMs); }

QString RemoteBank::_uid() const {
  const QString id = port_.userId();
  if (id.isEmpty()) throw std::logic_error("RemoteBank::_uid read while no one is signed in");
  return id;
}

QVariantList RemoteBank::formatsList() const {
  QVariantList out;
  for (const MockFormat& f : formats_) out << QVariant::fromValue(f);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Envelope

QCoro::Task<QJsonObject> RemoteBank::_call(QJsonObject request, bool retry) {
  // The coroutine may resume after the bank is destroyed; the QPointer shows that, and ends is the
  // sign-out count at the start.
  QPointer<RemoteBank> self(this);
  const quint64 ends = sessionEnds_;
  QJsonValue reply;
  // The error code is kept and handled after the try block, because C++ does not allow co_await
  // inside a catch handler, and the retry below must await.
  std::optional<QString> code;
  try {
    // A copy is sent because request is still needed afterwards: for its action and for the retry.
    reply = co_await port_.invoke(kQbank, QJsonObject(request));
  } catch (const backend::FunctionError& e) {
    code = errorCode(e.body());
  } catch (const BankException&) {
    // A BankException coming out of the port passes through with its own code instead of being
    // turned into "network".
    throw;
  } catch (const backend::Error& e) {
    // Unreachable host, broken connection, time-out, an unreadable success body: to the user
    // all of these mean there is no usable connection.
    qCDebug(lcBank) << "qbank transport failure:" << e.message();
    throw BankException(QStringLiteral("network"));
  }
  // Checked before any member is touched again; gone() throws instead.
  if (!self) gone();

  if (code) {
    // Not after a sign-out meanwhile: the request was the ended sign-in's, and sent again it
    // would go out as whoever has signed in since.
    if (*code == QLatin1String("session_required") && retry && sessionEnds_ == ends &&
        request.value(QLatin1String("action")).toString() != QLatin1String("session")) {
      // Example: a "practice" request answered with "session_required" and no sign-out meanwhile
      // opens a new session, then is sent once more with retry false. A second "session_required"
      // is then thrown instead of looping. The "session" action is excluded because startSession
      // itself calls _call.
      co_await startSession();
      if (!self) gone();
      co_return co_await _call(std::move(request), false);
    }
    // Any other code, or a "session_required" that may not be retried, reaches the caller as a
    // BankException carrying the service's code.
    throw BankException(*code);
  }
  if (!reply.isObject()) throw ParseError("question service reply is not a JSON object");
  co_return reply.toObject();
}

QCoro::Task<void> RemoteBank::startSession() {
  QPointer<RemoteBank> self(this);
  // Compared after the reply arrives; a sign-out in between bumps sessionEnds_.
  const quint64 ends = sessionEnds_;
  // The "session" action is never retried by _call, so a "session_required" here is thrown as it
  // is.
  const QJsonObject reply = co_await _call(actionRequest(QStringLiteral("session")));
  if (!self) gone();
  // Ended while the reply was on its way (signed out): its key must not outlive the sign-in.
  if (sessionEnds_ != ends) throw BankException(QStringLiteral("session_required"));

  const QJsonValue key = reply.value(QLatin1String("key"));
  if (!key.isString()) throw ParseError("session reply has no key");
  // With AbortOnBase64DecodingErrors, invalid characters make the result fail instead of being
  // skipped, so a damaged key never becomes a shorter one.
  auto raw = QByteArray::fromBase64Encoding(key.toString().toLatin1(),
                                            QByteArray::AbortOnBase64DecodingErrors);
  if (!raw) throw ParseError("session key is not base64");
  // The new box replaces the old one. A _sealed call that already copied the old shared_ptr keeps
  // it alive until it is done.
  box_ = std::make_shared<const SealedBox>(std::move(*raw));

  const QJsonObject config = models::objOrEmpty(reply.value(QLatin1String("config")), "config");
  QList<MockFormat> formats;
  for (const QJsonValue& f :
       models::arrOrEmpty(config.value(QLatin1String("mock_formats")), "mock_formats")) {
    // One bad entry aborts the whole session start after the box is already set; formats_ is then
    // left as it was.
    if (!f.isObject()) throw ParseError("malformed reply: a mock format is not an object");
    formats << MockFormat::fromJson(f.toObject());
  }
  // Notified only when the list really differs, so sessions reopened with the same config do not
  // stir the QML bindings.
  if (formats != formats_) {
    formats_ = std::move(formats);
    emit formatsChanged();
  }
}

void RemoteBank::endSession() {
  // Without a box, the next _sealed opens a fresh session. The increment makes _call and
  // startSession calls still in flight see the sign-out.
  box_.reset();
  ++sessionEnds_;
}

QCoro::Task<QJsonObject> RemoteBank::_sealed(QJsonObject request) {
  QPointer<RemoteBank> self(this);
  // Lazy start: the first sealed request of a sign-in opens the session.
  if (!box_) {
    co_await startSession();
    if (!self) gone();
  }
  const QJsonObject reply = co_await _call(std::move(request));
  if (!self) gone();
  // The box held now is the one of the session under which the request succeeded.
  const auto box = box_;
  if (!box) throw BankException(QStringLiteral("session_required"));  // signed out meanwhile
  try {
    co_return box->open(reply);
  } catch (const SealedBoxError&) {
    // The service sealed this reply under a key we do not hold: our session was replaced
    // elsewhere (the same sign-in opened another one) or a late session reply left us with an
    // older key. The failure reaches the caller as it is; dropping the box makes the next sealed
    // request open a fresh session instead of failing the same way for good.
    box_.reset();
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// Catalogue and profile

QCoro::Task<QList<Category>> RemoteBank::categories() {
  const QJsonArray rows = co_await port_.select(QStringLiteral("categories"),
                                                backend::Query()
                                                    .select(QStringLiteral("id,name,sort"))
                                                    .order(QStringLiteral("sort"), false, true));
  QList<Category> out;
  for (const QJsonValue& r : rows) {
    // A row that is not an object fails the whole list rather than being skipped.
    if (!r.isObject()) throw ParseError("malformed reply: a category row is not an object");
    out << Category::fromJson(r.toObject());
  }
  co_return out;
}

QCoro::Task<QList<Subcategory>> RemoteBank::subcategories() {
  const QJsonArray rows =
      co_await port_.select(QStringLiteral("subcategories"),
                            backend::Query()
                                .select(QStringLiteral("id,category_id,name,sort,subjects"))
                                .order(QStringLiteral("sort"), false, true));
  QList<Subcategory> out;
  for (const QJsonValue& r : rows) {
    if (!r.isObject()) throw ParseError("malformed reply: a subcategory row is not an object");
    out << Subcategory::fromJson(r.toObject());
  }
  co_return out;
}

QCoro::Task<Profile> RemoteBank::profile() {
  // The id is read before the await, so the query asks for the user who was signed in when it was
  // made.
  const QString uid = _uid();
  const auto row = co_await port_.selectMaybeOne(
      QStringLiteral("profiles"),
      backend::Query()
          .select(QStringLiteral("display_name,training_grade,onboarded_at"))
          .eq(QStringLiteral("id"), uid));
  // No profile row yields a default-constructed Profile instead of an error.
  co_return row ? Profile::fromJson(*row) : Profile{};
}

QCoro::Task<void> RemoteBank::saveProfile(std::optional<QString> displayName,
                                          std::optional<QString> trainingGrade,
                                          std::optional<bool> onboarded) {
  const QString uid = _uid();
  QJsonObject values;
  // Only the fields given are sent; a display name is stored trimmed.
  if (displayName) values.insert(QStringLiteral("display_name"), displayName->trimmed());
  if (trainingGrade) values.insert(QStringLiteral("training_grade"), *trainingGrade);
  // Both absent and false leave onboarded_at out, so this method can set the timestamp but never
  // clear it.
  if (onboarded.value_or(false)) values.insert(QStringLiteral("onboarded_at"), nowText());
  co_await port_.update(QStringLiteral("profiles"), values,
                        backend::Query().eq(QStringLiteral("id"), uid));
}

QCoro::Task<void> RemoteBank::saveGoals(std::optional<qint64> dailyQuestions,
                                        std::optional<QDate> examDate, bool clearExamDate) {
  // Without a daily goal the stored one stays.
  QJsonObject row = dailyQuestions ? goalsRow(_uid(), *dailyQuestions)
                                   : QJsonObject{{QStringLiteral("user_id"), _uid()}};
  // clearExamDate wins: with both it and examDate given, exam_date is sent as null. With neither,
  // exam_date is left out of the row.
  if (clearExamDate) {
    row.insert(QStringLiteral("exam_date"), QJsonValue::Null);
  } else if (examDate) {
    row.insert(QStringLiteral("exam_date"), examDate->toString(Qt::ISODate));
  }
  co_await port_.upsert(QStringLiteral("user_goals"), row, QStringLiteral("user_id"));
}

QCoro::Task<Analytics> RemoteBank::analytics() {
  // The function takes no arguments, so an empty object is sent.
  const QJsonValue result = co_await port_.rpc(QStringLiteral("my_analytics"), {});
  if (!result.isObject()) throw ParseError("my_analytics did not return an object");
  co_return Analytics::fromJson(result.toObject());
}

// ---------------------------------------------------------------------------------------------
// Bookmarks, flags, notes, reports. Reads carry no user filter: the service limits these
// tables to the caller's rows.

QCoro::Task<QSet<QString>> RemoteBank::bookmarks() {
  const QJsonArray rows = co_await port_.select(
      QStringLiteral("bookmarks"), backend::Query().select(QStringLiteral("question_id")));
  co_return questionIds(rows);
}

QCoro::Task<QSet<QString>> RemoteBank::flagged() {
  const QJsonArray rows = co_await port_.select(
      QStringLiteral("revision_schedule"),
      backend::Query().select(QStringLiteral("question_id")).isTrue(QStringLiteral("flagged")));
  co_return questionIds(rows);
}

// A per-key ticket queue. Each turn takes the next number of toggleTurnsTaken_ for its key, and is
// ready once toggleTurnsEnded_ holds the number just before it. Example: three presses on
// "bookmark q1" get tickets 1, 2 and 3, and ticket 2 waits until ended reads 1.
class RemoteBank::ToggleTurn {
 public:
  ToggleTurn(RemoteBank* bank, QString key)
      : bank_(bank), key_(std::move(key)), ticket_(++bank->toggleTurnsTaken_[key_]) {}
  // Records its own ticket as ended. When it was also the last one taken, both entries go, so the
  // next press starts again at ticket 1 with ended 0 and is ready at once.
  ~ToggleTurn() {
    if (!bank_) return;
    bank_->toggleTurnsEnded_[key_] = ticket_;
    if (bank_->toggleTurnsTaken_.value(key_) == ticket_) {
      bank_->toggleTurnsTaken_.remove(key_);
      bank_->toggleTurnsEnded_.remove(key_);
    }
    // Wakes every waiting turn of any key; each checks ready again.
    emit bank_->toggleWriteEnded();
  }
  ToggleTurn(const ToggleTurn&) = delete;
  ToggleTurn& operator=(const ToggleTurn&) = delete;
  // If the bank is gone, every turn counts as ready, so waiting loops stop and call gone().
  bool ready() const { return !bank_ || bank_->toggleTurnsEnded_.value(key_) + 1 == ticket_; }

 private:
  QPointer<RemoteBank> bank_;
  QString key_;
  quint64 ticket_;
};

QCoro::Task<std::shared_ptr<RemoteBank::ToggleTurn>> RemoteBank::toggleTurn(QString key) {
  QPointer<RemoteBank> self(this);
  // Held by shared_ptr because ToggleTurn cannot be copied. The caller keeps it for the whole
  // write, so its destructor ends the turn when the write finishes, whether it succeeds or throws.
  auto turn = std::make_shared<ToggleTurn>(this, std::move(key));
  while (!turn->ready()) {
    // The signal fires for any key, hence the loop around ready().
    co_await qCoro(this, &RemoteBank::toggleWriteEnded);
    if (!self) gone();
  }
  co_return turn;
}

QCoro::Task<void> RemoteBank::setBookmark(QString questionId, bool on) {
  // The prefix keeps a question's bookmark and flag writes in separate queues.
  const auto turn = co_await toggleTurn(QStringLiteral("bookmark ") + questionId);
  if (on) {
    // The upsert conflicts on the pair, so pressing "on" for a question already bookmarked updates
    // the row instead of adding a second one.
    co_await port_.upsert(QStringLiteral("bookmarks"), bookmarkRow(_uid(), questionId),
                          QStringLiteral("user_id,question_id"));
  } else {
    co_await port_.remove(QStringLiteral("bookmarks"),
                          backend::Query().eq(QStringLiteral("question_id"), questionId));
  }
}

QCoro::Task<void> RemoteBank::setFlag(QString questionId, bool on) {
  const auto turn = co_await toggleTurn(QStringLiteral("flag ") + questionId);
  co_await port_.rpc(QStringLiteral("flag_question"), flagArgs(questionId, on));
}

QCoro::Task<std::optional<QString>> RemoteBank::note(QString questionId) {
  QPointer<RemoteBank> self(this);
  // Loops because noteWriteEnded fires for saves of any question; it leaves only when none of this
  // question's saves are left.
  while (noteWrites_.value(questionId) > 0) {
    co_await qCoro(this, &RemoteBank::noteWriteEnded);
    if (!self) gone();
  }
  const auto row = co_await port_.selectMaybeOne(
      QStringLiteral("notes"), backend::Query()
                                   .select(QStringLiteral("body"))
                                   .eq(QStringLiteral("question_id"), questionId));
  // No row means no note.
  if (!row) co_return std::nullopt;
  co_return models::optStr(row->value(QLatin1String("body")), "body");
}

QCoro::Task<void> RemoteBank::saveNote(QString questionId, QString text) {
  // Counted until this write ends, however it ends.
  struct Writing {
    QPointer<RemoteBank> bank;
    QString id;
    // Incremented on construction. The destructor runs when the coroutine frame ends, by return or
    // by exception, so a failed save never blocks reads for good.
    Writing(RemoteBank* b, QString q) : bank(b), id(std::move(q)) { ++bank->noteWrites_[id]; }
    ~Writing() {
      if (!bank) return;
      // The entry is removed at zero, so the hash holds only questions with saves in flight.
      if (--bank->noteWrites_[id] <= 0) bank->noteWrites_.remove(id);
      emit bank->noteWriteEnded();
    }
  } writing(this, questionId);
  const QString body = text.trimmed();
  // Blank or whitespace-only text deletes the note instead of storing an empty body.
  if (body.isEmpty()) {
    co_await port_.remove(QStringLiteral("notes"),
                          backend::Query().eq(QStringLiteral("question_id"), questionId));
    co_return;
  }
  co_await port_.upsert(QStringLiteral("notes"), noteRow(_uid(), questionId, body, nowText()),
                        QStringLiteral("user_id,question_id"));
}

QCoro::Task<void> RemoteBank::report(QString questionId, QString reason, QString detail) {
  co_await port_.insert(QStringLiteral("question_reports"),
                        reportRow(_uid(), questionId, reason, detail));
}

// ---------------------------------------------------------------------------------------------
// Question-bank actions

QList<Question> RemoteBank::_qs(const QJsonObject& reply) {
  const QJsonValue qs = reply.value(QLatin1String("questions"));
  if (!qs.isArray()) throw ParseError("malformed reply: \"questions\" is not an array");
  QList<Question> out;
  for (const QJsonValue& q : qs.toArray()) {
    if (!q.isObject()) throw ParseError("malformed reply: a question is not an object");
    out << Question::fromJson(q.toObject());
  }
  return out;
}

QJsonObject RemoteBank::practiceRequest(const PracticeFilter& f) {
  // talmere, filter and limit are always sent; categories, subcategories, subject and images only
  // when set.
  QJsonObject r{{QStringLiteral("action"), QStringLiteral("practice")}};
  if (f.categories) r.insert(QStringLiteral("categories"), toArray(*f.categories));
  if (f.subcategories) r.insert(QStringLiteral("subcategories"), toArray(*f.subcategories));
  if (f.subject) r.insert(QStringLiteral("subject"), *f.subject);
  r.insert(QStringLiteral("talmere"), f.talmere);
  if (f.images) r.insert(QStringLiteral("images"), *f.images);
  r.insert(QStringLiteral("filter"), f.filter);
  r.insert(QStringLiteral("limit"), f.limit);
  return r;
}

QJsonObject RemoteBank::answerRequest(const QString& questionId, int chosen, qint64 ms, bool review,
                                      const std::optional<QString>& practiceSession) {
  QJsonObject r{
      {QStringLiteral("action"), QStringLiteral("answer")},
      {QStringLiteral("question"), questionId},
      {QStringLiteral("chosen"), chosen},
      {QStringLiteral("mode"), review ? QStringLiteral("review") : QStringLiteral("practice")},
      {QStringLiteral("ms"), ms}};
  // "session" is left out when there is no practice session.
  if (practiceSession) r.insert(QStringLiteral("session"), *practiceSession);
  return r;
}

QCoro::Task<PracticeSet> RemoteBank::practice(PracticeFilter filter) {
  const QJsonObject reply = co_await _sealed(practiceRequest(filter));
  PracticeSet set;
  set.questions = _qs(reply);
  // The session id is optional in the reply.
  set.session = models::optStr(reply.value(QLatin1String("session")), "session");
  co_return set;
}

QCoro::Task<AnswerResult> RemoteBank::answer(QString questionId, int chosen, qint64 ms, bool review,
                                             std::optional<QString> practiceSession) {
  const QJsonObject reply =
      co_await _sealed(answerRequest(questionId, chosen, ms, review, practiceSession));
  co_return AnswerResult::fromJson(reply);
}

QCoro::Task<QList<Question>> RemoteBank::search(QString query) {
  const QJsonObject reply =
      co_await _sealed(actionRequest(QStringLiteral("search"), QStringLiteral("query"), query));
  co_return _qs(reply);
}

QCoro::Task<MockPaper> RemoteBank::startMock(QString formatCode) {
  const QJsonObject reply = co_await _sealed(
      actionRequest(QStringLiteral("mock_start"), QStringLiteral("format"), formatCode));
  MockPaper paper;
  paper.id = models::reqStr(reply.value(QLatin1String("id")), "id");
  paper.ends_at = models::strictDate(reply.value(QLatin1String("ends_at")), "ends_at");
  paper.questions = _qs(reply);
  co_return paper;
}

QCoro::Task<MockResult> RemoteBank::finishMock(QString mockId, QList<int> answers,
                                               QList<qint64> times) {
  const QJsonObject reply = co_await _sealed(mockFinishRequest(mockId, answers, times));
  co_return MockResult::fromJson(reply);
}

QCoro::Task<void> RemoteBank::saveMock(QString mockId, QHash<QString, int> answers) {
  QJsonObject changed;
  // Each question key maps to its chosen answer in a JSON object.
  for (auto it = answers.cbegin(); it != answers.cend(); ++it) changed.insert(it.key(), it.value());
  QJsonObject request = actionRequest(QStringLiteral("mock_save"), QStringLiteral("mock"), mockId);
  request.insert(QStringLiteral("answers"), changed);
  // The opened reply is dropped; failures still come out as exceptions.
  co_await _sealed(request);
}

QCoro::Task<std::optional<OpenPaper>> RemoteBank::openMock() {
  const QJsonObject reply = co_await _sealed(actionRequest(QStringLiteral("mock_open")));
  const QJsonValue paper = reply.value(QLatin1String("paper"));
  // A null or absent paper means no paper is running. Any other value that is not an object
  // throws.
  if (paper.isNull() || paper.isUndefined()) co_return std::nullopt;
  if (!paper.isObject()) throw ParseError("paper: expected an object");
  co_return OpenPaper::fromJson(paper.toObject());
}

QCoro::Task<ResumedPaper> RemoteBank::resumeMock(QString mockId) {
  const QJsonObject reply = co_await _sealed(
      actionRequest(QStringLiteral("mock_resume"), QStringLiteral("mock"), mockId));
  co_return ResumedPaper::fromJson(reply);
}

QCoro::Task<void> RemoteBank::abandonMock(QString mockId) {
  co_await _sealed(actionRequest(QStringLiteral("mock_abandon"), QStringLiteral("mock"), mockId));
}

// ---------------------------------------------------------------------------------------------
// Account

QCoro::Task<void> RemoteBank::deleteAccount() {
  QPointer<RemoteBank> self(this);
  bool refused = false;
  try {
    // The function's reply is not read.
    co_await port_.invoke(QStringLiteral("delete-account"), deleteConfirmation());
  } catch (const backend::FunctionError&) {
    refused = true;
  }
  // Any refusal by the function becomes "server_error"; its body is not read. Other errors of the
  // client pass through unchanged.
  if (refused) throw BankException(QStringLiteral("server_error"));
  if (!self) gone();
  // The session ends locally before signing out, so qbank replies still in flight are refused
  // instead of outliving the account.
  endSession();
  co_await port_.signOut();
}
