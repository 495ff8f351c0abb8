// bench-app-minimal: the reference for the app's start-up figures. One ApplicationWindow with a
// label in the Material style, the app's window size, nothing else; it links only Qt Quick.
// Prints its figures (bench_figures.h) at its first frame and exits.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include "bench_figures.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Material"));
  QQmlApplicationEngine engine;
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app,
                   [](QObject* root, const QUrl&) {
                     auto* window = qobject_cast<QQuickWindow*>(root);
                     if (!window)
                       QCoreApplication::exit(1);
                     else
                       bench::reportFirstFrame(window, [] { return true; });
                   });
  engine.loadData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    width: 1100
    height: 760
    visible: true
    title: "Minimal"
    Label {
        anchors.centerIn: parent
        text: "A minimal Qt Quick window"
    }
}
)"));
  return app.exec();
}
