#pragma once
// `_CodeForm`: the 6-digit code entry shared by the sign-up confirmation and password recovery.
// The page that shows the form supplies what "verify" and "send a new code" do.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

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
  // "Send a new code" waits out the service's gap between two e-mails to one address (a code
  // has just been sent when the form appears, and after each resend); the button shows the
  // seconds left.
  Q_PROPERTY(int resendWait READ resendWait NOTIFY resendChanged)
  Q_PROPERTY(bool canResend READ canResend NOTIFY resendChanged)
  Q_PROPERTY(QString resendText READ resendText NOTIFY resendChanged)

 public:
  // The service sends one e-mail to an address at most every 60 seconds.
  static constexpr int kResendGapS = 60;

  explicit CodeFormController(QObject* parent = nullptr);

  CodeActions* actions() const { return _actions; }
  void setActions(CodeActions* actions);
  QString code() const { return _code; }
  void setCode(const QString& text);
  bool busy() const { return _busy; }
  QString continueText() const;
  int resendWait() const { return _resendWait; }
  bool canResend() const { return !_busy && _resendWait == 0; }
  QString resendText() const;
  // One second of the wait has passed (the form's timer; tests call it directly).
  void tick();

  Q_INVOKABLE void verify();
  Q_INVOKABLE void resend();
  QCoro::Task<void> _verify();
  QCoro::Task<void> _resend();

 signals:
  void actionsChanged();
  void codeChanged();
  void busyChanged();
  void resendChanged();

 private:
  void _busySet(bool value);
  void _startWait(int seconds);

  QPointer<CodeActions> _actions;
  QString _code;
  bool _busy = false;
  int _resendWait = 0;
  QTimer _ticker;
};
