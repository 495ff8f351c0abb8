/*
 * Implements the auth operations of Client on top of the request helpers in Private. Sign-up,
 * sign-in, code checks, resend and recovery are posted through sendAuth. Those that return a
 * session store it through setSession with replace set, which starts a new generation and emits
 * the event after the write. getUser and updatePassword go through userCall, which refreshes a
 * near-expiry token and repeats once after a stale-token answer; a session the service no longer
 * knows is dropped. Sign-out drops the local session before telling the server.
 */
#include <QJsonDocument>

#include "client_private.h"

namespace backend {

namespace {

// Thrown when the client is destroyed while an operation waits.
const QString kClosed = str("The client was closed.");

// A body that is not a JSON object is a format error. An object lacking either token gives none,
// which signUp reads as a confirmation still pending.
std::optional<Session> sessionOf(const HttpReply& reply, qint64 now) {
  const QJsonValue body = decodeBody(reply.body);
  if (!body.isObject()) throw ReplyFormatError(str("The sign-in reply is not JSON."));
  return Session::fromJson(body.toObject(), now);
}

AuthError missingSession() {
  return AuthError(0, str("session_missing"), str("Auth session missing!"));
}

}  // namespace

QCoro::Task<std::optional<Session>> Client::signUp(QString email, QString password) {
  QPointer<Client> self(this);
  const QJsonObject body{{str("email"), email}, {str("password"), password}};
  const HttpReply reply = co_await d->sendAuth(str("/signup"), QString(), body);
  if (!self) throw ConnectionError(kClosed);
  if (!reply.ok()) throw parseAuthError(reply);
  // A user (no tokens) means a confirmation code is on its way.
  std::optional<Session> s = sessionOf(reply, d->now());
  // replace starts a new generation, so requests made under an earlier sign-in are not sent with
  // these tokens.
  if (s) co_await d->setSession(*s, AuthEvent::SignedIn, true);
  co_return s;
}

QCoro::Task<Session> Client::signInWithPassword(QString email, QString password) {
  QPointer<Client> self(this);
  const QJsonObject body{{str("email"), email}, {str("password"), password}};
  const HttpReply reply = co_await d->sendAuth(str("/token"), str("grant_type=password"), body);
  if (!self) throw ConnectionError(kClosed);
  if (!reply.ok()) throw parseAuthError(reply);
  std::optional<Session> s = sessionOf(reply, d->now());
  if (!s) throw ReplyFormatError(str("The sign-in reply is not a session."));
  co_await d->setSession(*s, AuthEvent::SignedIn, true);
  co_return *s;
}

QCoro::Task<Session> Client::verifyOtp(QString type, QString email, QString token) {
  QPointer<Client> self(this);
  const QJsonObject body{{str("type"), type}, {str("email"), email}, {str("token"), token}};
  const HttpReply reply = co_await d->sendAuth(str("/verify"), QString(), body);
  if (!self) throw ConnectionError(kClosed);
  if (!reply.ok()) throw parseAuthError(reply);
  std::optional<Session> s = sessionOf(reply, d->now());
  if (!s) throw ReplyFormatError(str("The code check reply is not a session."));
  // A recovery code signs the user in only to choose a new password: that is its one event.
  const AuthEvent event =
      type == QLatin1String("recovery") ? AuthEvent::PasswordRecovery : AuthEvent::SignedIn;
  co_await d->setSession(*s, event, true);
  co_return *s;
}

QCoro::Task<void> Client::resendSignup(QString email) {
  QPointer<Client> self(this);
  const QJsonObject body{{str("type"), str("signup")}, {str("email"), email}};
  const HttpReply reply = co_await d->sendAuth(str("/resend"), QString(), body);
  if (!self) throw ConnectionError(kClosed);
  if (!reply.ok()) throw parseAuthError(reply);
}

QCoro::Task<void> Client::resetPasswordForEmail(QString email) {
  QPointer<Client> self(this);
  const QJsonObject body{{str("email"), email}};
  const HttpReply reply = co_await d->sendAuth(str("/recover"), QString(), body);
  if (!self) throw ConnectionError(kClosed);
  if (!reply.ok()) throw parseAuthError(reply);
}

// GET or PUT /user with the user's token, refreshing first when the token is about to expire
// and once more when the service calls it invalid.
QCoro::Task<HttpReply> Client::Private::userCall(QByteArray verb, std::optional<QJsonObject> body) {
  Client* client = q;
  Private* d = this;
  QPointer<Client> self(client);
  // A refusal during this refresh throws out of userCall, after the session has been dropped.
  co_await d->ensureFresh();
  if (!self) throw ConnectionError(kClosed);
  for (int attempt = 0;; ++attempt) {
    // The session is read again on each pass, so the second send uses the refreshed token.
    const std::optional<Session> s = client->currentSession();
    if (!s) throw missingSession();
    HttpRequest r;
    r.verb = verb;
    r.path = str("/auth/v1/user");
    if (body) r.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    r.auth = true;
    HttpReply reply = co_await d->send(r, s->accessToken);
    if (!self) throw ConnectionError(kClosed);
    // A 401, or a 403 with code "bad_jwt", on the first pass leads to a refresh and a second send;
    // any answer on the second pass is returned.
    const bool stale =
        reply.status == 401 || (reply.status == 403 && parseAuthError(reply).code() == "bad_jwt");
    if (!stale || attempt > 0) co_return reply;
    co_await d->refreshShared();
    if (!self) throw ConnectionError(kClosed);
  }
}

QCoro::Task<User> Client::getUser() {
  QPointer<Client> self(this);
  const HttpReply reply = co_await d->userCall("GET", std::nullopt);
  if (!self) throw ConnectionError(kClosed);
  if (!reply.ok()) {
    AuthError e = parseAuthError(reply);
    // The service no longer knows this session, so the local copy is dropped and SignedOut is
    // emitted before the error is thrown.
    if (e.code() == QLatin1String("session_not_found")) co_await d->dropSession();
    throw e;
  }
  const QJsonValue body = decodeBody(reply.body);
  if (!body.isObject()) throw ReplyFormatError(str("The user reply is not JSON."));
  co_return User::fromJson(body.toObject());
}

QCoro::Task<User> Client::updatePassword(QString password) {
  QPointer<Client> self(this);
  const QJsonObject change{{str("password"), password}};
  const HttpReply reply = co_await d->userCall("PUT", change);
  if (!self) throw ConnectionError(kClosed);
  if (!reply.ok()) {
    AuthError e = parseAuthError(reply);
    if (e.code() == QLatin1String("session_not_found")) co_await d->dropSession();
    throw e;
  }
  const QJsonValue body = decodeBody(reply.body);
  if (!body.isObject()) throw ReplyFormatError(str("The user reply is not JSON."));
  const User user = User::fromJson(body.toObject());
  // `_session` is checked again: after a sign-out during the request, the new user is neither
  // stored nor announced.
  if (_session) {
    Session s = *_session;
    s.user = user;
    co_await d->setSession(s, AuthEvent::UserUpdated, false);
  }
  co_return user;
}

QCoro::Task<void> Client::signOut() {
  QPointer<Client> self(this);
  // The old session is copied first, because dropSession clears it and the server must still get
  // its token.
  const std::optional<Session> s = _session;
  // Signed out here first: a network that swallows the request would otherwise hold the user
  // on the page for the whole request time-out. The server is then told with the old token.
  co_await d->dropSession();
  if (!self) co_return;
  // When already signed out, nothing is sent, though dropSession has still cleared the store and
  // emitted SignedOut.
  if (s) {
    HttpRequest r;
    r.verb = "POST";
    r.path = str("/auth/v1/logout");
    r.query = str("scope=local");
    r.auth = true;
    try {
      const HttpReply reply = co_await d->send(r, s->accessToken);
      // 401/403/404: the token or session is already gone, which is what was asked.
      if (!reply.ok() && reply.status != 401 && reply.status != 403 && reply.status != 404) {
        qCWarning(lcBackend) << "Sign-out on the server failed with status" << reply.status;
      }
    } catch (const ConnectionError& e) {
      qCWarning(lcBackend) << "Sign-out could not reach the server:" << e.what();
    }
  }
}

QCoro::Task<Session> Client::refreshSession() {
  QPointer<Client> self(this);
  // Signed out: this fails at once with the same error that refreshWithRetry would raise.
  if (!_session) throw missingSession();
  co_return co_await d->refreshShared();
}

}  // namespace backend
