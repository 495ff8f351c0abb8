#pragma once
// PasswordRecoveryScreen: asks for a recovery code for `email`, then takes the code.

#include <QtQml/qqmlregistration.h>

#include <QString>

#include "features/sign_in/code_form_controller.h"

class PasswordRecoveryController : public CodeActions {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  // Once true the page shows the code form instead of the e-mail step; kept for the page's life.
  Q_PROPERTY(bool sent READ sent NOTIFY sentChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY sentChanged)
  Q_PROPERTY(QString sendText READ sendText NOTIFY busyChanged)

 public:
  explicit PasswordRecoveryController(QObject* parent = nullptr);

  QString email() const { return _email; }
  void setEmail(const QString& email);
  bool busy() const { return _busy; }
  bool sent() const { return _sent; }
  QString subtitle() const;
  QString sendText() const;

  Q_INVOKABLE void send();
  // Goes to the code step without a request (a recovery link says the code was sent).
  Q_INVOKABLE void showCode();
  QCoro::Task<void> _send();
  QCoro::Task<void> _request();

  // Verifies the recovery code, marks recovery under way and closes every page above the
  // first: the gate then shows the new-password page.
  QCoro::Task<void> onVerify(QString code) override;
  QCoro::Task<void> onResend() override { return _request(); }

 signals:
  void emailChanged();
  void busyChanged();
  void sentChanged();

 private:
  void _busySet(bool value);

  QString _email;
  bool _busy = false;
  bool _sent = false;
};
