#pragma once
// NewPasswordScreen: sets the password of the account the recovery code signed in.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

class NewPasswordController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString saveText READ saveText NOTIFY busyChanged)

 public:
  explicit NewPasswordController(QObject* parent = nullptr);

  QString password() const { return _password; }
  void setPassword(const QString& text);
  QString confirmation() const { return _confirmation; }
  void setConfirmation(const QString& text);
  bool busy() const { return _busy; }
  QString saveText() const;

  Q_INVOKABLE void save();
  QCoro::Task<void> _save();

 signals:
  void changed();
  void busyChanged();

 private:
  void _busySet(bool value);

  QString _password;
  QString _confirmation;
  bool _busy = false;
};
