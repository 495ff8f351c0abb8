#pragma once
// OnboardingScreen: three introduction pages and the goals page, ending with one save.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QString>

#include "features/profile/goals_editor.h"

class OnboardingController : public GoalsEditor {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
  Q_PROPERTY(int pageCount READ pageCount CONSTANT)
  Q_PROPERTY(bool onGoals READ onGoals NOTIFY pageChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
  // "Next" on the introduction pages, "Start" on the goals page, "Saving…" while saving.
  Q_PROPERTY(QString mainText READ mainText NOTIFY mainTextChanged)
  Q_PROPERTY(QString examRowText READ examRowText NOTIFY changed)

 public:
  static constexpr int kGoalsPage = 3;

  explicit OnboardingController(QObject* parent = nullptr);

  int page() const { return _page; }
  void setPage(int page);
  int pageCount() const { return kGoalsPage + 1; }
  bool onGoals() const { return _page == kGoalsPage; }
  QString name() const { return _name; }
  void setName(const QString& name);
  bool saving() const { return _saving; }
  QString mainText() const;
  QString examRowText() const;

  // The page a key leads to from page `from` (the page on show, or the one the view is moving
  // to), or -1 when the key does not turn pages: Enter and Right go to the next page, Left to
  // the previous one (nothing past either end, nothing while saving).
  Q_INVOKABLE int pageForKey(int key, int from) const;

  // The main button: on the goals page it saves; elsewhere the page moves on (the view animates).
  Q_INVOKABLE void finish();
  QCoro::Task<void> _finish();

 signals:
  void pageChanged();
  void nameChanged();
  void savingChanged();
  void mainTextChanged();

 private:
  void _savingSet(bool value);

  int _page = 0;
  QString _name;
  bool _saving = false;
};
