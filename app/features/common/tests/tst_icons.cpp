// The icons: every icon name the app's pages give is drawn as one glyph of the bundled icon
// fonts (a misspelt name, or a name the bundled version lacks, would show as its letters), and
// the glyph comes from the bundled font, not from a system font of a similar name.
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>
#include <QtTest>

#include "core/theme.h"

namespace {

// The icon names in the pages' QML: string literals given to the `Icon` type's `name`, to the
// cards' and tabs' `icon` and to the buttons' `iconName`, every branch of a condition included.
QStringList iconNamesInPages() {
  static const QRegularExpression continued(QStringLiteral("\\n\\s*(?=[?:]|\\|\\||&&)"));
  static const QRegularExpression token(QStringLiteral("[{};,\\n]"));
  static const QRegularExpression property(
      QStringLiteral("^\\s*(name|icon|iconName)\\s*:\\s*(.*)$"));
  static const QRegularExpression typeName(QStringLiteral("(\\w+)\\s*$"));
  // A literal compared with is a value of the condition, not a name given.
  static const QRegularExpression compared(QStringLiteral("[=!]==?\\s*\"[^\"]*\""));
  static const QRegularExpression literal(QStringLiteral("\"([a-z][a-z0-9_]*)\""));
  QSet<QString> names;
  QDirIterator files(QStringLiteral(APP_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("/gallery/")))
      continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    // A condition that goes on over several lines is one statement.
    const QString text = QString::fromUtf8(file.readAll()).replace(continued, QStringLiteral(" "));
    QStringList blocks;  // the types of the enclosing objects, innermost last
    qsizetype from = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
      const auto t = it.next();
      const QString statement = text.mid(from, t.capturedStart() - from);
      from = t.capturedEnd();
      if (t.captured() == QLatin1String("{")) {
        blocks.append(typeName.match(statement).captured(1));
        continue;
      }
      if (const auto m = property.match(statement); m.hasMatch()) {
        // `name` names an icon only on an `Icon`; elsewhere it is anything.
        const bool onIcon = !blocks.isEmpty() && blocks.last() == QLatin1String("Icon");
        if (m.captured(1) != QLatin1String("name") || onIcon) {
          const QString value = m.captured(2).remove(compared);
          for (auto lit = literal.globalMatch(value); lit.hasNext();)
            names.insert(lit.next().captured(1));
        }
      }
      if (t.captured() == QLatin1String("}") && !blocks.isEmpty()) blocks.removeLast();
    }
  }
  QStringList sorted(names.begin(), names.end());
  sorted.sort();
  return sorted;
}

}  // namespace

class TestIcons : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(theme::loadFonts()); }

  void bundledFamiliesAreRegistered() {
    const QStringList families = QFontDatabase::families();
    QVERIFY(families.contains(QLatin1String(theme::kIconFamily)));
    QVERIFY(families.contains(QLatin1String(theme::kIconOutlinedFamily)));
  }

  void everyNameIsOneGlyphOfTheBundledFont_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("name");
    const QStringList names = iconNamesInPages();
    // The scan finds the pages' icons (a few dozen); far fewer would mean it stopped working.
    QVERIFY2(names.size() >= 30, qPrintable(names.join(u' ')));
    for (const char* family : {theme::kIconFamily, theme::kIconOutlinedFamily})
      for (const QString& name : names)
        QTest::addRow("%s %s", family, qPrintable(name)) << QString::fromLatin1(family) << name;
  }
  void everyNameIsOneGlyphOfTheBundledFont() {
    QFETCH(QString, family);
    QFETCH(QString, name);
    QFont font(family);
    font.setPixelSize(24);
    QTextLayout layout(name, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().rawFont().familyName(), family);
    const QList<quint32> glyphs = runs.first().glyphIndexes();
    QCOMPARE(glyphs.size(), 1);
    QVERIFY(glyphs.first() != 0);  // not the missing-glyph box
  }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
