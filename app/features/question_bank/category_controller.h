#pragma once

// A topic page: the filter chips, the chosen subtopics (in the order chosen), each subtopic
// with its statistics and subject chips, and the start button.

#include <QStringList>
#include <QVariantList>

#include "state_page.h"

class CategoryController : public StatePage {
  Q_OBJECT
  QML_ELEMENT

  // Input: the topic to show.
  Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY listsChanged)
  Q_PROPERTY(QString name READ name NOTIFY listsChanged)
  Q_PROPERTY(QString filterKey READ filterKey WRITE setFilterKey NOTIFY changed)
  Q_PROPERTY(QStringList chosen READ chosen NOTIFY changed)
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
  Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed)
  // [{id, name, subjects, hasStat, fraction, trailing, colour}] in service order; a subtopic
  // is ticked while `chosen` holds it.
  Q_PROPERTY(QVariantList subtopics READ subtopics NOTIFY listsChanged)

 public:
  using StatePage::StatePage;

  QString categoryId() const { return categoryId_; }
  void setCategoryId(const QString& id);
  QString name() const;
  QString filterKey() const { return filterKey_; }
  void setFilterKey(const QString& key);
  QStringList chosen() const { return chosen_; }
  QString status() const;
  bool canClear() const { return !chosen_.isEmpty(); }
  QString startLabel() const;
  QVariantList subtopics() const;

  Q_INVOKABLE void toggleSubtopic(const QString& id);
  Q_INVOKABLE void clear();
  // The start button.
  Q_INVOKABLE void start();
  // A subject chip: starts at once.
  Q_INVOKABLE void startSubject(const QString& subtopicId, const QString& subject);

 private:
  QString categoryId_;
  QString filterKey_ = QStringLiteral("all");
  QStringList chosen_;
};
