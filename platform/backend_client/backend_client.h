// Client for the hosted backend: auth under /auth/v1, tables and database functions under
// /rest/v1, functions under /functions/v1/<name>. The same client talks to corvane-server on
// loopback and to a hosted project over HTTPS.
//
// Include as <backend_client/backend_client.h>; link the static library `backend_client`.
#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace backend {
Q_NAMESPACE

// ---------------------------------------------------------------------------------------------
// Errors. Every failure of the client is one of these; `message()` is the text to show or log.

class Error : public std::exception {
 public:
  explicit Error(QString message);
  QString message() const { return _message; }
  const char* what() const noexcept override { return _what.constData(); }

 private:
  QString _message;
  QByteArray _what;
};

// The auth service refused a request (wrong password, unconfirmed e-mail, dead code, ...).
// `code` is the service's short code ("invalid_credentials", "otp_expired", ...), possibly empty.
class AuthError : public Error {
 public:
  AuthError(int status, QString code, QString message);
  int status() const { return _status; }
  QString code() const { return _code; }

 private:
  int _status;
  QString _code;
};

// A table or database-function request failed with an HTTP reply (row rules, unknown table,
// bad query, more rows than expected, ...). `code` is the data service's code ("42501",
// "PGRST116", ...); `details` and `hint` are empty when the reply had none.
class DataError : public Error {
 public:
  DataError(int status, QString code, QString message, QString details = {}, QString hint = {});
  int status() const { return _status; }
  QString code() const { return _code; }
  QString details() const { return _details; }
  QString hint() const { return _hint; }

 private:
  int _status;
  QString _code;
  QString _details;
  QString _hint;
};

// A function answered with a status outside 2xx. `body` is the decoded JSON body, or the raw
// text as a string when the body was not JSON, or null when there was no body.
class FunctionError : public Error {
 public:
  FunctionError(int status, QJsonValue body);
  int status() const { return _status; }
  QJsonValue body() const { return _body; }

 private:
  int _status;
  QJsonValue _body;
};

// No HTTP reply at all: host unreachable, connection refused or broken, timed out.
class ConnectionError : public Error {
 public:
  using Error::Error;
};

// A 2xx reply whose body is not the JSON that the operation expects.
class ReplyFormatError : public Error {
 public:
  using Error::Error;
};

// ---------------------------------------------------------------------------------------------
// Auth values.

struct User {
  QString id;
  QString email;
  QJsonObject raw;  // the whole user object as the service sent it

  static User fromJson(const QJsonObject& json);
};

struct Session {
  QString accessToken;
  QString refreshToken;
  QString tokenType;     // "bearer"
  qint64 expiresAt = 0;  // Unix seconds
  User user;

  // The auth session id carried in the access token (claim "session_id"); "" if absent.
  QString sessionId() const;
  // Serialised form, the same shape as the service's session reply.
  QJsonObject toJson() const;
  // Parses a session reply or a stored session. When "expires_at" is missing, it is
  // `nowSeconds` + "expires_in". None when the access or refresh token is missing.
  static std::optional<Session> fromJson(const QJsonObject& json, qint64 nowSeconds);
};

enum class AuthEvent {
  InitialSession,  // once, after start-up, with the stored session or none
  SignedIn,        // sign-in, sign-up with a session, a "signup" code verified, a session restored
  SignedOut,       // sign-out, a refused refresh, a session the service no longer knows
  TokenRefreshed,
  UserUpdated,
  PasswordRecovery,  // a "recovery" code verified (the session is stored first)
};
Q_ENUM_NS(AuthEvent)

// ---------------------------------------------------------------------------------------------
// Where the auth session is kept between runs. Only the serialised session passes through.

class SessionStore {
 public:
  virtual ~SessionStore() = default;
  virtual QCoro::Task<std::optional<QByteArray>> load() = 0;
  virtual QCoro::Task<void> save(QByteArray serialised) = 0;
  virtual QCoro::Task<void> clear() = 0;
};

// For tests: keeps the session in memory; `contents()` shows what is stored.
class MemorySessionStore : public SessionStore {
 public:
  explicit MemorySessionStore(std::optional<QByteArray> initial = std::nullopt);
  QCoro::Task<std::optional<QByteArray>> load() override;
  QCoro::Task<void> save(QByteArray serialised) override;
  QCoro::Task<void> clear() override;
  std::optional<QByteArray> contents() const { return _data; }

 private:
  std::optional<QByteArray> _data;
};

// The OS credential store (QtKeychain). When the store is unavailable (no secret service),
// the session lives in memory for this run and one warning is logged; it is never written
// to a plain file. A sign-out (clear) still removes whatever the OS store holds.
class KeychainSessionStore : public SessionStore {
 public:
  explicit KeychainSessionStore(QString service = QStringLiteral("CORVANE"),
                                QString key = QStringLiteral("auth-session"));
  QCoro::Task<std::optional<QByteArray>> load() override;
  QCoro::Task<void> save(QByteArray serialised) override;
  QCoro::Task<void> clear() override;
  // True once the OS store was found unavailable and the session is kept in memory.
  bool inMemoryOnly() const { return _inMemory; }

 protected:
  // One operation on the OS store and how it ended: its text (read) or why it failed.
  enum class OsOutcome { Done, NotFound, Unavailable, Failed };
  struct OsResult {
    OsOutcome outcome = OsOutcome::Failed;
    QString text;
  };
  virtual QCoro::Task<OsResult> osRead();
  virtual QCoro::Task<OsResult> osWrite(QString text);
  virtual QCoro::Task<OsResult> osRemove();

 private:
  void _fallBack(const QString& reason);

  QString _service;
  QString _key;
  bool _inMemory = false;
  std::optional<QByteArray> _memory;
};

// ---------------------------------------------------------------------------------------------
// Table queries: column list, filters (ANDed) and order, in the data service's query syntax.

class Query {
 public:
  Query& select(QString columns);                      // select=a,b,c
  Query& eq(QString column, const QJsonValue& value);  // col=eq.<value> (text, number or bool)
  Query& isTrue(QString column);                       // col=is.true
  Query& isFalse(QString column);                      // col=is.false
  Query& isNull(QString column);                       // col=is.null
  Query& order(QString column, bool ascending = true, bool nullsLast = false);

  bool hasFilters() const { return !_filters.isEmpty(); }
  // The encoded query string (without "?"), e.g. "select=id,name&sort=eq.3&order=sort.desc".
  QString toQueryString() const;

 private:
  QString _select;
  QList<QPair<QString, QString>> _filters;  // column, raw operator+value (unencoded)
  QStringList _order;
};

// ---------------------------------------------------------------------------------------------

struct ClientOptions {
  std::chrono::seconds refreshMargin{90};            // refresh when this close to expiry
  std::chrono::milliseconds checkInterval{30000};    // how often the expiry is checked
  std::chrono::milliseconds requestTimeout{30000};   // no data for this long: ConnectionError
  std::chrono::milliseconds refreshRetryDelay{500};  // first backoff step of a failed refresh
  int refreshAttempts = 4;                           // tries per refresh before giving up
  std::function<qint64()> now;                       // Unix seconds; the system clock when empty
};

class Client : public QObject {
  Q_OBJECT

 public:
  // `network` is not owned; when null the client makes its own.
  Client(QUrl baseUrl, QString publishableKey, std::unique_ptr<SessionStore> store,
         QNetworkAccessManager* network = nullptr, QObject* parent = nullptr);
  ~Client() override;

  // Takes effect for requests and checks made afterwards; call before initialize().
  void setOptions(ClientOptions options);

  // Restores the stored session as the current session before it completes, then (on the
  // next event-loop turn) emits InitialSession and, when a session was restored, SignedIn.
  // Starts the automatic refresh; an expired stored session is refreshed in the background.
  QCoro::Task<void> initialize();

  // Opens a connection to the backend ahead of the first request (TCP, and TLS for an https
  // address) so that the first requests do not wait for the handshakes. Sends nothing; a
  // connection left unused is closed after the server's keep-alive time.
  void preconnect();

  std::optional<Session> currentSession() const { return _session; }
  QString userId() const;  // "" when signed out
  QString email() const;   // "" when signed out or the user has no address

  // --- Auth. Failures throw AuthError (service refusal) or ConnectionError.
  // None when the e-mail must be confirmed with a code first.
  QCoro::Task<std::optional<Session>> signUp(QString email, QString password);
  QCoro::Task<Session> signInWithPassword(QString email, QString password);
  // type: "signup" (emits SignedIn) or "recovery" (emits PasswordRecovery).
  QCoro::Task<Session> verifyOtp(QString type, QString email, QString token);
  QCoro::Task<void> resendSignup(QString email);
  QCoro::Task<void> resetPasswordForEmail(QString email);
  QCoro::Task<User> getUser();
  QCoro::Task<User> updatePassword(QString password);  // emits UserUpdated
  // Clears the local session and emits SignedOut first, then tells the server (a failed server
  // call is only logged).
  QCoro::Task<void> signOut();
  // Rotates the tokens now (emits TokenRefreshed); a refusal signs out and throws AuthError.
  QCoro::Task<Session> refreshSession();

  // --- Tables and database functions. Failures throw DataError, ConnectionError or
  // ReplyFormatError.
  QCoro::Task<QJsonArray> select(QString table, Query query = {});
  // 0 rows: none; 1 row: the row; more: DataError (status 406, code "PGRST116").
  QCoro::Task<std::optional<QJsonObject>> selectMaybeOne(QString table, Query query);
  QCoro::Task<void> insert(QString table, QJsonObject row);
  // Insert, or merge into the row with the same key (`onConflict` columns, or the table's key).
  QCoro::Task<void> upsert(QString table, QJsonObject row, QString onConflict = {});
  // `filters` must hold at least one filter (an unfiltered write is a programming error).
  QCoro::Task<void> update(QString table, QJsonObject values, Query filters);
  QCoro::Task<void> remove(QString table, Query filters);
  // The function's JSON result; null when it returns none (204).
  QCoro::Task<QJsonValue> rpc(QString function, QJsonObject args = {});

  // --- Functions. A 2xx reply's JSON (null when empty); otherwise FunctionError, or
  // ConnectionError when no reply came.
  QCoro::Task<QJsonValue> invoke(QString name, QJsonObject body);

 signals:
  void authEvent(backend::AuthEvent event);

 private:
  struct Private;
  friend struct Private;
  std::unique_ptr<Private> d;
  std::optional<Session> _session;
};

}  // namespace backend
