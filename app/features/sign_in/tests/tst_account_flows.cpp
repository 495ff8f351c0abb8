// The account pages end to end: the real window (gate, page stack, message bar) over the real
// local backend on a loopback port, driven through the pages' fields and buttons.
#include <backend_client/backend_client.h>
#include <deep_link.h>
#include <qcoro/qcorotask.h>
#include <test_server.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QtTest>
#include <memory>

#include "core/theme.h"
#include "data/app_state.h"
#include "data/backend_port.h"
#include "features/common/toast.h"
#include "features/sign_in/auth_rules.h"
#include "features/sign_in/code_form_controller.h"
#include "shell/router.h"
#include "window_helpers.h"

using corvane::backend::testing::TestServer;
using nlohmann::json;

namespace {

constexpr int kWait = 15000;

// Every message the bar showed, in order.
class ToastLog : public QObject {
 public:
  ToastLog() {
    connect(Toast::instance(), &Toast::changed, this, [this] {
      const QString m = Toast::instance()->message();
      if (Toast::instance()->showing() && !m.isEmpty() && m != last) seen << m;
      last = Toast::instance()->showing() ? m : QString();
    });
  }
  QStringList seen;
  QString last;
};

}  // namespace

class TstAccountFlows : public QObject {
  Q_OBJECT

  std::unique_ptr<TestServer> srv;
  QNetworkAccessManager* nam = nullptr;
  backend::Client* client = nullptr;
  ClientPort* port = nullptr;
  QQmlApplicationEngine* engine = nullptr;
  QQuickWindow* window = nullptr;
  ToastLog* toasts = nullptr;

  // --- Looking at the window -------------------------------------------------------------

  static QQuickItem* findIn(QQuickItem* root, const QString& name) {
    return testing_support::findIn(root, name);
  }
  QQuickItem* find(const QString& name) const { return findIn(window->contentItem(), name); }
  QQuickItem* findOn(const QString& page, const QString& name) const {
    return findIn(find(page), name);
  }
  QQuickItem* stack() const { return testing_support::stackOf(window); }
  bool settled() const {
    QQuickItem* s = stack();
    return s && !s->property("busy").toBool();
  }
  // Waits for the page to be the one on screen (no transition running).
  [[nodiscard]] bool pageShown(const QString& name) {
    return QTest::qWaitFor([&] { return find(name) && settled(); }, kWait);
  }
  QObject* controllerOf(const QString& page) {
    return find(page)->property("controller").value<QObject*>();
  }

  // The page's exam-date dialog (a popup: it is not an item of the page).
  QObject* examDialog(const QString& page) const {
    QQuickItem* p = find(page);
    return p ? p->findChild<QObject*>(QStringLiteral("examDateDialog")) : nullptr;
  }
  bool dialogOpen(const QString& page) const {
    QObject* d = examDialog(page);
    return d && d->property("opened").toBool();
  }
  bool dialogClosed(const QString& page) const {
    QObject* d = examDialog(page);
    return d && !d->property("visible").toBool();
  }

  // --- Acting on it ------------------------------------------------------------------------

  void click(QQuickItem* item) {
    QVERIFY(item);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), kWait);
    QVERIFY2(item->isEnabled(), qPrintable(item->objectName() + " is disabled"));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  }
  static void setText(QQuickItem* field, const QString& text) {
    QVERIFY(field);
    field->setProperty("text", text);
  }
  void typeInto(QQuickItem* field, const QString& keys) {
    QVERIFY(field);
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    for (const QChar c : keys) QTest::keyClick(window, c.toLatin1());
  }

  // With ACCOUNT_SHOTS=<folder>, saves the window as <folder>/<name>.png (for looking at the
  // pages under a real display).
  void shot(const QString& name) {
    const QString dir = qEnvironmentVariable("ACCOUNT_SHOTS");
    if (dir.isEmpty()) return;
    QTest::qWait(700);  // let transitions and the field animations finish
    window->grabWindow().save(dir + "/" + name + ".png");
  }

  static QQuickItem* findText(QQuickItem* root, const QString& text) {
    return testing_support::findButton(root, text);
  }

  QString token() const {
    return client->currentSession() ? client->currentSession()->accessToken : QString();
  }

  void signOutNow() {
    if (client->currentSession()) QCoro::waitFor(AppState::instance()->signOut());
    Router::instance()->popToRoot();
    QVERIFY2(pageShown("signInScreen"), "signInScreen not shown");
    QCOMPARE(Router::instance()->depth(), 0);
    toasts->seen.clear();
  }

  // The server is out of reach while a dead proxy stands in front of it.
  void cutNetwork(bool cut) {
    if (!cut) {
      nam->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
      return;
    }
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 dead = probe.serverPort();
    probe.close();
    nam->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", dead));
  }
  // Requests hang (a proxy that accepts and never answers) until the network is cut or restored.
  QTcpServer* stallNetwork() {
    auto* silent = new QTcpServer(this);
    silent->listen(QHostAddress::LocalHost);
    nam->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", silent->serverPort()));
    return silent;
  }

 private slots:
  void initTestCase() {
    srv = std::make_unique<TestServer>();
    nam = new QNetworkAccessManager(this);
    client = new backend::Client(QUrl(QString::fromStdString(srv->baseUrl())),
                                 QString::fromStdString(srv->publishableKey()),
                                 std::make_unique<backend::MemorySessionStore>(), nam, this);
    QCoro::waitFor(client->initialize());
    port = new ClientPort(*client, this);
    AppState::initialize(*port);
    theme::loadFonts();
    Toast::instance()->setDuration(60);
    Toast::instance()->setGap(5);
    toasts = new ToastLog;

    engine = new QQmlApplicationEngine(this);
    window = testing_support::loadMainWindow(*engine);
    QVERIFY(window);
    window->show();
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY2(pageShown("signInScreen"), "signInScreen not shown");
  }

  void cleanupTestCase() {
    delete engine;
    engine = nullptr;
    delete toasts;
  }

  void init() { signOutNow(); }

  // Registration → code from the outbox → onboarding left alone → home.
  void registerThenOnboard() {
    const QString email = "reg.one@example.com";
    shot("01-sign-in");
    click(findOn("signInScreen", "createButton"));
    QVERIFY2(pageShown("registerScreen"), "registerScreen not shown");
    shot("02-register");
    setText(findOn("registerScreen", "emailField"), "  " + email + " ");
    setText(findOn("registerScreen", "passwordField"), "correct horse");
    setText(findOn("registerScreen", "confirmField"), "correct horse");
    click(findOn("registerScreen", "createButton"));
    QTRY_COMPARE(toasts->seen.join(" | "), QString(accounts::texts::kAcceptTerms));
    QCOMPARE(srv->mailCount(email.toStdString()), 0);  // validation stops before any request
    click(findOn("registerScreen", "acceptBox"));
    shot("03-register-filled");
    click(findOn("registerScreen", "createButton"));

    // The code page takes the register page's place.
    QVERIFY2(pageShown("verifyEmailScreen"), "verifyEmailScreen not shown");
    QVERIFY(!find("registerScreen"));
    QCOMPARE(Router::instance()->depth(), 1);
    QVERIFY(find("verifyEmailScreen")->property("subtitle").toString().contains(email));
    const QString code = QString::fromStdString(srv->latestCode(email.toStdString()));
    QCOMPARE(code.size(), 6);

    // Letters never reach the field, and it holds six digits at most.
    QQuickItem* field = findOn("verifyEmailScreen", "codeField");
    typeInto(field, "a1b" + code.mid(1) + "97");
    QCOMPARE(field->property("text").toString(), "1" + code.mid(1));
    setText(field, QString());
    typeInto(field, code + "12");
    QCOMPARE(field->property("text").toString(), code);
    shot("04-verify-email");
    click(findOn("verifyEmailScreen", "continueButton"));

    // The gate moves on by itself: splash, then onboarding for a new profile.
    QVERIFY2(pageShown("onboardingScreen"), "onboardingScreen not shown");
    QCOMPARE(Router::instance()->depth(), 0);
    QObject* onboarding = controllerOf("onboardingScreen");
    shot("05-onboarding-0");
    click(findOn("onboardingScreen", "mainButton"));
    QTRY_COMPARE(onboarding->property("page").toInt(), 1);
    shot("06-onboarding-1");
    click(findOn("onboardingScreen", "mainButton"));
    QTRY_COMPARE(onboarding->property("page").toInt(), 2);
    shot("07-onboarding-2");
    QTRY_VERIFY(settled());
    click(findOn("onboardingScreen", "skipButton"));
    QCOMPARE(onboarding->property("page").toInt(), 3);
    QCOMPARE(findOn("onboardingScreen", "mainButton")->property("text").toString(), "Start");
    shot("08-onboarding-goals");
    click(findOn("onboardingScreen", "mainButton"));

    QTRY_VERIFY_WITH_TIMEOUT(AppState::instance()->profile().onboarded, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!find("onboardingScreen") && find("gateScreen"), kWait);

    // Nothing chosen: no name, no stage, 30 a day, no exam date.
    const auto profile =
        srv->call("GET", "/rest/v1/profiles?select=display_name,training_grade,onboarded_at",
                  std::nullopt, token().toStdString());
    QCOMPARE(profile.status, 200);
    QCOMPARE(profile.json.size(), size_t(1));
    QVERIFY(profile.json[0]["display_name"].is_null());
    QVERIFY(profile.json[0]["training_grade"].is_null());
    QVERIFY(profile.json[0]["onboarded_at"].is_string());
    const auto goals = srv->call("GET", "/rest/v1/user_goals?select=daily_questions,exam_date",
                                 std::nullopt, token().toStdString());
    QCOMPARE(goals.status, 200);
    QCOMPARE(goals.json.size(), size_t(1));
    QCOMPARE(goals.json[0]["daily_questions"].get<int>(), 30);
    QVERIFY(goals.json[0]["exam_date"].is_null());
    QVERIFY(toasts->seen.size() == 1);  // only the terms message from before
  }

  // An unconfirmed account: a new code and the code page, with no message; then a wrong code,
  // a short code and "Send a new code".
  void unconfirmedSignIn() {
    const QString email = "late.confirm@example.com";
    const auto up = srv->call("POST", "/auth/v1/signup",
                              json{{"email", email.toStdString()}, {"password", "correct horse"}});
    QCOMPARE(up.status, 200);
    QCOMPARE(srv->mailCount(email.toStdString()), 1);
    srv->clock().advanceS(61);  // past the one-mail-a-minute limit

    setText(findOn("signInScreen", "emailField"), email);
    setText(findOn("signInScreen", "passwordField"), "correct horse");
    click(findOn("signInScreen", "signInButton"));
    QVERIFY2(pageShown("verifyEmailScreen"), "verifyEmailScreen not shown");
    QCOMPARE(Router::instance()->depth(), 1);
    QCOMPARE(srv->mailCount(email.toStdString()), 2);
    QVERIFY2(toasts->seen.isEmpty(), qPrintable(toasts->seen.join(" | ")));
    const QString code = QString::fromStdString(srv->latestCode(email.toStdString()));

    // Five digits: the message, and no request.
    QQuickItem* field = findOn("verifyEmailScreen", "codeField");
    typeInto(field, code.left(5));
    click(findOn("verifyEmailScreen", "continueButton"));
    QTRY_COMPARE(toasts->seen.join(" | "), QString(accounts::texts::kEnterCode));
    QCOMPARE(field->property("text").toString(), code.left(5));

    // A wrong code: the service's own message, the field cleared, both buttons back.
    toasts->seen.clear();
    setText(field, QString());
    const QString wrong = code == "000000" ? "111111" : "000000";
    typeInto(field, wrong);
    click(findOn("verifyEmailScreen", "continueButton"));
    QTRY_COMPARE_WITH_TIMEOUT(toasts->seen.size(), 1, kWait);
    QVERIFY(toasts->seen[0] != QString(accounts::texts::kConnection));
    QVERIFY(!toasts->seen[0].isEmpty());
    QTRY_COMPARE(field->property("text").toString(), QString());
    QTRY_VERIFY(findOn("verifyEmailScreen", "continueButton")->isEnabled());
    QVERIFY(!client->currentSession());

    // "Send a new code" waits out the service's minute between two e-mails, on the button.
    QQuickItem* resend = findOn("verifyEmailScreen", "resendButton");
    auto* form = resend->parentItem()->property("controller").value<CodeFormController*>();
    QVERIFY(form);
    QVERIFY(!resend->isEnabled());
    QCOMPARE(resend->property("text").toString(), QStringLiteral("Send a new code (60 s)"));
    form->tick();
    QCOMPARE(resend->property("text").toString(), QStringLiteral("Send a new code (59 s)"));
    for (int i = 0; i < 59; ++i) form->tick();
    QCOMPARE(resend->property("text").toString(), QStringLiteral("Send a new code"));
    QVERIFY(resend->isEnabled());

    // A new code on request.
    toasts->seen.clear();
    srv->clock().advanceS(61);
    click(resend);
    QTRY_COMPARE_WITH_TIMEOUT(toasts->seen.join(" | "), QString(accounts::texts::kSentAgain),
                              kWait);
    QCOMPARE(srv->mailCount(email.toStdString()), 3);
    QVERIFY(!resend->isEnabled());  // and the wait starts again
    QCOMPARE(form->resendWait(), CodeFormController::kResendGapS);

    // The newest code confirms the account and signs in.
    const QString fresh = QString::fromStdString(srv->latestCode(email.toStdString()));
    typeInto(field, fresh);
    click(findOn("verifyEmailScreen", "continueButton"));
    QVERIFY2(pageShown("onboardingScreen"), "onboardingScreen not shown");
    QCOMPARE(Router::instance()->depth(), 0);
  }

  void signInValidation_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addRow("no dot after the at sign") << "ann@example"
                                              << "whatever-password";
    QTest::addRow("empty password") << "ann@example.org"
                                    << "";
  }
  void signInValidation() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    setText(findOn("signInScreen", "emailField"), email);
    setText(findOn("signInScreen", "passwordField"), password);
    click(findOn("signInScreen", "signInButton"));
    QTRY_COMPARE(toasts->seen.join(" | "), QString(accounts::texts::kEnterEmailAndPassword));
    QVERIFY(!controllerOf("signInScreen")->property("busy").toBool());
    QCOMPARE(Router::instance()->depth(), 0);
  }

  // A wrong password: the service's message on the sign-in page, which stays as it was.
  void wrongPassword() {
    srv->signUpAndConfirm("wrong.pw@example.com", "correct horse");
    setText(findOn("signInScreen", "emailField"), "wrong.pw@example.com");
    setText(findOn("signInScreen", "passwordField"), "not the password");
    click(findOn("signInScreen", "signInButton"));
    QTRY_COMPARE_WITH_TIMEOUT(toasts->seen.size(), 1, kWait);
    QVERIFY(toasts->seen[0] != QString(accounts::texts::kConnection));
    QTRY_VERIFY(!controllerOf("signInScreen")->property("busy").toBool());
    QCOMPARE(findOn("signInScreen", "signInButton")->property("text").toString(), "Sign in");
    QVERIFY(!client->currentSession());
  }

  // While a sign-in runs the button waits; Enter still starts another attempt.
  void signInBusy() {
    QTcpServer* silent = stallNetwork();
    setText(findOn("signInScreen", "emailField"), "patient@example.com");
    setText(findOn("signInScreen", "passwordField"), "correct horse");
    click(findOn("signInScreen", "signInButton"));
    QQuickItem* button = findOn("signInScreen", "signInButton");
    QTRY_COMPARE(button->property("text").toString(), QString::fromUtf8("Please wait…"));
    QVERIFY(!button->isEnabled());
    QCOMPARE(findOn("signInScreen", "versionLine")->property("text").toString(),
             "CORVANE 1.0.1 (7)");
    shot("09-sign-in-busy");
    cutNetwork(true);  // the hanging request is not retried through the live server
    delete silent;     // the hanging request fails: the fixed connection message
    QTRY_COMPARE_WITH_TIMEOUT(toasts->seen.join(" | "), QString(accounts::texts::kConnection),
                              kWait);
    QTRY_VERIFY(button->isEnabled());
    QCOMPARE(button->property("text").toString(), "Sign in");
    cutNetwork(false);
  }

  // With the server out of reach, the fixed connection message.
  void signInOffline() {
    cutNetwork(true);
    setText(findOn("signInScreen", "emailField"), "anyone@example.com");
    setText(findOn("signInScreen", "passwordField"), "correct horse");
    click(findOn("signInScreen", "signInButton"));
    QTRY_COMPARE_WITH_TIMEOUT(toasts->seen.join(" | "), QString(accounts::texts::kConnection),
                              kWait);
    cutNetwork(false);
    QTRY_VERIFY(!controllerOf("signInScreen")->property("busy").toBool());
  }

  // Forgot password → code → new password → the signed-in flow.
  void recovery() {
    const std::string email = "forgetful@example.com";
    srv->signUpAndConfirm(email, "old password 1");
    srv->clock().advanceS(61);
    setText(findOn("signInScreen", "emailField"), "  forgetful@example.com ");
    click(findOn("signInScreen", "forgotButton"));
    QVERIFY2(pageShown("passwordRecoveryScreen"), "passwordRecoveryScreen not shown");
    shot("10-recovery-email-step");
    QCOMPARE(findOn("passwordRecoveryScreen", "emailField")->property("text").toString(),
             "forgetful@example.com");
    QObject* page = controllerOf("passwordRecoveryScreen");
    const int before = srv->mailCount(email);
    click(findOn("passwordRecoveryScreen", "sendButton"));
    QTRY_VERIFY_WITH_TIMEOUT(page->property("sent").toBool(), kWait);
    shot("11-recovery-code-step");
    QCOMPARE(page->property("subtitle").toString(),
             "If forgetful@example.com has an account, a 6-digit code is on its way. Enter it to "
             "choose a new password.");
    QCOMPARE(srv->mailCount(email), before + 1);
    QTRY_VERIFY(findOn("passwordRecoveryScreen", "codeField"));
    QVERIFY(!findOn("passwordRecoveryScreen", "sendButton"));

    const QString code = QString::fromStdString(srv->latestCode(email));
    typeInto(findOn("passwordRecoveryScreen", "codeField"), code);
    click(findOn("passwordRecoveryScreen", "continueButton"));

    // A session exists, yet the new-password page shows.
    QVERIFY2(pageShown("newPasswordScreen"), "newPasswordScreen not shown");
    shot("12-new-password");
    QVERIFY(AppState::instance()->recovering());
    QVERIFY(client->currentSession());
    QCOMPARE(Router::instance()->depth(), 0);

    setText(findOn("newPasswordScreen", "passwordField"), "new password");
    setText(findOn("newPasswordScreen", "confirmField"), "new passwore");
    click(findOn("newPasswordScreen", "saveButton"));
    QTRY_COMPARE(toasts->seen.join(" | "), QString(accounts::texts::kPasswordsDiffer));
    toasts->seen.clear();
    setText(findOn("newPasswordScreen", "confirmField"), "new password");
    click(findOn("newPasswordScreen", "saveButton"));
    QTRY_COMPARE_WITH_TIMEOUT(toasts->seen.join(" | "), QString(accounts::texts::kPasswordChanged),
                              kWait);
    QVERIFY(!AppState::instance()->recovering());
    QVERIFY2(pageShown("onboardingScreen"), "onboardingScreen not shown");

    // The new password signs in; the old one no longer does.
    signOutNow();
    srv->clock().advanceS(61);
    const auto old = srv->call("POST", "/auth/v1/token?grant_type=password",
                               json{{"email", email}, {"password", "old password 1"}});
    QCOMPARE(old.status, 400);
    setText(findOn("signInScreen", "emailField"), QString::fromStdString(email));
    setText(findOn("signInScreen", "passwordField"), "new password");
    click(findOn("signInScreen", "signInButton"));
    QVERIFY2(pageShown("onboardingScreen"), "onboardingScreen not shown");
  }

  // A recovery link (the program started with corvane://recovery?email=...) opens the recovery
  // page at its code step with the address filled in, and the e-mailed code works as usual. A
  // sign-up link opens the sign-up code page; a link without a valid address opens nothing.
  void authLinks() {
    const std::string email = "linked@example.com";
    srv->signUpAndConfirm(email, "old password 1");
    srv->clock().advanceS(61);
    QCOMPARE(srv->call("POST", "/auth/v1/recover", json{{"email", email}}).status, 200);
    auto* links = deep_link::DeepLinks::instance();
    QVERIFY(links->deliver(QStringLiteral("corvane://recovery?email=linked%40example.com")));
    QVERIFY2(pageShown("passwordRecoveryScreen"), "passwordRecoveryScreen not shown");
    QObject* page = controllerOf("passwordRecoveryScreen");
    QVERIFY(page->property("sent").toBool());
    QCOMPARE(page->property("email").toString(), "linked@example.com");
    QTRY_VERIFY(findOn("passwordRecoveryScreen", "codeField"));
    QVERIFY(!findOn("passwordRecoveryScreen", "sendButton"));
    shot("13-recovery-link");
    typeInto(findOn("passwordRecoveryScreen", "codeField"),
             QString::fromStdString(srv->latestCode(email)));
    click(findOn("passwordRecoveryScreen", "continueButton"));
    QVERIFY2(pageShown("newPasswordScreen"), "newPasswordScreen not shown");
    QVERIFY(AppState::instance()->recovering());
    AppState::instance()->endRecovery();
    signOutNow();

    QVERIFY(links->deliver(QStringLiteral("corvane://signup?email=fresh%40example.org")));
    QVERIFY2(pageShown("verifyEmailScreen"), "verifyEmailScreen not shown");
    QCOMPARE(find("verifyEmailScreen")->property("email").toString(), "fresh@example.org");
    Router::instance()->popToRoot();
    QVERIFY2(pageShown("signInScreen"), "signInScreen not shown");

    QVERIFY(links->deliver(QStringLiteral("corvane://recovery?email=nobody")));
    QTest::qWait(300);
    QCOMPARE(Router::instance()->depth(), 0);
    QVERIFY(!links->hasPending());
  }

  // A link that comes while a user is signed in (given at start with a remembered sign-in, or
  // later) is dropped: it does not open a recovery page at the next sign-out.
  void aLinkWhileSignedInIsDropped() {
    const std::string email = "inside@example.com";
    srv->signUpAndConfirm(email, "correct horse");
    QCoro::waitFor(client->signInWithPassword(QString::fromStdString(email), "correct horse"));
    QVERIFY2(pageShown("onboardingScreen"), "onboardingScreen not shown");
    auto* links = deep_link::DeepLinks::instance();
    QVERIFY(links->deliver(QStringLiteral("corvane://recovery?email=inside%40example.com")));
    QTRY_VERIFY(!links->hasPending());
    signOutNow();
    QVERIFY2(pageShown("signInScreen"), "signInScreen not shown");
    QTest::qWait(300);
    QCOMPARE(Router::instance()->depth(), 0);
  }

  // Onboarding with every value set (drop-down, slider, picker), then the profile page edits
  // them: the name, the stage and a cleared exam date reach the service.
  void onboardingAndProfile() {
    const std::string email = "keen@example.com";
    srv->signUpAndConfirm(email, "correct horse");
    QCoro::waitFor(client->signInWithPassword(QString::fromStdString(email), "correct horse"));
    QVERIFY2(pageShown("onboardingScreen"), "onboardingScreen not shown");
    QObject* onboarding = controllerOf("onboardingScreen");
    click(findOn("onboardingScreen", "skipButton"));
    QCOMPARE(onboarding->property("page").toInt(), 3);
    QTRY_VERIFY(findOn("onboardingScreen", "nameField"));
    setText(findOn("onboardingScreen", "nameField"), "  Ann Lee  ");

    click(findOn("onboardingScreen", "gradeField"));
    QTRY_VERIFY(findText(window->contentItem(), "Consultant"));
    shot("13-onboarding-dropdown");
    click(findText(window->contentItem(), "Consultant"));
    QTRY_COMPARE(onboarding->property("gradeIndex").toInt(), 4);
    QObject* gradePopup =
        findOn("onboardingScreen", "gradeField")->property("popup").value<QObject*>();
    QTRY_VERIFY(!gradePopup->property("visible").toBool());

    // The first step right from 30 is 40.
    QQuickItem* slider = findOn("onboardingScreen", "dailySlider");
    slider->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Right);
    QCOMPARE(onboarding->property("daily").toInt(), 40);
    QCOMPARE(findOn("onboardingScreen", "dailyLine")->property("text").toString(),
             "Daily goal: 40 questions");

    // Dismissing the picker changes nothing; OK takes the chosen day.
    click(findOn("onboardingScreen", "examRow"));
    QTRY_VERIFY(dialogOpen("onboardingScreen"));
    QObject* picker = examDialog("onboardingScreen")->property("picker").value<QObject*>();
    const QDate in90 = QDate::currentDate().addDays(90);
    QCOMPARE(picker->property("selectedDay").toInt(), in90.day());
    QCOMPARE(picker->property("year").toInt(), in90.year());
    shot("14-onboarding-picker");
    click(find("pickerCancel"));
    QTRY_VERIFY(dialogClosed("onboardingScreen"));
    QCOMPARE(onboarding->property("examRowText").toString(), "Exam date (optional)");
    click(findOn("onboardingScreen", "examRow"));
    QTRY_VERIFY(dialogOpen("onboardingScreen"));
    const QDate exam = in90.addDays(3);
    QVERIFY(QMetaObject::invokeMethod(picker, "select", Q_ARG(int, exam.year()),
                                      Q_ARG(int, exam.month() - 1), Q_ARG(int, exam.day())));
    click(find("pickerOk"));
    QTRY_VERIFY(dialogClosed("onboardingScreen"));
    QVERIFY(onboarding->property("examRowText").toString().startsWith("Exam on "));
    shot("15-onboarding-goals-set");

    click(findOn("onboardingScreen", "mainButton"));
    // The gate leaves onboarding once the closing refresh has landed.
    QTRY_VERIFY_WITH_TIMEOUT(AppState::instance()->profile().onboarded && !find("onboardingScreen"),
                             kWait);
    const auto profile = srv->call("GET", "/rest/v1/profiles?select=display_name,training_grade",
                                   std::nullopt, token().toStdString());
    QCOMPARE(profile.json[0]["display_name"].get<std::string>(), "Ann Lee");
    QCOMPARE(profile.json[0]["training_grade"].get<std::string>(), "consultant");
    auto goals = srv->call("GET", "/rest/v1/user_goals?select=daily_questions,exam_date",
                           std::nullopt, token().toStdString());
    QCOMPARE(goals.json[0]["daily_questions"].get<int>(), 40);
    QCOMPARE(QString::fromStdString(goals.json[0]["exam_date"].get<std::string>()),
             exam.toString(Qt::ISODate));

    // The profile page opens on the stored values.
    Router::instance()->push(Router::Profile, {}, Router::ResultHandler());
    QVERIFY2(pageShown("profileScreen"), "profileScreen not shown");
    QObject* page = controllerOf("profileScreen");
    QCOMPARE(findOn("profileScreen", "nameField")->property("text").toString(), "Ann Lee");
    QCOMPARE(findOn("profileScreen", "emailField")->property("text").toString(),
             QString::fromStdString(email));
    QCOMPARE(page->property("gradeIndex").toInt(), 4);
    QCOMPARE(page->property("daily").toInt(), 40);
    QVERIFY(page->property("examRowText").toString().startsWith("Exam on "));
    shot("16-profile");

    // An emptied name is saved as empty; a cleared date empties the stored one.
    findOn("profileScreen", "nameField")->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Backspace);
    QCOMPARE(page->property("name").toString(), QString());
    click(findOn("profileScreen", "clearDate"));
    QCOMPARE(page->property("examRowText").toString(), "No exam date set");
    QVERIFY(!findOn("profileScreen", "clearDate"));
    shot("17-profile-no-date");
    click(findOn("profileScreen", "saveButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!find("profileScreen"), kWait);
    QCOMPARE(Router::instance()->depth(), 0);
    const auto after = srv->call("GET", "/rest/v1/profiles?select=display_name,training_grade",
                                 std::nullopt, token().toStdString());
    QCOMPARE(after.json[0]["display_name"].get<std::string>(), "");
    QCOMPARE(after.json[0]["training_grade"].get<std::string>(), "consultant");
    goals = srv->call("GET", "/rest/v1/user_goals?select=daily_questions,exam_date", std::nullopt,
                      token().toStdString());
    QVERIFY(goals.json[0]["exam_date"].is_null());
    QCOMPARE(goals.json[0]["daily_questions"].get<int>(), 40);
    QCOMPARE(AppState::instance()->profile().display_name, QString());
  }

  // Settings → "Sign out": every pushed page goes and the sign-in page is the only page.
  void settingsSignOut() {
    srv->signUpAndConfirm("leaving@example.com", "correct horse");
    QCoro::waitFor(client->signInWithPassword("leaving@example.com", "correct horse"));
    QVERIFY2(pageShown("onboardingScreen"), "onboardingScreen not shown");
    Router::instance()->push(Router::Settings, {}, Router::ResultHandler());
    QVERIFY2(pageShown("settingsScreen"), "settingsScreen not shown");
    QTRY_VERIFY(!findOn("settingsScreen", "versionLine")->property("text").toString().isEmpty());
    QCOMPARE(findOn("settingsScreen", "versionLine")->property("text").toString(),
             "CORVANE 1.0.1 (7)");
    shot("20-settings");
    click(findOn("settingsScreen", "deleteCard"));
    QVERIFY2(pageShown("accountDeletionScreen"), "accountDeletionScreen not shown");
    shot("21-account-deletion");
    Router::instance()->push(Router::Settings, {}, Router::ResultHandler());
    QTRY_COMPARE(Router::instance()->depth(), 3);
    QTRY_VERIFY(settled());
    // The version line fills in once known.
    QTRY_VERIFY(findIn(find("settingsScreen"), "signOutCard"));
    click(findOn("settingsScreen", "signOutCard"));
    QVERIFY2(pageShown("signInScreen"), "signInScreen not shown");
    QTRY_COMPARE(Router::instance()->depth(), 0);
    QTRY_COMPARE(stack()->property("depth").toInt(), 1);
    QVERIFY(!client->currentSession());
    QVERIFY(toasts->seen.isEmpty());
  }

  // Deletion: armed only by DELETE; offline it fails and keeps the user signed in; then it
  // succeeds and ends on the sign-in page.
  void accountDeletion() {
    const std::string email = "goodbye@example.com";
    srv->signUpAndConfirm(email, "correct horse");
    QCoro::waitFor(client->signInWithPassword(QString::fromStdString(email), "correct horse"));
    QVERIFY2(pageShown("onboardingScreen"), "onboardingScreen not shown");
    Router::instance()->push(Router::Settings, {}, Router::ResultHandler());
    QVERIFY2(pageShown("settingsScreen"), "settingsScreen not shown");
    click(findOn("settingsScreen", "deleteCard"));
    QVERIFY2(pageShown("accountDeletionScreen"), "accountDeletionScreen not shown");
    // The router tells the page when it leaves the stack (a deletion still running then shows
    // nothing over the page under it).
    QVERIFY(find("accountDeletionScreen")->metaObject()->indexOfMethod("pageClosed()") >= 0);

    QQuickItem* field = findOn("accountDeletionScreen", "confirmField");
    QQuickItem* button = findOn("accountDeletionScreen", "deleteButton");
    QVERIFY(!button->isEnabled());
    for (const QString& typed : {"delete", "Delete", "DELETE!", "DELETED"}) {
      setText(field, typed);
      QVERIFY2(!button->isEnabled(), qPrintable(typed));
    }
    setText(field, "  DELETE ");
    QVERIFY(button->isEnabled());
    shot("22-account-deletion-armed");

    cutNetwork(true);
    click(button);
    QTRY_COMPARE_WITH_TIMEOUT(toasts->seen.join(" | "),
                              QString("The account could not be deleted. Please try again."),
                              kWait);
    cutNetwork(false);
    QTRY_VERIFY(button->isEnabled());
    QCOMPARE(button->property("text").toString(), "Delete my account");
    QVERIFY(client->currentSession());
    QVERIFY(find("accountDeletionScreen"));

    toasts->seen.clear();
    click(button);
    QVERIFY2(pageShown("signInScreen"), "signInScreen not shown");
    QTRY_COMPARE(Router::instance()->depth(), 0);
    QVERIFY(!client->currentSession());
    QVERIFY(toasts->seen.isEmpty());
    srv->clock().advanceS(61);
    const auto again = srv->call("POST", "/auth/v1/token?grant_type=password",
                                 json{{"email", email}, {"password", "correct horse"}});
    QCOMPARE(again.status, 400);
  }

  // The banner's pages have no top bar; a page with a way back has the bar with its back arrow,
  // which leads back.
  void backBarOnlyWhereThereIsAWayBack() {
    QQuickItem* signIn = find("signInScreen");
    QVERIFY(signIn);
    QVERIFY(!findIn(signIn, "backButton"));
    const auto* none = signIn->property("header").value<QQuickItem*>();
    QVERIFY(!none || none->height() == 0);

    click(findOn("signInScreen", "createButton"));
    QVERIFY2(pageShown("registerScreen"), "registerScreen not shown");
    auto* bar = find("registerScreen")->property("header").value<QQuickItem*>();
    QVERIFY(bar);
    QCOMPARE(bar->height(), 64.0);
    QQuickItem* back = findIn(bar, "backButton");
    QVERIFY(back);
    click(back);
    QVERIFY2(pageShown("signInScreen"), "signInScreen not shown");
    QVERIFY(!find("registerScreen"));
  }
};

QTEST_MAIN(TstAccountFlows)
#include "tst_account_flows.moc"
