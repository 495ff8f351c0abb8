#pragma once

// The controllers of the two performance pages. Both read AppState's analytics and catalogue
// and recompute whenever it notifies, so a refresh started anywhere updates the pages in place.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QSet>
#include <QVariant>
#include <QtQmlIntegration>

#include "features/analytics/analytics_rules.h"

class AppState;

// PerformancePage: the overview's figures as texts, ready for the page to lay out.
class PerformanceController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  // False while AppState has no analytics yet (the page shows a spinner).
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  // {attempted, accuracy, firstTry, right, wrong, blanks, completion (0–1), completionText,
  //  avgTime, streak, longest, attempts}
  Q_PROPERTY(QVariantMap figures READ figures NOTIFY changed)
  // [{key, label, answers, questions, right, time}]: practice, revision, mock.
  Q_PROPERTY(QVariantList modeRows READ modeRows NOTIFY changed)
  // {values, overlay, labels, names, caption} for the last 30 days and the last 12 weeks.
  Q_PROPERTY(QVariantMap daily READ daily NOTIFY changed)
  Q_PROPERTY(QVariantMap weekly READ weekly NOTIFY changed)
  Q_PROPERTY(bool hasMocks READ hasMocks NOTIFY changed)
  // {values, labels, names, caption}
  Q_PROPERTY(QVariantMap mocks READ mocks NOTIFY changed)
  // {share, trailing, caption}
  Q_PROPERTY(QVariantMap revision READ revision NOTIFY changed)
  // A pull-to-refresh is under way.
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

 public:
  // Days between labels on the daily chart, weeks on the weekly one.
  static constexpr int kDailyEvery = 7;
  static constexpr int kWeeklyEvery = 3;

  explicit PerformanceController(QObject* parent = nullptr);

  bool loaded() const { return loaded_; }
  QVariantMap figures() const { return figures_; }
  QVariantList modeRows() const { return modeRows_; }
  QVariantMap daily() const { return daily_; }
  QVariantMap weekly() const { return weekly_; }
  bool hasMocks() const { return hasMocks_; }
  QVariantMap mocks() const { return mocks_; }
  QVariantMap revision() const { return revision_; }
  bool refreshing() const { return refreshing_; }

  // Reloads the figures (AppState refresh); a failure keeps the previous ones.
  Q_INVOKABLE void refresh();
  QCoro::Task<void> refreshNow();

 signals:
  void changed();

 private:
  void rebuild();

  QPointer<AppState> state_;
  bool loaded_ = false;
  QVariantMap figures_;
  QVariantList modeRows_;
  QVariantMap daily_;
  QVariantMap weekly_;
  bool hasMocks_ = false;
  QVariantMap mocks_;
  QVariantMap revision_;
  bool refreshing_ = false;
};

// TopicPerformancePage: every topic with its figures, in the chosen order, each with its
// subtopics; and the practice set of a subtopic.
class TopicPerformanceController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  // Weakest first (ascending accuracy) instead of syllabus order; false on a new page.
  Q_PROPERTY(bool weakestFirst READ weakestFirst WRITE setWeakestFirst NOTIFY changed)
  // [{id, name, completion, text, expanded,
  //   subtopics: [{id, name, completion, text, weak}]}]
  Q_PROPERTY(QVariantList topics READ topics NOTIFY changed)

 public:
  explicit TopicPerformanceController(QObject* parent = nullptr);

  bool loaded() const { return loaded_; }
  bool weakestFirst() const { return weakestFirst_; }
  void setWeakestFirst(bool on);
  QVariantList topics() const { return topics_; }

  // Opens or closes a topic's card.
  Q_INVOKABLE void toggle(const QString& topicId);
  // Starts the subtopic's practice set (twenty questions of any kind, titled with its name).
  Q_INVOKABLE void practise(const QString& subtopicId);

 signals:
  void changed();

 private:
  void rebuild();

  QPointer<AppState> state_;
  bool loaded_ = false;
  bool weakestFirst_ = false;
  QSet<QString> expanded_;
  QVariantList topics_;
};
