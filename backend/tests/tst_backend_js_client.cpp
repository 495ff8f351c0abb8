// The hosted backend's official JavaScript client against the real server: a conformance peer
// for the wire shapes. Needs Node.js and `npm ci` in backend/tests/js (no download at test time).
#include <QtTest>

#include "test_server.h"

using namespace corvane::backend::testing;

class TestBackendJsClient : public QObject {
  Q_OBJECT
 private slots:
  void officialClientRunsTheWholeFlow();
};

void TestBackendJsClient::officialClientRunsTheWholeFlow() {
  const QString dir = QStringLiteral(CORVANE_JS_CONFORMANCE_DIR);
  const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  if (node.isEmpty()) QSKIP("Node.js is not installed");
  if (!QFileInfo::exists(dir + QStringLiteral("/node_modules/@supabase/supabase-js/package.json")))
    QSKIP("run `npm ci` in backend/tests/js to install the client");

  TestServer srv;
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.setWorkingDirectory(dir);
  p.start(node, {dir + QStringLiteral("/conformance.mjs"), QString::fromStdString(srv.baseUrl()),
                 QString::fromStdString(srv.publishableKey()),
                 QString::fromStdString((srv.dataDir() / "outbox").string())});
  QVERIFY(p.waitForStarted());
  QVERIFY(p.waitForFinished(180000));
  const QByteArray out = p.readAll();
  QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, out.constData());
}

QTEST_GUILESS_MAIN(TestBackendJsClient)
#include "tst_backend_js_client.moc"
