#include "features/common/links.h"

#include <QQmlEngine>
#include <QUrlQuery>

#include "build_settings.h"
#include "features/common/toast.h"
#include "url_launcher.h"

namespace links {

QString mailFailed(const QString& address) {
  return QStringLiteral("No email program could be opened. Write to %1.").arg(address);
}

QUrl mailto(const QString& address, const QString& subject) {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(address);
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("subject"), subject);
  url.setQuery(query);
  return url;
}

QUrl supportMailto() {
  return mailto(QString::fromUtf8(build_settings::kSupportEmail),
                QStringLiteral("CORVANE support"));
}

QList<Source> officialSources() {
  auto url = [](const char* text) { return QUrl(QString::fromUtf8(text)); };
  return {
      {QStringLiteral("NICE guidance"), url(build_settings::kSourceNice)},
      {QStringLiteral("British National Formulary (BNF)"), url(build_settings::kSourceBnf)},
      {QStringLiteral("SIGN guidelines"), url(build_settings::kSourceSign)},
      {QStringLiteral("Intercollegiate Surgical Curriculum (ISCP)"),
       url(build_settings::kSourceIscp)},
      {QStringLiteral("Joint Committee on Intercollegiate Examinations (JCIE)"),
       url(build_settings::kSourceJcie)},
  };
}

}  // namespace links

Links* Links::instance() {
  static Links* l = [] {
    // Links need a launcher (C++ callers too): the desktop one unless one was installed already.
    url_launcher::registerUrlLauncher();
    return new Links;
  }();
  return l;
}

Links* Links::create(QQmlEngine*, QJSEngine*) {
  QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
  return instance();
}

QString Links::supportEmail() const { return QString::fromUtf8(build_settings::kSupportEmail); }

QString Links::supportMailtoText() const {
  return QString::fromUtf8(links::supportMailto().toEncoded());
}

QVariantList Links::sources() const {
  QVariantList out;
  for (const auto& s : links::officialSources()) {
    out.append(
        QVariantMap{{QStringLiteral("title"), s.title}, {QStringLiteral("url"), s.url.toString()}});
  }
  return out;
}

bool Links::open(const QString& url) const {
  const bool opened = url_launcher::launch(QUrl(url));
  if (!opened) Toast::show(links::kLinkFailed);
  return opened;
}

bool Links::openSupportMail() const {
  const bool opened = url_launcher::launch(links::supportMailto());
  if (!opened) Toast::show(links::mailFailed(supportEmail()));
  return opened;
}
