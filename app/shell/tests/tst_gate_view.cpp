// Gate.qml in a real window over a scripted backend: the start-up error page, its buttons and
// the way back to sign-in.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include "data/app_state.h"
#include "scripted_port.h"

class TestGateView : public QObject {
  Q_OBJECT

  ScriptedPort port;
  FakeQbank qbank;
  bool sessionFails = true;

 private slots:
  void initTestCase() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    port.handler = [this](const PortCall& c) -> QJsonValue {
      if (c.kind == "invoke") {
        if (sessionFails) throw backend::ConnectionError("down");
        return qbank.handle(c.body);
      }
      return QJsonValue();
    };
    AppState::initialize(port);
  }

  void errorPageThenSignOut() {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import QtQuick.Controls
      import Corvane
      ApplicationWindow { visible: true; width: 800; height: 600; Gate { anchors.fill: parent } }
    )",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(window);

    auto screen = [&]() -> QQuickItem* {
      auto* loader = window->findChild<QObject*>(QStringLiteral("gateScreen"));
      return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    };
    // The session opens after the first frame and fails: the error page with its message.
    QTRY_VERIFY(screen() && screen()->objectName() == QStringLiteral("startupError"));
    QCOMPARE(port.callsOf("invoke").size(), 1);
    QVERIFY(AppState::instance()->hasError());

    // "Try again" while the service is still down: one more attempt, the same page.
    auto* retry = screen()->findChild<QQuickItem*>(QStringLiteral("retryButton"));
    QVERIFY(retry);
    QMetaObject::invokeMethod(retry, "clicked");
    QTRY_COMPARE(port.callsOf("invoke").size(), 2);
    QTRY_VERIFY(AppState::instance()->hasError());
    QTRY_VERIFY(screen() && screen()->objectName() == QStringLiteral("startupError"));
    QCOMPARE(port.callsOf("invoke").size(), 2);

    auto* signOut = screen()->findChild<QQuickItem*>(QStringLiteral("signOutButton"));
    QVERIFY(signOut);
    QCOMPARE(signOut->property("text").toString(), QString("Sign out"));
    QMetaObject::invokeMethod(signOut, "clicked");
    // The sign-in page, loaded by the gate's inner loader.
    QTRY_VERIFY(screen() && screen()->property("item").value<QQuickItem*>() &&
                screen()->property("item").value<QQuickItem*>()->objectName() ==
                    QStringLiteral("signInScreen"));
    QCOMPARE(port.signOuts, 1);
    QVERIFY(!AppState::instance()->hasError());
  }
};

QTEST_MAIN(TestGateView)
#include "tst_gate_view.moc"
