#pragma once

// What the app needs from the backend client: the auth session and every auth action, tables,
// database functions and function invocation. RemoteBank, AppState and the account pages talk
// only to this interface, so their tests can script the backend; the program uses ClientPort.

#include <backend_client/backend_client.h>
#include <qcoro/qcorotask.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <optional>

class BackendPort : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~BackendPort() override = default;

  virtual bool hasSession() const = 0;
  virtual QString userId() const = 0;  // "" when signed out
  virtual QString email() const = 0;   // "" when signed out or without an address
  virtual QCoro::Task<void> signOut() = 0;

  // Auth actions. Failures are the backend client's errors (AuthError, ConnectionError, ...).
  // signUp is true when the account is signed in at once (no confirmation code needed).
  virtual QCoro::Task<bool> signUp(QString email, QString password) = 0;
  virtual QCoro::Task<void> signInWithPassword(QString email, QString password) = 0;
  // type: "signup" or "recovery".
  virtual QCoro::Task<void> verifyOtp(QString type, QString email, QString code) = 0;
  virtual QCoro::Task<void> resendSignup(QString email) = 0;
  virtual QCoro::Task<void> resetPasswordForEmail(QString email) = 0;
  virtual QCoro::Task<void> updatePassword(QString password) = 0;

  virtual QCoro::Task<QJsonValue> invoke(QString name, QJsonObject body) = 0;
  virtual QCoro::Task<QJsonArray> select(QString table, backend::Query query) = 0;
  virtual QCoro::Task<std::optional<QJsonObject>> selectMaybeOne(QString table,
                                                                 backend::Query query) = 0;
  virtual QCoro::Task<void> insert(QString table, QJsonObject row) = 0;
  virtual QCoro::Task<void> upsert(QString table, QJsonObject row, QString onConflict) = 0;
  virtual QCoro::Task<void> update(QString table, QJsonObject values, backend::Query filters) = 0;
  virtual QCoro::Task<void> remove(QString table, backend::Query filters) = 0;
  virtual QCoro::Task<QJsonValue> rpc(QString function, QJsonObject args) = 0;

 signals:
  void authEvent(backend::AuthEvent event);
};

// The real backend client behind the port. The client is not owned and must outlive the port.
class ClientPort : public BackendPort {
  Q_OBJECT
 public:
  explicit ClientPort(backend::Client& client, QObject* parent = nullptr);

  backend::Client& client() const { return client_; }

  bool hasSession() const override;
  QString userId() const override;
  QString email() const override;
  QCoro::Task<void> signOut() override;
  QCoro::Task<bool> signUp(QString email, QString password) override;
  QCoro::Task<void> signInWithPassword(QString email, QString password) override;
  QCoro::Task<void> verifyOtp(QString type, QString email, QString code) override;
  QCoro::Task<void> resendSignup(QString email) override;
  QCoro::Task<void> resetPasswordForEmail(QString email) override;
  QCoro::Task<void> updatePassword(QString password) override;
  QCoro::Task<QJsonValue> invoke(QString name, QJsonObject body) override;
  QCoro::Task<QJsonArray> select(QString table, backend::Query query) override;
  QCoro::Task<std::optional<QJsonObject>> selectMaybeOne(QString table,
                                                         backend::Query query) override;
  QCoro::Task<void> insert(QString table, QJsonObject row) override;
  QCoro::Task<void> upsert(QString table, QJsonObject row, QString onConflict) override;
  QCoro::Task<void> update(QString table, QJsonObject values, backend::Query filters) override;
  QCoro::Task<void> remove(QString table, backend::Query filters) override;
  QCoro::Task<QJsonValue> rpc(QString function, QJsonObject args) override;

 private:
  backend::Client& client_;
};
