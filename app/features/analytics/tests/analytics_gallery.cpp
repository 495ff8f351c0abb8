// Saves pictures of both performance pages for a new, a light and a heavy user at 1280 and 800
// wide: analytics_gallery <output folder>. Run it under xvfb-run so the Material style renders
// fully. Each page is shown whole (the window as tall as its content) and as the first screen.
#include <qcoro/qcorotask.h>

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include "analytics_fixtures.h"
#include "core/theme.h"
#include "data/app_state.h"
#include "features/analytics/performance_controller.h"
#include "gallery_support.h"

using fixtures::User;

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString out = gallery::prepare(argc, argv);

  fixtures::AnalyticsBackend backend;
  AppState::initialize(backend.port);
  QCoro::waitFor(AppState::instance()->openSession());

  QQmlEngine engine;
  engine.addImportPath("qrc:/qt/qml");
  const std::pair<const char*, User> users[] = {
      {"new", User::New}, {"light", User::Light}, {"heavy", User::Heavy}};
  for (const auto& [userName, user] : users) {
    backend.reply = fixtures::analytics(user);
    QCoro::waitFor(AppState::instance()->refresh());
    for (const char* page : {"PerformancePage", "TopicPerformancePage"}) {
      for (int width : {1280, 800}) {
        QQmlComponent component(&engine);
        component.setData(QStringLiteral(R"(
          import QtQuick
          import QtQuick.Controls
          import Corvane
          ApplicationWindow {
            visible: true; width: %1; height: 800; color: Brand.cream
            property alias page: page
            %2 { id: page; anchors.fill: parent }
          })")
                              .arg(width)
                              .arg(QLatin1String(page))
                              .toUtf8(),
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        if (!root) qFatal("%s", qPrintable(component.errorString()));
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        if (!QTest::qWaitForWindowExposed(window)) qFatal("the window did not show");
        auto* item = root->property("page").value<QQuickItem*>();
        if (QString(page) == "TopicPerformancePage" && user != User::New) {
          // Open the topic of the first weak subtopic (or the first topic).
          auto* c = item->property("controller").value<TopicPerformanceController*>();
          const auto& a = *AppState::instance()->analytics();
          const QString owner =
              a.weak.isEmpty() ? AppState::instance()->categories().first().id
                               : AppState::instance()->subcategory(a.weak.first())->category_id;
          c->toggle(owner);
        }
        const QString base = QStringLiteral("%1/%2-%3-%4").arg(out, page, userName).arg(width);
        gallery::save(window, base + "-screen.png");
        auto* flick = item->property("flickable").value<QQuickItem*>();
        const int full = int(flick->property("contentHeight").toReal()) + 64 + 8;
        window->setHeight(std::max(800, full));
        gallery::save(window, base + "-whole.png");
      }
    }
  }
  return 0;
}
