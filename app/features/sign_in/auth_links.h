#pragma once
// Links to the account pages that reached the program (deep links such as a recovery link with
// the user's address): the sign-in page opens the page a link names, with the address filled in.

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

class AuthLinks : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT

 public:
  explicit AuthLinks(QObject* parent = nullptr);

  void classBegin() override {}
  // Links that came before the page existed are opened once its handlers are connected.
  void componentComplete() override;

 signals:
  // The password-recovery page at its code step, for `email`.
  void recoveryLink(const QString& email);
  // The sign-up code page for `email`.
  void signupLink(const QString& email);

 private:
  void _take();
  bool _ready = false;
};
