// The page stack's logic without a window: what each destination opens, results reaching the
// caller, replace, back with a page that confirms, pop-to-root.
#include <qcoro/qcorotask.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "shell/router.h"

namespace {

// Stands for a page item; confirmBack() answers as told.
class FakePage : public QObject {
  Q_OBJECT
 public:
  bool allow = true;
  int asked = 0;
  Q_INVOKABLE QVariant confirmBack() {
    ++asked;
    return allow;
  }
};

// Stands for a page that wants to hear at once that it has been closed.
class ClosingPage : public QObject {
  Q_OBJECT
 public:
  int told = 0;
  Q_INVOKABLE void pageClosed() { ++told; }
};

struct Request {
  Router::Operation operation;
  int id;
  QUrl page;
  QVariantMap inputs;
  int count;
};

// Plays the window's stack: records each request and attaches a page to pushed entries.
struct View {
  QList<Request> requests;
  QObject context;
  explicit View(Router* router) {
    QObject::connect(router, &Router::stackChange, &context,
                     [this](Router::Operation op, int id, const QUrl& page,
                            const QVariantMap& inputs, int count) {
                       requests.append({op, id, page, inputs, count});
                     });
  }
};

}  // namespace

class TestRouter : public QObject {
  Q_OBJECT

  Router* router = Router::instance();

 private slots:
  void init() { router->resetForTest(); }

  void everyDestinationOpensItsPage_data() {
    QTest::addColumn<int>("destination");
    QTest::addColumn<QString>("file");
    QTest::addRow("sign-in") << int(Router::SignIn) << "SignInScreen.qml";
    QTest::addRow("register") << int(Router::Register) << "RegisterScreen.qml";
    QTest::addRow("code") << int(Router::Code) << "VerifyEmailScreen.qml";
    QTest::addRow("recovery") << int(Router::Recovery) << "PasswordRecoveryScreen.qml";
    QTest::addRow("new password") << int(Router::NewPassword) << "NewPasswordScreen.qml";
    QTest::addRow("onboarding") << int(Router::Onboarding) << "OnboardingScreen.qml";
    QTest::addRow("home") << int(Router::Home) << "HomeShell.qml";
    QTest::addRow("practice") << int(Router::Practice) << "PracticeSession.qml";
    QTest::addRow("profile") << int(Router::Profile) << "ProfileScreen.qml";
    QTest::addRow("settings") << int(Router::Settings) << "SettingsScreen.qml";
    QTest::addRow("deletion") << int(Router::AccountDeletion) << "AccountDeletionScreen.qml";
    QTest::addRow("help") << int(Router::Help) << "HelpScreen.qml";
    QTest::addRow("terms") << int(Router::Terms) << "LegalScreen.qml";
    QTest::addRow("privacy") << int(Router::Privacy) << "PrivacyScreen.qml";
  }
  void everyDestinationOpensItsPage() {
    QFETCH(int, destination);
    QFETCH(QString, file);
    const auto d = Router::Destination(destination);
    const QUrl url = router->pageUrl(d);
    QVERIFY2(url.toString().endsWith("/" + file), qPrintable(url.toString()));
    // The page is really in the module.
    QVERIFY2(QFile::exists(":" + url.path()), qPrintable(url.path()));

    View view(router);
    const QVariantMap inputs{{"email", "ann@example.com"}};
    const int id = router->push(d, inputs, Router::ResultHandler());
    QVERIFY(id > 0);
    QCOMPARE(view.requests.size(), 1);
    QCOMPARE(view.requests[0].operation, Router::Push);
    QCOMPARE(view.requests[0].page, url);
    QCOMPARE(view.requests[0].inputs, inputs);
    QCOMPARE(router->destinations(), QList<Router::Destination>{d});
  }

  void resultsResolveTheAwaitingCaller() {
    std::optional<QVariant> got;
    auto caller = [this, &got]() -> QCoro::Task<void> {
      got = co_await router->open(Router::Settings, {});
    };
    auto task = caller();
    QCOMPARE(router->depth(), 1);
    QVERIFY(!got);
    router->close(QVariant(42));
    QTRY_VERIFY(got.has_value());
    QCOMPARE(got->toInt(), 42);
    QCOMPARE(router->depth(), 0);
  }

  void anUnregisteredDestinationResolvesAtOnce() {
    // A build without a feature: the caller is not left waiting.
    const QUrl help = router->pageUrl(Router::Help);
    Router::registerPage(Router::Help, QUrl());
    const auto restore = qScopeGuard([help] { Router::registerPage(Router::Help, help); });
    QVERIFY(!router->has(Router::Help));
    std::optional<QVariant> got;
    auto caller = [this, &got]() -> QCoro::Task<void> {
      got = co_await router->open(Router::Help, {});
    };
    auto task = caller();
    QTRY_VERIFY(got.has_value());
    QVERIFY(!got->isValid());
    QCOMPARE(router->depth(), 0);
  }

  void replaceHandsTheCallerOn() {
    View view(router);
    QList<QVariant> results;
    router->push(Router::Help, {}, [&](const QVariant& r) { results << r; });
    router->push(Router::Register, {}, [&](const QVariant& r) { results << r; });
    const int id = router->replace(Router::Code, {{"email", "a@b.c"}});
    QCOMPARE(view.requests.last().operation, Router::Replace);
    QCOMPARE(view.requests.last().id, id);
    QCOMPARE(router->destinations(), (QList<Router::Destination>{Router::Help, Router::Code}));
    QVERIFY(results.isEmpty());  // the replaced page's caller now waits for the new page
    router->close(QVariant("verified"));
    QCOMPARE(results, QList<QVariant>{QVariant("verified")});
    QCOMPARE(router->destinations(), QList<Router::Destination>{Router::Help});
  }

  // The registration page asks for the code page after the user opened the terms from it: the
  // terms close and the code page takes the registration page's place.
  void replaceFromAPageBelowTheTop() {
    View view(router);
    QObject registerPage, termsPage;
    QList<QVariant> results;
    int termsClosed = 0;
    router->push(Router::Help, {}, Router::ResultHandler());
    router->attach(router->push(Router::Register, {}, [&](const QVariant& r) { results << r; }),
                   &registerPage);
    router->attach(router->push(Router::Terms, {}, [&](const QVariant&) { ++termsClosed; }),
                   &termsPage);
    const int id = router->replace(Router::Code, {{"email", "a@b.c"}}, &registerPage);
    QCOMPARE(termsClosed, 1);
    QCOMPARE(view.requests.at(view.requests.size() - 2).operation, Router::Pop);
    QCOMPARE(view.requests.at(view.requests.size() - 2).count, 1);
    QCOMPARE(view.requests.last().operation, Router::Replace);
    QCOMPARE(view.requests.last().id, id);
    QCOMPARE(router->destinations(), (QList<Router::Destination>{Router::Help, Router::Code}));
    router->close(QVariant("verified"));
    QCOMPARE(results, QList<QVariant>{QVariant("verified")});

    // A page that is no longer open replaces nothing.
    QCOMPARE(router->replace(Router::Code, {}, &termsPage), 0);
    QCOMPARE(router->destinations(), QList<Router::Destination>{Router::Help});
  }

  void backAsksAConfirmingPage() {
    View view(router);
    FakePage page;
    page.allow = false;
    int closed = 0;
    const int id = router->push(Router::Practice, {}, [&](const QVariant&) { ++closed; });
    router->attach(id, &page);
    router->back();
    QCOMPARE(page.asked, 1);
    QCOMPARE(router->depth(), 1);  // the page stays and asks the user itself
    QCOMPARE(closed, 0);
    page.allow = true;
    router->back();
    QCOMPARE(router->depth(), 0);
    QCOMPARE(closed, 1);
    QCOMPARE(view.requests.last().operation, Router::Pop);
    QCOMPARE(view.requests.last().count, 1);
  }

  // Every way a page leaves the stack tells it so, once, before its caller hears of it; the
  // pages that stay are not told.
  void closedPagesAreTold_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("told");  // bottom, middle, top
    QTest::addRow("close") << "close" << QList<int>{0, 0, 1};
    QTest::addRow("back") << "back" << QList<int>{0, 0, 1};
    QTest::addRow("pop to root") << "popToRoot" << QList<int>{1, 1, 1};
    QTest::addRow("replace from below") << "replaceFromBottom" << QList<int>{0, 1, 1};
  }
  void closedPagesAreTold() {
    QFETCH(QString, how);
    QFETCH(QList<int>, told);
    ClosingPage pages[3];
    QList<int> toldWhenCallerHeard;
    for (ClosingPage& page : pages)
      router->attach(
          router->push(Router::Help, {},
                       [&, p = &page](const QVariant&) { toldWhenCallerHeard << p->told; }),
          &page);
    if (how == "close") router->close();
    if (how == "back") router->back();
    if (how == "popToRoot") router->popToRoot();
    if (how == "replaceFromBottom") QVERIFY(router->replace(Router::Terms, {}, &pages[0]) != 0);
    QCOMPARE((QList<int>{pages[0].told, pages[1].told, pages[2].told}), told);
    for (int t : toldWhenCallerHeard) QCOMPARE(t, 1);
  }

  void backWithoutAConfirmingPageCloses() {
    QObject plain;
    const int id = router->push(Router::Help, {}, Router::ResultHandler());
    router->attach(id, &plain);
    router->back();
    QCOMPARE(router->depth(), 0);
    router->back();  // nothing open: nothing happens
    QCOMPARE(router->depth(), 0);
  }

  void popToRootFromDeep() {
    View view(router);
    QStringList order;
    router->push(Router::Settings, {},
                 [&](const QVariant& r) { order << "settings:" + r.toString(); });
    router->push(Router::AccountDeletion, {},
                 [&](const QVariant& r) { order << "deletion:" + r.toString(); });
    router->push(Router::Terms, {}, [&](const QVariant& r) { order << "terms:" + r.toString(); });
    QSignalSpy depth(router, &Router::depthChanged);
    router->popToRoot();
    QCOMPARE(router->depth(), 0);
    QCOMPARE(view.requests.last().operation, Router::PopToRoot);
    QCOMPARE(view.requests.last().count, 3);
    // Top first, each once, none with a result.
    QCOMPARE(order, (QStringList{"terms:", "deletion:", "settings:"}));
    QCOMPARE(depth.size(), 1);
  }

  void aPageTheViewCouldNotCreateIsDropped() {
    int closed = 0;
    router->push(Router::Help, {}, Router::ResultHandler());
    const int id = router->push(Router::Terms, {}, [&](const QVariant&) { ++closed; });
    router->failed(id);
    QCOMPARE(closed, 1);
    QCOMPARE(router->destinations(), QList<Router::Destination>{Router::Help});
  }

  void aHandlerMayOpenTheNextPage() {
    // A caller that opens another page when the first closes (results page after a paper).
    router->push(Router::Help, {}, [this](const QVariant&) {
      router->push(Router::Terms, {}, Router::ResultHandler());
    });
    router->close();
    QCOMPARE(router->destinations(), QList<Router::Destination>{Router::Terms});
  }
};

QTEST_GUILESS_MAIN(TestRouter)
#include "tst_router.moc"
