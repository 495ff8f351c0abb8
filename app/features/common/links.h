#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

class QQmlEngine;
class QJSEngine;

namespace links {

// "mailto:<address>?subject=<subject>" with the subject percent-encoded.
QUrl mailto(const QString& address, const QString& subject);
// The support link of the help page.
QUrl supportMailto();

// What the user is told when a link cannot be handed to a browser or an email program.
inline const QString kLinkFailed = QStringLiteral(
    "The link could not be opened. Check that a web browser is set up on this computer.");
QString mailFailed(const QString& address);

struct Source {
  QString title;
  QUrl url;
};
// The official sources of the terms page, in the order they are listed.
QList<Source> officialSources();

}  // namespace links

// Links the app opens outside itself (build settings), and the one way to open them.
class Links : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
  Q_PROPERTY(QString supportMailto READ supportMailtoText CONSTANT)
  // [{title, url}] in display order.
  Q_PROPERTY(QVariantList sources READ sources CONSTANT)

 public:
  static Links* instance();
  static Links* create(QQmlEngine*, QJSEngine*);

  QString supportEmail() const;
  QString supportMailtoText() const;
  QVariantList sources() const;

  // Opens a link in an external application; when it cannot be handed on, the user is told so.
  // True when it was handed on.
  Q_INVOKABLE bool open(const QString& url) const;
  Q_INVOKABLE bool openSupportMail() const;

 private:
  Links() = default;
};
