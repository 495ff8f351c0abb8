#pragma once
// Input rules of the account pages. Every rule runs before any request and yields the one
// message the page shows, or nothing when the input is fine.

#include <QString>
#include <optional>

namespace accounts {

namespace texts {
inline constexpr auto kEnterEmailAndPassword = "Enter your email and password.";
inline constexpr auto kEnterValidEmail = "Enter a valid email address.";
inline constexpr auto kPasswordTooShort = "Use a password of at least 10 characters.";
inline constexpr auto kPasswordsDiffer = "The two passwords do not match.";
inline constexpr auto kAcceptTerms = "Please accept the terms of use.";
inline constexpr auto kEnterCode = "Enter the 6-digit code from the email.";
inline constexpr auto kEnterSignUpEmail = "Enter the email you signed up with.";
inline constexpr auto kConnection =
    "Could not reach the server. Check your connection and try again.";
inline constexpr auto kSentAgain = "Sent again. Check your inbox and spam folder.";
inline constexpr auto kPasswordChanged = "Password changed.";
inline constexpr auto kPleaseWait = "Please wait…";
}  // namespace texts

// Minimum password length, counted in UTF-16 code units of the text as typed.
inline constexpr int kMinPasswordLength = 10;
inline constexpr int kCodeLength = 6;

// `_emailOk`: one at sign, no white space, a dot after the at sign with text on both sides of
// the last dot. Always applied to the trimmed text.
bool emailOk(const QString& text);

std::optional<QString> signInProblem(const QString& email, const QString& password);

// `_problem` of the registration page; the first rule that fails wins.
std::optional<QString> registrationProblem(const QString& email, const QString& password,
                                           const QString& confirmation, bool accepted);

std::optional<QString> newPasswordProblem(const QString& password, const QString& confirmation);

std::optional<QString> codeProblem(const QString& code);

std::optional<QString> recoveryEmailProblem(const QString& email);

// What the code field keeps of typed or pasted text: its digits, at most six.
QString codeInput(const QString& text);

}  // namespace accounts
