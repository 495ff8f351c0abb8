#include "features/sign_in/auth_rules.h"

#include <QRegularExpression>

namespace accounts {

namespace {
const QRegularExpression& emailPattern() {
  // Unicode-aware \s, so that a no-break space inside the address is rejected too.
  static const QRegularExpression re(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"),
                                     QRegularExpression::UseUnicodePropertiesOption);
  return re;
}
}  // namespace

bool emailOk(const QString& text) { return emailPattern().match(text.trimmed()).hasMatch(); }

std::optional<QString> signInProblem(const QString& email, const QString& password) {
  if (!emailOk(email) || password.isEmpty())
    return QString::fromUtf8(texts::kEnterEmailAndPassword);
  return std::nullopt;
}

std::optional<QString> registrationProblem(const QString& email, const QString& password,
                                           const QString& confirmation, bool accepted) {
  if (!emailOk(email)) return QString::fromUtf8(texts::kEnterValidEmail);
  if (password.size() < kMinPasswordLength) return QString::fromUtf8(texts::kPasswordTooShort);
  if (confirmation != password) return QString::fromUtf8(texts::kPasswordsDiffer);
  if (!accepted) return QString::fromUtf8(texts::kAcceptTerms);
  return std::nullopt;
}

std::optional<QString> newPasswordProblem(const QString& password, const QString& confirmation) {
  if (password.size() < kMinPasswordLength) return QString::fromUtf8(texts::kPasswordTooShort);
  if (confirmation != password) return QString::fromUtf8(texts::kPasswordsDiffer);
  return std::nullopt;
}

std::optional<QString> codeProblem(const QString& code) {
  if (code.trimmed().size() != kCodeLength) return QString::fromUtf8(texts::kEnterCode);
  return std::nullopt;
}

std::optional<QString> recoveryEmailProblem(const QString& email) {
  if (!emailOk(email)) return QString::fromUtf8(texts::kEnterSignUpEmail);
  return std::nullopt;
}

QString codeInput(const QString& text) {
  QString digits;
  for (QChar c : text) {
    if (c >= u'0' && c <= u'9') {
      digits.append(c);
      if (digits.size() == kCodeLength) break;
    }
  }
  return digits;
}

}  // namespace accounts
