#pragma once

// Looking at and acting on a running window in tests: finding visible items by object name or
// button text, clicking them as a user would, waiting for the page stack to settle, and saving
// pictures when asked to (SHOTS=<folder>).

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <functional>

namespace testing_support {

inline constexpr int kWait = 15000;

// The first visible item named `name` under `root` (depth first), popups' layer included when
// `root` is the window's content item's parent.
inline QQuickItem* findIn(QQuickItem* root, const QString& name) {
  if (!root || !root->isVisible()) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* hit = findIn(child, name)) return hit;
  return nullptr;
}

// The first item named `name` under `root`, hidden ones included (depth first through the visual
// tree: items a Repeater made have no QObject parent to find them by).
inline QQuickItem* findAny(QQuickItem* root, const QString& name) {
  if (!root) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* hit = findAny(child, name)) return hit;
  return nullptr;
}

// Searches the whole scene: pages and the popup layer (sheets, dialogs, the message bar).
inline QQuickItem* find(QQuickWindow* window, const QString& name) {
  QQuickItem* root = window->contentItem();
  while (root && root->parentItem()) root = root->parentItem();
  return findIn(root, name);
}

// A visible button whose text is `text`.
inline QQuickItem* findButton(QQuickItem* root, const QString& text) {
  if (!root || !root->isVisible()) return nullptr;
  if (root->inherits("QQuickAbstractButton") && root->property("text").toString() == text)
    return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* hit = findButton(child, text)) return hit;
  return nullptr;
}

inline QQuickItem* stackOf(QQuickWindow* window) {
  std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* i) -> QQuickItem* {
    if (i->inherits("QQuickStackView")) return i;
    for (QQuickItem* c : i->childItems())
      if (QQuickItem* s = walk(c)) return s;
    return nullptr;
  };
  return walk(window->contentItem());
}

// No page transition running.
inline bool settled(QQuickWindow* window) {
  QQuickItem* s = stackOf(window);
  return !s || !s->property("busy").toBool();
}

[[nodiscard]] inline bool waitShown(QQuickWindow* window, const QString& name, int ms = kWait) {
  return QTest::qWaitFor([&] { return find(window, name) && settled(window); }, ms);
}

// Scrolls every list the item sits in so that the item is in view, as a user would.
inline void scrollIntoView(QQuickItem* item) {
  for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
    if (!p->inherits("QQuickFlickable")) continue;
    auto* content = p->property("contentItem").value<QQuickItem*>();
    if (!content) continue;
    const QRectF r = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
    const qreal top = p->property("contentY").toReal();
    const qreal view = p->height();
    if (r.top() < top || r.bottom() > top + view) {
      const qreal maxY = std::max<qreal>(0, p->property("contentHeight").toReal() - view);
      p->setProperty("contentY", std::clamp<qreal>(r.center().y() - view / 2, 0, maxY));
    }
  }
}

// A real mouse click at the item's centre (scrolled into view first).
inline void click(QQuickWindow* window, QQuickItem* item) {
  QVERIFY(item);
  QVERIFY(QTest::qWaitFor([&] { return settled(window); }, kWait));
  scrollIntoView(item);
  QVERIFY2(item->isEnabled(), qPrintable(item->objectName() + " is disabled"));
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// The topmost item under a scene point that would take a mouse press (or null).
inline QQuickItem* itemTakingClicksAt(QQuickWindow* window, QPointF scenePos) {
  std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* i) -> QQuickItem* {
    if (!i->isVisible() || !i->isEnabled()) return nullptr;
    QList<QQuickItem*> kids = i->childItems();
    std::stable_sort(kids.begin(), kids.end(),
                     [](QQuickItem* a, QQuickItem* b) { return a->z() > b->z(); });
    for (auto it = kids.begin(); it != kids.end(); ++it)
      if (QQuickItem* hit = walk(*it)) return hit;
    const QPointF local = i->mapFromScene(scenePos);
    if (i->acceptedMouseButtons() != Qt::NoButton && i->contains(local)) return i;
    return nullptr;
  };
  QQuickItem* root = window->contentItem();
  while (root && root->parentItem()) root = root->parentItem();
  return walk(root);
}

// The app's main window, loaded in `engine` as the app loads it (null when it did not load).
inline QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine) {
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/shell/Main.qml")));
  const QList<QObject*> roots = engine.rootObjects();
  return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

// With SHOTS=<folder> set, saves the window as <folder>/<name>.png.
inline void shot(QQuickWindow* window, const QString& name, int settleMs = 600) {
  const QString dir = qEnvironmentVariable("SHOTS");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  QTest::qWait(settleMs);
  window->grabWindow().save(dir + "/" + name + ".png");
}

}  // namespace testing_support
