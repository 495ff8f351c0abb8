#include "features/sign_in/auth_links.h"

#include "deep_link.h"

AuthLinks::AuthLinks(QObject* parent) : QObject(parent) {
  connect(deep_link::DeepLinks::instance(), &deep_link::DeepLinks::received, this,
          [this] { _take(); });
}

void AuthLinks::componentComplete() {
  _ready = true;
  _take();
}

void AuthLinks::_take() {
  if (!_ready) return;
  // Several links at once open only the newest: one page, not a pile of them.
  deep_link::AuthLink newest;
  for (const QUrl& link : deep_link::DeepLinks::instance()->take()) {
    const deep_link::AuthLink auth = deep_link::parseAuthLink(link);
    if (auth.kind != deep_link::AuthLink::None) newest = auth;
  }
  if (newest.kind == deep_link::AuthLink::Recovery) emit recoveryLink(newest.email);
  if (newest.kind == deep_link::AuthLink::Signup) emit signupLink(newest.email);
}
