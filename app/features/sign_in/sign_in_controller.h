#pragma once
// SignInScreen's state and its one action, `_email`.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

class SignInController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString signInText READ signInText NOTIFY busyChanged)
  // The e-mail text trimmed, handed to the recovery page.
  Q_PROPERTY(QString trimmedEmail READ trimmedEmail NOTIFY emailChanged)

 public:
  explicit SignInController(QObject* parent = nullptr);

  QString email() const { return _emailText; }
  void setEmail(const QString& text);
  QString password() const { return _password; }
  void setPassword(const QString& text);
  bool busy() const { return _busy; }
  QString signInText() const;
  QString trimmedEmail() const { return _emailText.trimmed(); }

  // Starts `_email` (the button and Enter in the password field).
  Q_INVOKABLE void signIn();
  QCoro::Task<void> _email();

 signals:
  void emailChanged();
  void passwordChanged();
  void busyChanged();
  // The account is not confirmed yet: a new code was requested; the code page should open.
  void codeNeeded(const QString& email);

 private:
  void _busySet(bool value);

  QString _emailText;
  QString _password;
  bool _busy = false;
};
