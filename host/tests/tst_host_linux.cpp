// corvane on Linux, started as a user would, with a probe app as "data/app.so": the window is
// drawn before it is shown, the plug-ins are registered and the links among the arguments reach
// the app.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

// Lays out a program folder (corvane, and the probe as data/app.so unless `withApp` is false)
// and runs it.
Run runHost(const QStringList& arguments, bool withApp = true) {
  QTemporaryDir dir;
  Run run;
  if (!dir.isValid() || !QFile::copy(QStringLiteral(HOST_PATH), dir.filePath("corvane")))
    return run;
  if (withApp) {
    QDir(dir.path()).mkpath("data");
    if (!QFile::copy(QStringLiteral(PROBE_APP_PATH), dir.filePath("data/app.so"))) return run;
  }
  QProcess host;
  host.setWorkingDirectory(QDir::tempPath());
  host.start(dir.filePath("corvane"), arguments);
  if (!host.waitForFinished(60000)) {
    host.kill();
    host.waitForFinished();
  }
  run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
  run.out = QString::fromUtf8(host.readAllStandardOutput());
  run.err = QString::fromUtf8(host.readAllStandardError());
  return run;
}

}  // namespace

class TestHostLinux : public QObject {
  Q_OBJECT

 private slots:
  void startsThroughTheEngineToTheFirstFrame() {
    const Run run = runHost(
        {QStringLiteral("corvane://recovery?email=ann%40example.org"), QStringLiteral("--other")});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // The first frame was drawn while the window was still hidden.
    QVERIFY2(!lines.contains(QStringLiteral("frames before shown: 0")), qPrintable(run.out));
    QVERIFY2(lines.contains(QStringLiteral("size: 1280x720")), qPrintable(run.out));
    QVERIFY2(lines.contains(QStringLiteral("url launcher: registered")), qPrintable(run.out));
    QVERIFY2(lines.contains(QStringLiteral(
                 "link: corvane://recovery?email=ann%40example.org -> 1 ann@example.org")),
             qPrintable(run.out));
    // Other arguments are not links.
    QCOMPARE(run.out.count(QStringLiteral("link: ")), 1);
  }

  void withoutTheAppTheViewCannotBeCreated() {
    const Run run = runHost({}, false);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("Failed to create view controller.\n")),
             qPrintable(run.err));
  }
};

QTEST_GUILESS_MAIN(TestHostLinux)
#include "tst_host_linux.moc"
