#pragma once

// What the app's data layer needs from the backend client: the auth session, sign-out, tables,
// database functions and function invocation. RemoteBank and AppState talk only to this
// interface, so their tests can script the backend; the program uses ClientPort.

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
