#pragma once
// VerifyEmailScreen: confirms a new account with the code the service e-mailed to `email`.

#include <QtQml/qqmlregistration.h>

#include <QString>

#include "features/sign_in/code_form_controller.h"

class VerifyEmailController : public CodeActions {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY emailChanged)

 public:
  explicit VerifyEmailController(QObject* parent = nullptr);

  QString email() const { return _email; }
  void setEmail(const QString& email);
  QString subtitle() const;

  // Verifies the code, then closes every page above the first: the gate, now with a session,
  // goes on by itself.
  QCoro::Task<void> onVerify(QString code) override;
  QCoro::Task<void> onResend() override;

 signals:
  void emailChanged();

 private:
  QString _email;
};
