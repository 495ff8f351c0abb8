#pragma once

// AppState: the one shared, observable state of the app. It owns the RemoteBank, knows whether
// the service session is open, the start-up error, the password-recovery flag and the signed-in
// user's catalogue and progress data. One instance lives for the whole process; main creates it
// after the backend client is initialised and before the QML engine loads.
//
// Every change is published as exactly one `changed()` signal (one notification); every
// property's NOTIFY is `changed`.
//
// How pages reach it ("Scope"):
//   - Scope.of  (build, rebuild on every notification): bind to AppState's properties in QML
//     (`text: AppState.profile.display_name`); the binding re-evaluates on each `changed()`.
//     In C++ controllers: connect to `changed()`.
//   - Scope.read (handlers, asynchronous work): read the property or call the operation in a
//     handler (`onClicked: AppState.requestToggleBookmark(id)`), or in C++
//     `AppState::instance()` without connecting. There is no Scope above a missing AppState:
//     instance() before initialize() is a programming error (asserts).
//
// C++ callers use the coroutine operations (openSession, refresh, toggleBookmark, ...);
// QML calls the request* wrappers, which start the same operations and return at once.

#include <qcoro/qcorotask.h>

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QtQmlIntegration>
#include <functional>
#include <optional>

#include "data/bank.h"
#include "data/models.h"

class QQmlEngine;
class QJSEngine;

class AppState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(RemoteBank* bank READ bank CONSTANT)
  Q_PROPERTY(bool opened READ opened NOTIFY changed)
  // The start-up error's message; "" when there is none.
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
  Q_PROPERTY(bool recovering READ recovering NOTIFY changed)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(QString email READ email NOTIFY changed)
  Q_PROPERTY(QVariantList categories READ categoriesList NOTIFY changed)
  Q_PROPERTY(QVariantList subcategories READ subcategoriesList NOTIFY changed)
  // An Analytics value, or null before the first successful refresh.
  Q_PROPERTY(QVariant analytics READ analyticsVariant NOTIFY changed)
  Q_PROPERTY(bool hasAnalytics READ hasAnalytics NOTIFY changed)
  Q_PROPERTY(Profile profile READ profile NOTIFY changed)
  // Sorted question ids; in bindings use `AppState.bookmarks.indexOf(id) >= 0`.
  Q_PROPERTY(QStringList bookmarks READ bookmarkList NOTIFY changed)
  Q_PROPERTY(QStringList flagged READ flaggedList NOTIFY changed)
  // [{key, label}] in display order.
  Q_PROPERTY(QVariantList trainingGrades READ trainingGradeList CONSTANT)
  Q_PROPERTY(QVariantList filterChoices READ filterChoiceList CONSTANT)

 public:
  // Creates the process-wide instance over the backend port (not owned; it must live as long
  // as the process). Called once, by main.
  static AppState* initialize(BackendPort& port);
  static AppState* instance();
  static AppState* create(QQmlEngine*, QJSEngine*);

  // Separate instances are for tests and tools; the app uses instance(). Not default
  // constructible, so QML can never build a second one.
  explicit AppState(BackendPort& port, QObject* parent = nullptr);
  ~AppState() override;

  RemoteBank* bank() const { return bank_; }
  bool opened() const { return opened_; }
  std::optional<QString> error() const { return error_; }
  QString errorText() const { return error_.value_or(QString()); }
  bool hasError() const { return error_.has_value(); }
  bool recovering() const { return recovering_; }
  bool signedIn() const { return port_.hasSession(); }
  // Moves on at every sign-in and sign-out: work that saw it change belongs to an ended sign-in.
  quint64 signInGeneration() const { return signInGeneration_; }
  QString email() const { return port_.email(); }
  const QList<Category>& categories() const { return categories_; }
  const QList<Subcategory>& subcategories() const { return subcategories_; }
  const std::optional<Analytics>& analytics() const { return analytics_; }
  bool hasAnalytics() const { return analytics_.has_value(); }
  Profile profile() const { return profile_; }
  const QSet<QString>& bookmarks() const { return bookmarks_; }
  const QSet<QString>& flaggedSet() const { return flagged_; }

  QVariantList categoriesList() const;
  QVariantList subcategoriesList() const;
  QVariant analyticsVariant() const;
  QStringList bookmarkList() const;
  QStringList flaggedList() const;
  QVariantList trainingGradeList() const;
  QVariantList filterChoiceList() const;

  // --- Look-ups
  std::optional<Category> category(const QString& id) const;
  std::optional<Subcategory> subcategory(const QString& id) const;
  QList<Subcategory> subsOf(const QString& categoryId) const;
  Q_INVOKABLE QVariant categoryById(const QString& id) const;     // null when unknown
  Q_INVOKABLE QVariant subcategoryById(const QString& id) const;  // null when unknown
  Q_INVOKABLE QVariantList subcategoriesOf(const QString& categoryId) const;
  Q_INVOKABLE bool isBookmarked(const QString& id) const { return bookmarks_.contains(id); }
  Q_INVOKABLE bool isFlagged(const QString& id) const { return flagged_.contains(id); }
  Q_INVOKABLE QString trainingGradeLabel(const QString& key) const {
    return ::trainingGradeLabel(key);
  }

  // --- Operations (coroutines for C++ callers)
  // Never throws; notifies once at the end.
  QCoro::Task<void> openSession();
  // Never throws; notifies once at the end.
  QCoro::Task<void> refresh();
  // Failures of the auth client's sign-out reach the caller; the signed-out event resets.
  QCoro::Task<void> signOut();
  // Optimistic; never throws; a failed call undoes the change and answers false, so that the
  // page that asked can say so.
  QCoro::Task<bool> toggleBookmark(QString questionId);
  QCoro::Task<bool> toggleFlag(QString questionId);
  // Failures reach the caller and leave the profile unchanged.
  QCoro::Task<void> reloadProfile();
  QCoro::Task<void> finishOnboarding(qint64 dailyGoal, std::optional<QDate> examDate,
                                     std::optional<QString> trainingGrade,
                                     std::optional<QString> displayName);
  Q_INVOKABLE void startRecovery();
  Q_INVOKABLE void endRecovery();

  // --- The same operations for QML: start and return at once.
  Q_INVOKABLE void requestOpenSession();
  Q_INVOKABLE void requestRefresh();
  Q_INVOKABLE void requestToggleBookmark(const QString& questionId);
  Q_INVOKABLE void requestToggleFlag(const QString& questionId);
  // Sign-out failures are logged; the page stays as it is.
  Q_INVOKABLE void requestSignOut();

 signals:
  // One notification.
  void changed();

 private:
  void notify() { emit changed(); }
  void _reset();
  QCoro::Task<void> _signOutLogged();
  void onAuthEvent(backend::AuthEvent event);
  QCoro::Task<bool> _toggle(QSet<QString> AppState::*set, QString questionId,
                            std::function<QCoro::Task<void>(QString, bool)> operation);

  BackendPort& port_;
  RemoteBank* bank_;
  bool opened_ = false;
  std::optional<QString> error_;
  bool recovering_ = false;
  QList<Category> categories_;
  QList<Subcategory> subcategories_;
  std::optional<Analytics> analytics_;
  Profile profile_;
  QSet<QString> bookmarks_;
  QSet<QString> flagged_;
  // Each question's toggles of a bookmark or flag whose writes overlap, on a clock of toggles
  // and their ends: when the first and the latest were made, and when the last write ended (0
  // while any is on its way). A refresh keeps the local value of every question whose writes had
  // not all ended when the refresh began (the service's answer may not hold them yet); the rest
  // are the service's to say, and are forgotten. `held` is what the service holds as far as
  // these writes tell: the value before the first, then that of the newest that succeeded
  // (`heldBy`, 0 for none). When the latest fails the set shows `held` once all have ended.
  struct Change {
    quint64 first = 0;
    quint64 made = 0;
    quint64 ended = 0;
    int pending = 0;
    bool held = false;
    quint64 heldBy = 0;
  };
  QHash<QString, Change> bookmarkChanges_;
  QHash<QString, Change> flagChanges_;
  quint64 changes_ = 0;
  QHash<QString, Change>& changesOf(QSet<QString> AppState::*set) {
    return set == &AppState::bookmarks_ ? bookmarkChanges_ : flagChanges_;
  }
  // Refreshes are numbered as they begin; one that ends after a later one was stored is dropped
  // (its figures are older).
  quint64 refreshesBegun_ = 0;
  quint64 refreshStored_ = 0;
  // refresh(), publishing its outcome or not (the session's opening publishes once, for all).
  QCoro::Task<void> _refresh(bool publish);
  // Bumped by every sign-out: loads started before it drop their results.
  quint64 signInGeneration_ = 0;
};
