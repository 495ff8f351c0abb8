// The account pages' input rules, case by case.
#include <QtTest>

#include "features/sign_in/auth_rules.h"

using namespace accounts;

class TstAuthRules : public QObject {
  Q_OBJECT
 private slots:
  void emailOk_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addRow("plain") << "a@b.co" << true;
    QTest::addRow("spaces around are trimmed") << "  ann@example.org \t" << true;
    QTest::addRow("newline around is trimmed") << "\nann@example.org\n" << true;
    QTest::addRow("subdomain") << "ann.lee@mail.example.co.uk" << true;
    QTest::addRow("plus tag") << "ann+revision@example.org" << true;
    QTest::addRow("non-ascii") << QString::fromUtf8("zoë@exämple.de") << true;
    QTest::addRow("no dot after at") << "ann@example" << false;
    QTest::addRow("dot only before at") << "ann.lee@example" << false;
    QTest::addRow("nothing after last dot") << "ann@example." << false;
    QTest::addRow("nothing between at and dot") << "ann@.org" << false;
    QTest::addRow("two dots in a row") << "ann@example..org" << true;
    QTest::addRow("no at") << "ann.example.org" << false;
    QTest::addRow("two at signs") << "ann@lee@example.org" << false;
    QTest::addRow("nothing before at") << "@example.org" << false;
    QTest::addRow("inner space") << "ann lee@example.org" << false;
    QTest::addRow("inner tab after at") << "ann@exam\tple.org" << false;
    QTest::addRow("inner no-break space") << QString::fromUtf8("ann@exam\u00a0ple.org") << false;
    QTest::addRow("empty") << "" << false;
    QTest::addRow("only spaces") << "   " << false;
  }
  void emailOk() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(accounts::emailOk(text), ok);
  }

  void signIn_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("problem");
    const QString msg = texts::kEnterEmailAndPassword;
    QTest::addRow("fine") << " ann@example.org "
                          << "x"
                          << "";
    QTest::addRow("empty password") << "ann@example.org"
                                    << "" << msg;
    QTest::addRow("bad email") << "ann@example"
                               << "secret-password" << msg;
    QTest::addRow("space password is not empty") << "ann@example.org"
                                                 << " "
                                                 << "";
  }
  void signIn() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, problem);
    QCOMPARE(signInProblem(email, password).value_or(QString()), problem);
  }

  void registration_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("problem");
    const QString ten = "abcdefghij";
    QTest::addRow("all fine") << "ann@example.org" << ten << ten << true << "";
    QTest::addRow("trimmed email passes") << "  ann@example.org  " << ten << ten << true << "";
    QTest::addRow("bad email first") << "ann@example"
                                     << "short"
                                     << "other" << false << texts::kEnterValidEmail;
    QTest::addRow("nine characters even when matching")
        << "ann@example.org"
        << "abcdefghi"
        << "abcdefghi" << true << texts::kPasswordTooShort;
    QTest::addRow("ten spaces pass the length rule") << "ann@example.org"
                                                     << "          "
                                                     << "          " << true << "";
    QTest::addRow("length counts UTF-16 units: five emoji are ten units")
        << "ann@example.org" << QString::fromUtf8("😀😀😀😀😀") << QString::fromUtf8("😀😀😀😀😀") << true
        << "";
    QTest::addRow("four emoji and one letter are nine units")
        << "ann@example.org" << QString::fromUtf8("😀😀😀😀a") << QString::fromUtf8("😀😀😀😀a") << true
        << texts::kPasswordTooShort;
    QTest::addRow("password not trimmed before counting") << "ann@example.org"
                                                          << " abcdefgh "
                                                          << " abcdefgh " << true << "";
    QTest::addRow("mismatch") << "ann@example.org" << ten << "abcdefghiJ" << true
                              << texts::kPasswordsDiffer;
    QTest::addRow("mismatch by trailing space")
        << "ann@example.org" << ten << ten + " " << true << texts::kPasswordsDiffer;
    QTest::addRow("box unticked") << "ann@example.org" << ten << ten << false
                                  << texts::kAcceptTerms;
  }
  void registration() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(bool, accepted);
    QFETCH(QString, problem);
    QCOMPARE(registrationProblem(email, password, confirmation, accepted).value_or(QString()),
             problem);
  }

  void newPassword_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("problem");
    QTest::addRow("fine") << "abcdefghij"
                          << "abcdefghij"
                          << "";
    QTest::addRow("short wins over mismatch") << "abc"
                                              << "xyz" << texts::kPasswordTooShort;
    QTest::addRow("mismatch") << "abcdefghij"
                              << "abcdefghik" << texts::kPasswordsDiffer;
  }
  void newPassword() {
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, problem);
    QCOMPARE(newPasswordProblem(password, confirmation).value_or(QString()), problem);
  }

  void code_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("ok");
    QTest::addRow("six digits") << "123456" << true;
    QTest::addRow("five digits") << "12345" << false;
    QTest::addRow("empty") << "" << false;
    QTest::addRow("six digits with spaces around") << " 123456 " << true;
  }
  void code() {
    QFETCH(QString, code);
    QFETCH(bool, ok);
    QCOMPARE(!codeProblem(code).has_value(), ok);
    if (!ok) QCOMPARE(*codeProblem(code), QString(texts::kEnterCode));
  }

  void codeInput_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addRow("digits") << "123"
                            << "123";
    QTest::addRow("letters dropped") << "1a2b3c"
                                     << "123";
    QTest::addRow("cut to six") << "12345678"
                                << "123456";
    QTest::addRow("pasted with spaces") << "123 456"
                                        << "123456";
    QTest::addRow("only letters") << "abc"
                                  << "";
    QTest::addRow("non-ascii digits dropped") << QString::fromUtf8("١٢٣456") << "456";
  }
  void codeInput() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(accounts::codeInput(typed), kept);
  }

  void recoveryEmail() {
    QCOMPARE(recoveryEmailProblem("ann@example").value_or(QString()),
             QString(texts::kEnterSignUpEmail));
    QVERIFY(!recoveryEmailProblem(" ann@example.org ").has_value());
  }
};

QTEST_GUILESS_MAIN(TstAuthRules)
#include "tst_auth_rules.moc"
