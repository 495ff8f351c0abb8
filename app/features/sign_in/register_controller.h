#pragma once
// RegisterScreen's state, its check `_problem` and its action `_create`.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <optional>

class RegisterController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY changed)
  Q_PROPERTY(bool accepted READ accepted WRITE setAccepted NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString createText READ createText NOTIFY busyChanged)

 public:
  explicit RegisterController(QObject* parent = nullptr);

  QString email() const { return _emailText; }
  void setEmail(const QString& text);
  QString password() const { return _password; }
  void setPassword(const QString& text);
  QString confirmation() const { return _confirmation; }
  void setConfirmation(const QString& text);
  bool accepted() const { return _accepted; }
  void setAccepted(bool value);
  bool busy() const { return _busy; }
  QString createText() const;

  std::optional<QString> _problem() const;

  Q_INVOKABLE void create();
  QCoro::Task<void> _create();

 signals:
  void changed();
  void busyChanged();
  // No session yet: the register page gives way to the code page for `email`.
  void codeNeeded(const QString& email);
  // The service signed the user in straight away: the register page closes.
  void signedUp();

 private:
  void _busySet(bool value);

  QString _emailText;
  QString _password;
  QString _confirmation;
  bool _accepted = false;
  bool _busy = false;
};
