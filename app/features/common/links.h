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

  // Opens a link in an external application. A failure is not reported to the user.
  Q_INVOKABLE void open(const QString& url) const;
  Q_INVOKABLE void openSupportMail() const;

 private:
  Links() = default;
};
