// Links leave the app through the URL launcher with exactly the text expected.
#include <QtTest>

#include "build_settings.h"
#include "features/common/links.h"
#include "features/common/toast.h"
#include "url_launcher.h"

class TestLinks : public QObject {
  Q_OBJECT

  QList<QUrl> _opened;

 private slots:
  void init() {
    _opened.clear();
    url_launcher::setOpener([this](const QUrl& url) {
      _opened.append(url);
      return true;
    });
  }
  void cleanupTestCase() { url_launcher::setOpener({}); }

  void supportMailIsPercentEncoded() {
    Links::instance()->openSupportMail();
    QCOMPARE(_opened.size(), 1);
    QCOMPARE(QString::fromUtf8(_opened.at(0).toEncoded()),
             QStringLiteral("mailto:%1?subject=CORVANE%20support")
                 .arg(QString::fromUtf8(build_settings::kSupportEmail)));
    QCOMPARE(Links::instance()->supportMailtoText(), QString::fromUtf8(_opened.at(0).toEncoded()));
  }

  void mailtoEncodesTheSubject() {
    QCOMPARE(links::mailto("help@example.org", "A & B? 100%").toEncoded(),
             QByteArray("mailto:help@example.org?subject=A%20%26%20B?%20100%25"));
  }

  void sourcesInOrderWithTheirSettings() {
    const auto sources = links::officialSources();
    QCOMPARE(sources.size(), 5);
    const QStringList titles = {"NICE guidance", "British National Formulary (BNF)",
                                "SIGN guidelines", "Intercollegiate Surgical Curriculum (ISCP)",
                                "Joint Committee on Intercollegiate Examinations (JCIE)"};
    const QList<const char*> urls = {build_settings::kSourceNice, build_settings::kSourceBnf,
                                     build_settings::kSourceSign, build_settings::kSourceIscp,
                                     build_settings::kSourceJcie};
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(sources.at(i).title, titles.at(i));
      QCOMPARE(sources.at(i).url, QUrl(QString::fromUtf8(urls.at(i))));
    }
    Links::instance()->open(Links::instance()->sources().at(1).toMap().value("url").toString());
    QCOMPARE(_opened, QList<QUrl>({QUrl(QString::fromUtf8(build_settings::kSourceBnf))}));
  }

  void onlyWebAndMailLinksLeaveTheApp_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    QTest::addRow("https") << "https://pubmed.ncbi.nlm.nih.gov/123/" << true;
    QTest::addRow("http") << "http://example.org/" << true;
    QTest::addRow("mailto") << "mailto:someone@example.org" << true;
    QTest::addRow("file") << "file:///etc/passwd" << false;
    QTest::addRow("custom scheme") << "steam://run/1" << false;
    QTest::addRow("no scheme") << "pubmed.ncbi.nlm.nih.gov/123" << false;
    QTest::addRow("empty") << "" << false;
  }
  void onlyWebAndMailLinksLeaveTheApp() {
    QFETCH(QString, url);
    QFETCH(bool, opened);
    QCOMPARE(url_launcher::launch(QUrl(url)), opened);
    QCOMPARE(_opened.size(), opened ? 1 : 0);
  }

  // A link that cannot be handed on (no browser, no mail program) says so, once per press.
  void aFailingOpenerIsReported() {
    Toast* toast = Toast::instance();
    toast->setGap(0);
    toast->clear();
    url_launcher::setOpener([](const QUrl&) { return false; });
    QVERIFY(!Links::instance()->open("https://example.org/"));
    QCOMPARE(toast->message(), links::kLinkFailed);
    QCOMPARE(toast->pending(), 0);
    toast->clear();
    QVERIFY(!Links::instance()->openSupportMail());
    QCOMPARE(toast->message(), QStringLiteral("No email program could be opened. Write to %1.")
                                   .arg(QString::fromUtf8(build_settings::kSupportEmail)));
    toast->clear();
    url_launcher::setOpener({});
    QVERIFY(!Links::instance()->open("https://example.org/"));
    QCOMPARE(toast->message(), links::kLinkFailed);
    toast->clear();
    // A link that opens shows nothing.
    init();
    QVERIFY(Links::instance()->open("https://example.org/"));
    QCOMPARE(toast->message(), QString());
  }

  // Registration keeps an opener that is already there (a test's capture).
  void registrationKeepsAnInstalledOpener() {
    url_launcher::registerUrlLauncher();
    QVERIFY(url_launcher::launch(QUrl("https://example.org/")));
    QCOMPARE(_opened.size(), 1);
  }
};

QTEST_GUILESS_MAIN(TestLinks)
#include "tst_links.moc"
