#pragma once
// `_CodeForm`: the 6-digit code entry shared by the sign-up confirmation and password recovery.
// The page that shows the form supplies what "verify" and "send a new code" do.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>

// The two actions a code form runs. Implementations must not touch their own state after a
// wait: the page may have been closed meanwhile.
class CodeActions : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
 public:
  using QObject::QObject;
  virtual QCoro::Task<void> onVerify(QString code) = 0;
  virtual QCoro::Task<void> onResend() = 0;
};

class CodeFormController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(CodeActions* actions READ actions WRITE setActions NOTIFY actionsChanged)
  // Only digits, at most six; whatever else is typed or pasted is dropped.
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString continueText READ continueText NOTIFY busyChanged)

 public:
  explicit CodeFormController(QObject* parent = nullptr);

  CodeActions* actions() const { return _actions; }
  void setActions(CodeActions* actions);
  QString code() const { return _code; }
  void setCode(const QString& text);
  bool busy() const { return _busy; }
  QString continueText() const;

  Q_INVOKABLE void verify();
  Q_INVOKABLE void resend();
  QCoro::Task<void> _verify();
  QCoro::Task<void> _resend();

 signals:
  void actionsChanged();
  void codeChanged();
  void busyChanged();

 private:
  void _busySet(bool value);

  QPointer<CodeActions> _actions;
  QString _code;
  bool _busy = false;
};
