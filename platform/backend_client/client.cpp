/*
 * Carries every backend request through one path. `send` adds the key, bearer and JSON headers,
 * waits for the reply and turns transport failures and short bodies into ConnectionError;
 * `sendAuth` posts auth calls with the publishable key. Calls made for the user go through
 * `sendAuthorized`, which first runs `ensureFresh` and, after a 401 and a refresh, repeats the
 * request once. `refreshShared` lets one `refreshWithRetry` run at a time and hands its result or
 * error to every waiter, while the ticker's `tick` starts one in the background near expiry. A
 * generation counter, raised on sign-in and sign-out, lets suspended calls see that their session
 * has ended.
 */
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include "client_private.h"

Q_LOGGING_CATEGORY(lcBackend, "corvane.backend")

namespace backend {

namespace {

// Sorts transport errors into three messages for the user: a broken connection, no answer in time,
// and anything else as unreachable.
QString connectionMessage(QNetworkReply::NetworkError e) {
  switch (e) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
      return str("The connection to the server broke. Check your connection and try again.");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
      return str("The server did not answer in time. Check your connection and try again.");
    default:
      return str("Could not reach the server. Check your connection and try again.");
  }
}

}  // namespace

// Header names are compared without case, as HTTP treats them. The first match wins, and a missing
// header gives an empty array.
QByteArray HttpReply::header(const QByteArray& name) const {
  for (const auto& [k, v] : headers) {
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  }
  return {};
}

// An empty or whitespace-only body gives null. The body `42` becomes `[42]`, an array of one, and
// yields the number 42. The body `not json` fails to parse and comes back as the raw text. `1,2`
// parses as an array of two and is also returned as text.
QJsonValue decodeBody(const QByteArray& body) {
  if (body.trimmed().isEmpty()) return QJsonValue::Null;
  QJsonParseError error{};
  // Wrapped so that bare JSON scalars decode as well.
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray("[") + body + QByteArray("]"), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
    return QString::fromUtf8(body);
  }
  return doc.array().first();
}

// The code is the first string among "code", "error_code" and "error"; failing those, it is the
// x-sb-error-code header, which is empty when absent.
AuthError parseAuthError(const HttpReply& reply) {
  const QJsonObject body = decodeBody(reply.body).toObject();
  QString code;
  const QJsonValue c = body.value(QLatin1String("code"));
  if (c.isString()) {
    code = c.toString();
  } else if (body.value(QLatin1String("error_code")).isString()) {
    code = body.value(QLatin1String("error_code")).toString();
  } else if (body.value(QLatin1String("error")).isString()) {
    code = body.value(QLatin1String("error")).toString();
  } else {
    code = QString::fromUtf8(reply.header("x-sb-error-code"));
  }
  // The message is the first non-empty string of the four keys, so "error" can supply both code
  // and message. For example, {"error":"invalid_grant","error_description":"Invalid Refresh
  // Token"} gives code "invalid_grant" and that description.
  QString message;
  for (const char* key : {"msg", "message", "error_description", "error"}) {
    const QJsonValue v = body.value(QLatin1String(key));
    if (v.isString() && !v.toString().isEmpty()) {
      message = v.toString();
      break;
    }
  }
  if (message.isEmpty()) {
    message = str("The sign-in service failed (status %1).").arg(reply.status);
  }
  return AuthError(reply.status, code, message);
}

// Only string fields count. A body that is not a JSON object gives an empty code, details and
// hint, and a message that names only the status.
DataError parseDataError(const HttpReply& reply) {
  const QJsonObject body = decodeBody(reply.body).toObject();
  auto text = [&](const char* key) {
    const QJsonValue v = body.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
  };
  QString message = text("message");
  if (message.isEmpty()) {
    message = str("The data service failed (status %1).").arg(reply.status);
  }
  return DataError(reply.status, text("code"), message, text("details"), text("hint"));
}

// ---------------------------------------------------------------------------------------------

Client::Client(QUrl baseUrl, QString publishableKey, std::unique_ptr<SessionStore> store,
               QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>()) {
  d->q = this;
  d->baseUrl = std::move(baseUrl);
  d->key = std::move(publishableKey);
  d->store = std::move(store);
  // A manager passed in is kept as a plain pointer and never deleted here. One made here is
  // parented to the client, so Qt deletes it with the client.
  d->network = network ? network : new QNetworkAccessManager(this);
  // The ticker repeats, but it is started only by initialize(). Each timeout runs tick(), which
  // may start a background refresh.
  d->ticker.setSingleShot(false);
  connect(&d->ticker, &QTimer::timeout, this, [this] { d->tick(); });
}

Client::~Client() = default;

void Client::setOptions(ClientOptions options) {
  d->options = std::move(options);
  // A running ticker restarts with the new interval. One not yet started picks up the interval
  // when initialize() starts it.
  if (d->ticker.isActive()) d->ticker.start(d->options.checkInterval);
}

QString Client::userId() const { return _session ? _session->user.id : QString(); }

QString Client::email() const { return _session ? _session->user.email : QString(); }

QCoro::Task<void> Client::initialize() {
  // A second call returns at once, even while the first is still waiting on the store.
  if (d->initialized) co_return;
  d->initialized = true;
  // The client may be destroyed while the store loads. After each co_await, this guard stops the
  // coroutine before it touches freed members.
  QPointer<Client> self(this);
  std::optional<QByteArray> stored = co_await d->store->load();
  if (!self) co_return;
  bool restored = false;
  // A session set by a sign-in that finished while the store was loading wins over the stored one.
  if (stored && !_session) {
    const QJsonDocument doc = QJsonDocument::fromJson(*stored);
    std::optional<Session> s =
        doc.isObject() ? Session::fromJson(doc.object(), d->now()) : std::nullopt;
    if (s) {
      _session = std::move(s);
      restored = true;
    } else {
      qCWarning(lcBackend) << "The stored sign-in could not be read; it is discarded.";
      co_await d->store->clear();
      if (!self) co_return;
    }
  }
  d->ticker.start(d->options.checkInterval);
  // Listeners connect once initialisation has completed, so the events come on the next turn.
  QTimer::singleShot(0, this, [this, restored] {
    emit authEvent(AuthEvent::InitialSession);
    // `_session` is checked again because a sign-out between completion and this deferred call
    // would otherwise announce a SignedIn for a session that is gone.
    if (restored && _session) emit authEvent(AuthEvent::SignedIn);
    d->tick();  // an expired stored session is refreshed now, in the background
  });
}

void Client::preconnect() {
  const QUrl& u = d->baseUrl;
  // Nothing is opened for a base URL without a host or with a scheme other than http or https.
  // `port(80)` and `port(443)` supply the default when the URL names none.
  if (u.host().isEmpty()) return;
  if (u.scheme() == QLatin1String("http")) {
    d->network->connectToHost(u.host(), quint16(u.port(80)));
  } else if (u.scheme() == QLatin1String("https")) {
#if QT_CONFIG(ssl)
    // HTTP/2 offered, as requests offer it: one connection then carries them all.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setAllowedNextProtocols(
        {QSslConfiguration::ALPNProtocolHTTP2, QSslConfiguration::NextProtocolHttp1_1});
    // Without TLS support in the Qt build, an https address is skipped.
    d->network->connectToHostEncrypted(u.host(), quint16(u.port(443)), tls);
#endif
  }
}

// ---------------------------------------------------------------------------------------------

qint64 Client::Private::now() const {
  // Tests set `options.now` to control the clock; otherwise it is the system time in Unix seconds.
  return options.now ? options.now() : QDateTime::currentSecsSinceEpoch();
}

QUrl Client::Private::url(const QString& path, const QString& query) const {
  QUrl u = baseUrl;
  QString base = u.path(QUrl::FullyEncoded);
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  u.setPath(base + path, QUrl::TolerantMode);
  if (query.isEmpty()) {
    u.setQuery(QString());
  } else {
    u.setQuery(query, QUrl::TolerantMode);
  }
  return u;
}

QCoro::Task<HttpReply> Client::Private::send(HttpRequest request, QString bearer) {
  QPointer<Client> self(q);
  QNetworkRequest req(url(request.path, request.query));
  req.setRawHeader("apikey", key.toUtf8());
  // Anonymous calls pass the publishable key as the bearer; signed-in calls pass the access token.
  req.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
  req.setRawHeader("Accept", "application/json");
  if (request.auth) req.setRawHeader("X-Supabase-Api-Version", "2024-01-01");
  if (request.body) req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  // Caller headers are set last, so they replace defaults of the same name.
  for (const auto& [k, v] : request.headers) req.setRawHeader(k, v);
  // This is an idle limit: the request fails only when no data moves for requestTimeout, not after
  // a total time.
  req.setTransferTimeout(static_cast<int>(options.requestTimeout.count()));
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::NoLessSafeRedirectPolicy);

  QElapsedTimer clock;
  clock.start();
  // A POST without a body still says so (Content-Length: 0); servers refuse or wait otherwise.
  const bool bodyless = request.verb == "GET" || request.verb == "DELETE";
  QNetworkReply* raw =
      bodyless && !request.body
          ? network->sendCustomRequest(req, request.verb)
          : network->sendCustomRequest(req, request.verb, request.body.value_or(QByteArray()));
  // The reply object can be destroyed while the coroutine waits; the QPointer detects that instead
  // of leaving a dangling pointer.
  QPointer<QNetworkReply> reply(raw);
  co_await qCoro(raw).waitForFinished();
  if (!self) {
    if (reply) reply->deleteLater();
    throw ConnectionError(str("The client was closed."));
  }
  if (!reply) throw ConnectionError(connectionMessage(QNetworkReply::UnknownNetworkError));
  // From here every exit, the throws included, hands the reply to deleteLater.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> holder(
      reply.data(), [](QNetworkReply* r) { r->deleteLater(); });

  // HTTP error statuses set a network error at or above ContentAccessDenied. Such replies pass
  // through with their status and body so that callers can parse the service's error.
  const QNetworkReply::NetworkError error = reply->error();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Errors below 200 are the transport's (socket, TLS, proxy): whatever arrived is not a reply.
  if ((error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
      !status.isValid()) {
    qCWarning(lcBackend).noquote()
        << request.verb << request.path << "failed:" << reply->errorString();
    throw ConnectionError(connectionMessage(error));
  }
  HttpReply out;
  out.status = status.toInt();
  out.body = reply->readAll();
  out.headers = reply->rawHeaderPairs();
  // A body cut short is a broken connection, whatever the transport made of it. (Compressed
  // bodies are left alone: the declared length is not the decoded one.)
  const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
  const QByteArray encoding = out.header("Content-Encoding").trimmed().toLower();
  // For example, Content-Length 120 with only 80 bytes read throws. Gzip or other encoded bodies
  // skip the check.
  if (declared.isValid() && (encoding.isEmpty() || encoding == "identity") &&
      out.body.size() < declared.toLongLong()) {
    qCWarning(lcBackend).noquote() << request.verb << request.path << "reply cut short";
    throw ConnectionError(connectionMessage(QNetworkReply::RemoteHostClosedError));
  }
  qCDebug(lcBackend).noquote() << request.verb << request.path << out.status << clock.elapsed()
                               << "ms";
  co_return out;
}

// Auth endpoints always get a POST with a JSON body and the publishable key as the bearer, whether
// or not a session exists.
QCoro::Task<HttpReply> Client::Private::sendAuth(QString path, QString query, QJsonObject body) {
  HttpRequest r;
  r.verb = "POST";
  r.path = str("/auth/v1") + path;
  r.query = std::move(query);
  r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  r.auth = true;
  co_return co_await send(std::move(r), key);
}

QCoro::Task<HttpReply> Client::Private::sendAuthorized(HttpRequest request) {
  QPointer<Client> self(q);
  // A request belongs to the sign-in it was made under: one that waited on a refresh while the
  // user signed out (and someone else in) is not sent, and never with another user's token.
  const quint64 gen = generation;
  // A call that began signed out is never stopped by a generation change, because it held no
  // user's token.
  const bool signedIn = q->_session.has_value();
  auto endedMeanwhile = [&] { return gen != generation && signedIn; };
  co_await ensureFresh();
  if (!self) throw ConnectionError(str("The client was closed."));
  if (endedMeanwhile()) throw AuthError(0, str("session_missing"), str("Auth session missing!"));
  // The session actually used is kept so that a 401 can be matched against the token that is
  // current afterwards.
  const std::optional<Session> used = q->_session;
  HttpReply reply = co_await send(request, used ? used->accessToken : key);
  if (!self) throw ConnectionError(str("The client was closed."));
  // Only a 401 sent under a session leads to a retry. A 401 on an anonymous call goes back as it
  // is.
  if (reply.status != 401 || !used) co_return reply;

  // The token was refused: unless another call has already rotated it, refresh once, then
  // repeat the request once. A refused refresh has signed out; the 401 stands.
  if (!q->_session || q->_session->accessToken == used->accessToken) {
    try {
      co_await refreshShared();
    } catch (const AuthError&) {
      // The refused refresh has already dropped the session, so the caller gets the original 401
      // rather than the auth error.
      co_return reply;
    }
    if (!self) throw ConnectionError(str("The client was closed."));
  }
  if (!q->_session || endedMeanwhile()) co_return reply;
  // The repeat is sent at most once; a second 401 goes back to the caller.
  co_return co_await send(std::move(request), q->_session->accessToken);
}

// ---------------------------------------------------------------------------------------------
// Sessions and refresh.

QCoro::Task<void> Client::Private::setSession(Session session, std::optional<AuthEvent> event,
                                              bool replace) {
  QPointer<Client> self(q);
  // Sign-ins pass replace and start a new generation. Refreshes and user updates keep the
  // generation, so requests in flight stay valid.
  if (replace) ++generation;
  // The session is current before the store write finishes, so calls made during the write already
  // use it.
  q->_session = session;
  const quint64 gen = generation;
  co_await store->save(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact));
  if (!self) co_return;
  // A sign-out during the write must not leave the old tokens in the store.
  if (gen != generation && !q->_session) co_await store->clear();
  if (!self) co_return;
  // The event is emitted only after the write and any clean-up.
  if (event) emit q->authEvent(*event);
}

QCoro::Task<void> Client::Private::dropSession() {
  QPointer<Client> self(q);
  // The generation is raised before the store is cleared, so that a setSession still writing sees
  // the change and clears again.
  ++generation;
  q->_session.reset();
  co_await store->clear();
  if (!self) co_return;
  emit q->authEvent(AuthEvent::SignedOut);
}

QCoro::Task<Session> Client::Private::refreshShared() {
  // While a refresh is running, later callers wait for its done signal and share its result or
  // error. Concurrent callers therefore send a single token request.
  if (flight) {
    // A local copy keeps the flight alive after `flight` is reset.
    std::shared_ptr<RefreshFlight> mine = flight;
    co_await qCoro(mine.get(), &RefreshFlight::done);
    if (mine->error) std::rethrow_exception(mine->error);
    co_return *mine->result;
  }
  auto mine = std::make_shared<RefreshFlight>();
  flight = mine;
  QPointer<Client> self(q);
  try {
    mine->result = co_await refreshWithRetry();
  } catch (...) {
    mine->error = std::current_exception();
  }
  // The flight is reset only when it is still this client's, and never after the client (and with
  // it Private) is gone.
  if (self && flight == mine) flight.reset();
  // Waiters wake after `flight` is cleared, so a later call starts a fresh refresh.
  emit mine->done();
  if (mine->error) std::rethrow_exception(mine->error);
  co_return *mine->result;
}

QCoro::Task<Session> Client::Private::refreshWithRetry() {
  QPointer<Client> self(q);
  if (!q->_session) {
    throw AuthError(0, str("session_missing"), str("Auth session missing!"));
  }
  // The generation and the refresh token are taken once, so every retry sends the same token.
  const quint64 gen = generation;
  const QString token = q->_session->refreshToken;
  // Braced lists stay out of co_await expressions (GCC 12 miscompiles them).
  QJsonObject body;
  body.insert(str("refresh_token"), token);
  // At least one attempt is made even when refreshAttempts is zero or negative. With the defaults
  // (4 attempts, 500 ms), the waits are 500, 1000 and 2000 ms, then the last failure is thrown.
  const int attempts = std::max(1, options.refreshAttempts);
  std::chrono::milliseconds delay = options.refreshRetryDelay;
  for (int attempt = 1;; ++attempt) {
    HttpReply reply;
    std::optional<ConnectionError> failed;
    try {
      reply = co_await sendAuth(str("/token"), str("grant_type=refresh_token"), body);
    } catch (const ConnectionError& e) {
      failed = e;
    }
    if (!self) throw ConnectionError(str("The client was closed."));
    if (gen != generation) {
      // Signed out or in as someone else meanwhile: this result belongs to no one.
      throw AuthError(0, str("session_missing"), str("Auth session missing!"));
    }
    // Network failures, rate limits and server faults are worth another try; any other
    // refusal means the refresh token is dead.
    const bool transient = failed || reply.status == 429 || reply.status >= 500;
    if (!failed && reply.ok()) {
      const QJsonValue body = decodeBody(reply.body);
      std::optional<Session> s =
          body.isObject() ? Session::fromJson(body.toObject(), now()) : std::nullopt;
      if (!s) throw ReplyFormatError(str("The token refresh reply is not a session."));
      // A reply without a user object keeps the user already known.
      if (s->user.raw.isEmpty() && q->_session) s->user = q->_session->user;
      // replace is false: a refresh keeps the generation, so requests in flight are not cancelled.
      co_await setSession(*s, AuthEvent::TokenRefreshed, false);
      co_return *s;
    }
    if (!transient) {
      AuthError refused = parseAuthError(reply);
      qCWarning(lcBackend).noquote()
          << str("The token refresh was refused (%1); signing out.").arg(refused.code());
      // The session is dropped and SignedOut is emitted before the throw, so callers find the
      // client already signed out.
      co_await dropSession();
      throw refused;
    }
    // With the retries used up, the last ConnectionError, or the last 429 or 5xx read as an
    // AuthError, is thrown, and the session is kept.
    if (attempt >= attempts) {
      if (failed) throw *failed;
      throw parseAuthError(reply);
    }
    qCInfo(lcBackend) << "Token refresh failed; retrying in" << delay.count() << "ms";
    co_await QCoro::sleepFor(delay);
    if (!self) throw ConnectionError(str("The client was closed."));
    delay *= 2;
  }
}

QCoro::Task<void> Client::Private::ensureFresh() {
  if (!q->_session) co_return;
  // With the 90 s margin and expiresAt 10000, there is no refresh before second 9910.
  if (now() < q->_session->expiresAt - options.refreshMargin.count()) co_return;
  // The expiry is captured first, because a refused refresh clears the session.
  const qint64 expiresAt = q->_session->expiresAt;
  try {
    co_await refreshShared();
  } catch (const ConnectionError&) {
    // Still usable for a while: go on with the current token and let the next check retry.
    if (now() >= expiresAt) throw;
  } catch (const AuthError&) {
    // Refused: signed out, so the request goes out anonymously and the service answers it.
    // Not refused (the auth service busy or failing, the session kept): an expired token would
    // only be turned away, so the request fails as the refresh did.
    if (q->_session && now() >= expiresAt) throw;
  } catch (const ReplyFormatError&) {
    // A malformed refresh reply is tolerated in the same way while the old token is still valid.
    if (now() >= expiresAt) throw;
  }
}

void Client::Private::tick() {
  // Skipped when signed out or when a refresh is already running.
  if (!q->_session || flight) return;
  if (now() < q->_session->expiresAt - options.refreshMargin.count()) return;
  // No one awaits this refresh, so its errors are only logged. A refusal has already signed out
  // inside refreshWithRetry.
  [](Client::Private* self) -> QCoro::Task<void> {
    try {
      co_await self->refreshShared();
    } catch (const std::exception& e) {
      qCInfo(lcBackend) << "Background token refresh did not succeed:" << e.what();
    }
  }(this);
}

}  // namespace backend
