/*
 * ClientPort makes the BackendPort interface work against a real backend::Client held by
 * reference, and re-emits the client's authEvent as the port's own signal. Most methods hand back
 * the client's task unchanged, moving their arguments into the call. signUp, signInWithPassword,
 * verifyOtp and updatePassword are coroutines of their own: they await the client and reduce or
 * drop what it yields.
 */
#include "data/backend_port.h"

ClientPort::ClientPort(backend::Client& client, QObject* parent)
    : BackendPort(parent), client_(client) {
  // Signal-to-signal connection: each authEvent of the client is emitted again by this port, so
  // listeners of the interface see sign-ins and sign-outs without knowing the client.
  connect(&client_, &backend::Client::authEvent, this, &BackendPort::authEvent);
}

bool ClientPort::hasSession() const { return client_.currentSession().has_value(); }
QString ClientPort::userId() const { return client_.userId(); }
QString ClientPort::email() const { return client_.email(); }
QCoro::Task<void> ClientPort::signOut() { return client_.signOut(); }

QCoro::Task<bool> ClientPort::signUp(QString email, QString password) {
  // An empty optional from the client becomes false and a session becomes true; the session itself
  // is not kept here.
  const std::optional<backend::Session> session = co_await client_.signUp(email, password);
  co_return session.has_value();
}
QCoro::Task<void> ClientPort::signInWithPassword(QString email, QString password) {
  // Whatever the client's task yields is dropped; its exceptions still reach the caller through
  // this task.
  co_await client_.signInWithPassword(email, password);
}
QCoro::Task<void> ClientPort::verifyOtp(QString type, QString email, QString code) {
  co_await client_.verifyOtp(type, email, code);
}
QCoro::Task<void> ClientPort::resendSignup(QString email) {
  // Returned, not awaited: the caller awaits the client's own task, so no extra coroutine frame is
  // made.
  return client_.resendSignup(std::move(email));
}
QCoro::Task<void> ClientPort::resetPasswordForEmail(QString email) {
  return client_.resetPasswordForEmail(std::move(email));
}
QCoro::Task<void> ClientPort::updatePassword(QString password) {
  co_await client_.updatePassword(password);
}

QCoro::Task<QJsonValue> ClientPort::invoke(QString name, QJsonObject body) {
  return client_.invoke(std::move(name), std::move(body));
}
QCoro::Task<QJsonArray> ClientPort::select(QString table, backend::Query query) {
  return client_.select(std::move(table), std::move(query));
}
QCoro::Task<std::optional<QJsonObject>> ClientPort::selectMaybeOne(QString table,
                                                                   backend::Query query) {
  return client_.selectMaybeOne(std::move(table), std::move(query));
}
QCoro::Task<void> ClientPort::insert(QString table, QJsonObject row) {
  return client_.insert(std::move(table), std::move(row));
}
QCoro::Task<void> ClientPort::upsert(QString table, QJsonObject row, QString onConflict) {
  return client_.upsert(std::move(table), std::move(row), std::move(onConflict));
}
QCoro::Task<void> ClientPort::update(QString table, QJsonObject values, backend::Query filters) {
  return client_.update(std::move(table), std::move(values), std::move(filters));
}
QCoro::Task<void> ClientPort::remove(QString table, backend::Query filters) {
  return client_.remove(std::move(table), std::move(filters));
}
QCoro::Task<QJsonValue> ClientPort::rpc(QString function, QJsonObject args) {
  return client_.rpc(std::move(function), std::move(args));
}
