// corvane-gallery: shows one page or the shared views on their own, for screenshots.
//   corvane-gallery [views|splash|help|terms|privacy|error|main|not-configured] [--toast] [--height
//   PX]
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QQuickStyle::setStyle(QStringLiteral("Material"));

  const QStringList args = app.arguments();
  const QString page = args.size() > 1 ? args.at(1) : QStringLiteral("views");

  QQmlApplicationEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
      [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  if (page == u"main") {
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/shell/Main.qml")));
  } else if (page == u"not-configured") {
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/NotConfigured.qml")));
  } else {
    QVariantMap initial{{QStringLiteral("page"), page},
                        {QStringLiteral("withToast"), args.contains(u"--toast")}};
    // A taller window shows a whole page in one picture.
    const qsizetype h = args.indexOf(QStringLiteral("--height"));
    if (h > 0 && h + 1 < args.size())
      initial.insert(QStringLiteral("height"), args.at(h + 1).toInt());
    engine.setInitialProperties(initial);
    engine.load(QUrl(QStringLiteral("qrc:/gallery/Gallery.qml")));
  }
  return app.exec();
}
