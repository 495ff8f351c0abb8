#pragma once

// What the dashboard and the Me page show, read from AppState on every notification, and the
// practice sets the dashboard starts.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

#include "features/home/home_rules.h"

class AppState;

class HomeController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
  Q_PROPERTY(QString examLine READ examLine NOTIFY changed)
  Q_PROPERTY(qint64 answeredToday READ answeredToday NOTIFY changed)
  Q_PROPERTY(qint64 dailyGoal READ dailyGoal NOTIFY changed)
  Q_PROPERTY(double goalFraction READ goalFraction NOTIFY changed)
  Q_PROPERTY(QString goalLabel READ goalLabel NOTIFY changed)
  Q_PROPERTY(QString goalTrailing READ goalTrailing NOTIFY changed)
  Q_PROPERTY(QString streakText READ streakText NOTIFY changed)
  Q_PROPERTY(QString questionsDone READ questionsDone NOTIFY changed)
  Q_PROPERTY(QString accuracy READ accuracy NOTIFY changed)
  Q_PROPERTY(QString completion READ completion NOTIFY changed)
  Q_PROPERTY(qint64 due READ due NOTIFY changed)
  Q_PROPERTY(QString dueTitle READ dueTitle NOTIFY changed)
  // The service names weak subtopics (the heading shows even when none of them is known here).
  Q_PROPERTY(bool anyWeak READ anyWeak NOTIFY changed)
  // [{id, name, subtitle}]
  Q_PROPERTY(QVariantList weakCards READ weakCards NOTIFY changed)
  // The weak cards' ids alone: the cards are built from this, so that new figures change a
  // card in place (and it keeps the keyboard focus) rather than building it again.
  Q_PROPERTY(QStringList weakIds READ weakIds NOTIFY changed)
  // The Me page.
  Q_PROPERTY(QString accountName READ accountName NOTIFY changed)
  Q_PROPERTY(QString accountLetter READ accountLetter NOTIFY changed)
  Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY changed)
  Q_PROPERTY(QString accountGrade READ accountGrade NOTIFY changed)
  Q_PROPERTY(QString bookmarkCount READ bookmarkCount NOTIFY changed)
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

 public:
  explicit HomeController(QObject* parent = nullptr);
  explicit HomeController(AppState* state, QObject* parent = nullptr);

  QString greeting() const;
  QString examLine() const;
  qint64 answeredToday() const;
  qint64 dailyGoal() const;
  double goalFraction() const;
  QString goalLabel() const;
  QString goalTrailing() const;
  QString streakText() const;
  QString questionsDone() const;
  QString accuracy() const;
  QString completion() const;
  qint64 due() const;
  QString dueTitle() const;
  bool anyWeak() const;
  QVariantList weakCards() const;
  QStringList weakIds() const;
  QString accountName() const;
  QString accountLetter() const;
  QString accountEmail() const;
  QString accountGrade() const;
  QString bookmarkCount() const;
  bool refreshing() const { return refreshing_; }

  // One of the dashboard's practice sets ("quick", "unseen", "talmere", "images", "revision").
  Q_INVOKABLE void study(const QString& key);
  Q_INVOKABLE void practiseWeak(const QString& subtopicId);
  // Pull-to-refresh: AppState refresh; `refreshing` until it ends.
  Q_INVOKABLE void refresh();

 signals:
  void changed();
  void refreshingChanged();

 private:
  QCoro::Task<void> _refresh();
  // The account block of the Me page, which the four account getters read.
  home::Account account() const;

  QPointer<AppState> state_;
  bool refreshing_ = false;
};
