/*
 * Accepts links of the app's scheme into one process-wide DeepLinks queue and turns recovery and
 * sign-up links into an AuthLink. Registration scans the registrar's arguments for texts that
 * begin with the scheme and a colon, and passes each to the text overload of deliver. That
 * overload checks the length, parses strictly and hands on to the URL overload, which checks the
 * scheme, appends, logs only the host and emits received. The app empties the queue with take.
 * parseAuthLink does not touch the queue and returns a default AuthLink (kind None, empty email)
 * on any failure.
 */
#include "deep_link.h"

#include <QLoggingCategory>
#include <QUrlQuery>
#include <utility>

Q_LOGGING_CATEGORY(lcDeepLink, "corvane.deep_link")

namespace deep_link {

namespace {

// Longer texts are not links that the service sends.
constexpr qsizetype kMaxLinkLength = 2048;
// The longest address accepted, in characters after decoding and trimming.
constexpr qsizetype kMaxEmailLength = 254;

bool plausibleEmail(const QString& email) {
  if (email.isEmpty() || email.size() > kMaxEmailLength) return false;
  for (const QChar c : email)
    if (c.isSpace() || c.category() == QChar::Other_Control) return false;
  const qsizetype at = email.indexOf(u'@');
  // A negative index means there is no at sign, and 0 means nothing comes before it. A different
  // last index means there are two or more.
  if (at <= 0 || at != email.lastIndexOf(u'@')) return false;
  const qsizetype dot = email.indexOf(u'.', at + 2);
  return dot > at + 1 && dot < email.size() - 1;
}

}  // namespace

// Created on first call and never deleted, so every caller shares one queue for the whole process.
DeepLinks* DeepLinks::instance() {
  static DeepLinks* links = new DeepLinks;
  return links;
}

bool DeepLinks::deliver(const QUrl& link) {
  // The scheme is compared without regard to case, so "CORVANE:" links are queued too.
  if (!link.isValid() || link.scheme().compare(QLatin1String(kScheme), Qt::CaseInsensitive) != 0)
    return false;
  _queue.append(link);
  // Only the kind of link is logged: its query may carry the user's address.
  qCDebug(lcDeepLink) << "link received:" << link.host();
  // Emitted after the append, so a slot connected to received can take the new link at once.
  emit received();
  return true;
}

bool DeepLinks::deliver(const QString& link) {
  // The length is checked on the raw text, before any parsing.
  if (link.size() > kMaxLinkLength) return false;
  return deliver(QUrl(link, QUrl::StrictMode));
}

// Returns the whole queue and leaves it empty.
QList<QUrl> DeepLinks::take() { return std::exchange(_queue, {}); }

AuthLink parseAuthLink(const QUrl& link) {
  if (!link.isValid() || link.scheme().compare(QLatin1String(kScheme), Qt::CaseInsensitive) != 0)
    return {};
  // corvane://recovery?… names the page as the host; corvane:recovery?… as the path.
  QString page = link.host().isEmpty() ? link.path() : link.host() + link.path();
  while (page.endsWith(u'/')) page.chop(1);
  AuthLink out;
  if (page.compare(u"recovery", Qt::CaseInsensitive) == 0)
    out.kind = AuthLink::Recovery;
  else if (page.compare(u"signup", Qt::CaseInsensitive) == 0)
    out.kind = AuthLink::Signup;
  else
    return {};
  const QString email =
      QUrlQuery(link).queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded).trimmed();
  if (!plausibleEmail(email)) return {};
  out.email = email;
  return out;
}

}  // namespace deep_link

void corvane_deep_link_register(CorvanePluginRegistrarRef registrar) {
  if (!registrar) return;
  int count = 0;
  const char* const* args = corvane_registrar_arguments(registrar, &count);
  for (int i = 0; i < count; ++i) {
    const QString arg = QString::fromUtf8(args[i]);
    // Arguments that are not links of our scheme are skipped. Whether deliver accepted a link is
    // not checked.
    if (arg.startsWith(QLatin1String(deep_link::kScheme) + u':', Qt::CaseInsensitive))
      deep_link::DeepLinks::instance()->deliver(arg);
  }
}
