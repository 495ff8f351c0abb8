#pragma once
// SettingsScreen's one action with an effect: signing out. AccountDeletionScreen's state and
// its action `_delete`.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

class SettingsController : public QObject {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit SettingsController(QObject* parent = nullptr);

  // Closes every pushed page, then signs out; the gate shows the sign-in page. A failed
  // sign-out is not reported.
  Q_INVOKABLE void signOut();
  static QCoro::Task<void> _signOut();
};

class AccountDeletionController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY changed)
  Q_PROPERTY(bool deleting READ deleting NOTIFY changed)
  // True while not deleting and the field holds "DELETE" (surrounding spaces aside).
  Q_PROPERTY(bool armed READ armed NOTIFY changed)
  Q_PROPERTY(QString deleteText READ deleteText NOTIFY changed)

 public:
  explicit AccountDeletionController(QObject* parent = nullptr);

  QString confirmation() const { return _confirmation; }
  void setConfirmation(const QString& text);
  bool deleting() const { return _deleting; }
  bool armed() const;
  QString deleteText() const;

  // The typed confirmation rule on its own.
  static bool confirms(const QString& text);

  Q_INVOKABLE void deleteAccount();
  QCoro::Task<void> _delete();
  // The page has left the stack (it stays on screen while it slides out): a deletion still
  // running does nothing more for it.
  Q_INVOKABLE void close() { _closed = true; }

 signals:
  void changed();

 private:
  void _deletingSet(bool value);

  QString _confirmation;
  bool _deleting = false;
  bool _closed = false;
};
