/*
 * Declares the QML-facing controllers for the Revision tab, the incorrect questions page and the
 * bookmarks page, each a StatePage with read-only properties and invokable actions. Scalar
 * properties notify through changed and list properties through listsChanged, so QML re-reads a
 * value only when the matching signal fires. Constructors come from StatePage. Before anything is
 * read, a controller needs its state and an opener attached (setAppState and setOpener, as the
 * tests do).
 */
#pragma once

// The controllers of the Revision tab, the incorrect questions page and the bookmarks page.
// They hold no state of their own: every figure follows AppState.

#include <QColor>
#include <QVariantList>

#include "state_page.h"

// Its counters come from the revision summary, which reads as zeros until analytics has loaded.
class RevisionController : public StatePage {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString dueNow READ dueNow NOTIFY changed)
  Q_PROPERTY(bool dueHighlighted READ dueHighlighted NOTIFY changed)
  Q_PROPERTY(QString revisedToday READ revisedToday NOTIFY changed)
  Q_PROPERTY(QString inSchedule READ inSchedule NOTIFY changed)
  Q_PROPERTY(double keptUp READ keptUp NOTIFY changed)
  Q_PROPERTY(QString keptUpText READ keptUpText NOTIFY changed)
  Q_PROPERTY(QString dueSubtitle READ dueSubtitle NOTIFY changed)
  Q_PROPERTY(QString incorrectSubtitle READ incorrectSubtitle NOTIFY changed)
  Q_PROPERTY(QString flaggedSubtitle READ flaggedSubtitle NOTIFY changed)
  Q_PROPERTY(QString bookmarksSubtitle READ bookmarksSubtitle NOTIFY changed)
  Q_PROPERTY(bool showWeak READ showWeak NOTIFY changed)
  // [{id, name, subtitle}]
  Q_PROPERTY(QVariantList weakTopics READ weakTopics NOTIFY listsChanged)

 public:
  using StatePage::StatePage;

  QString dueNow() const;
  bool dueHighlighted() const;
  QString revisedToday() const;
  QString inSchedule() const;
  double keptUp() const;
  QString keptUpText() const;
  QString dueSubtitle() const;
  QString incorrectSubtitle() const;
  QString flaggedSubtitle() const;
  QString bookmarksSubtitle() const;
  bool showWeak() const;
  // Rows only for weak ids that resolve to a known subcategory, in the service's order.
  QVariantList weakTopics() const;

  Q_INVOKABLE void startRevision();
  Q_INVOKABLE void openDue();
  Q_INVOKABLE void openFlagged();
  // Opens the weak-topic set for subtopicId; an id with no known subcategory opens nothing.
  Q_INVOKABLE void openWeak(const QString& subtopicId);
};

class IncorrectController : public StatePage {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString intro READ intro NOTIFY changed)
  Q_PROPERTY(bool canPractiseAll READ canPractiseAll NOTIFY changed)
  // [{id, name, subtitle}] in topic order.
  Q_PROPERTY(QVariantList topics READ topics NOTIFY listsChanged)

 public:
  using StatePage::StatePage;

  QString intro() const;
  bool canPractiseAll() const;
  // Only topics with at least one wrong latest answer appear.
  QVariantList topics() const;

  // practiseAll does nothing while canPractiseAll is false.
  Q_INVOKABLE void practiseAll();
  Q_INVOKABLE void practiseTopic(const QString& topicId);
};

class BookmarksController : public StatePage {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString heading READ heading NOTIFY changed)
  Q_PROPERTY(bool canPractise READ canPractise NOTIFY changed)

 public:
  using StatePage::StatePage;

  QString heading() const;
  // True while at least one bookmark exists; practise opens nothing otherwise.
  bool canPractise() const;

  Q_INVOKABLE void practise();
};
