#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include "deep_link_plugin.h"

// The deep-link plug-in: links of the app's own scheme ("corvane:") handed to the program, kept
// in order until the app takes them. The auth pages read recovery and sign-up links from here.
namespace deep_link {

inline constexpr auto kScheme = "corvane";

class CORVANE_DEEP_LINK_API DeepLinks : public QObject {
  Q_OBJECT

 public:
  static DeepLinks* instance();

  // Queues `link` when it is one of ours; false (and nothing queued) otherwise.
  bool deliver(const QUrl& link);
  // The same for a text, parsed strictly; an over-long text is refused.
  bool deliver(const QString& link);

  // Takes every queued link, oldest first.
  QList<QUrl> take();
  bool hasPending() const { return !_queue.isEmpty(); }

 signals:
  // A link was queued.
  void received();

 private:
  DeepLinks() = default;
  QList<QUrl> _queue;
};

// What the auth pages need from a link: which code page to open and the address to fill in.
//   corvane://recovery?email=<address>   the password-recovery page at its code step
//   corvane://signup?email=<address>     the sign-up code page
struct AuthLink {
  enum Kind { None, Recovery, Signup };
  Kind kind = None;
  QString email;
};

// Kind None for any other link, or one whose address is missing or not an e-mail address.
CORVANE_DEEP_LINK_API AuthLink parseAuthLink(const QUrl& link);

}  // namespace deep_link
