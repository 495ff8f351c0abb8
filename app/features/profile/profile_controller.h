#pragma once
// ProfileScreen: edits the name, training stage and goals later, saved in one go.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QString>

#include "features/profile/goals_editor.h"

class ProfileController : public GoalsEditor {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QString email READ email CONSTANT)
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
  Q_PROPERTY(QString saveText READ saveText NOTIFY savingChanged)
  Q_PROPERTY(QString examRowText READ examRowText NOTIFY changed)

 public:
  // Reads the profile and goals from AppState once; later notifications do not reach the page.
  explicit ProfileController(QObject* parent = nullptr);

  QString name() const { return _name; }
  void setName(const QString& name);
  QString email() const { return _email; }
  bool saving() const { return _saving; }
  QString saveText() const;
  QString examRowText() const;

  Q_INVOKABLE void save();
  QCoro::Task<void> _save();

 signals:
  void nameChanged();
  void savingChanged();
  // Saved: the page closes.
  void saved();

 private:
  void _savingSet(bool value);

  QString _name;
  QString _email;
  bool _saving = false;
  // The goals shown when the service's could not be loaded (the defaults): each is saved only
  // once the user has changed it, so that the defaults do not overwrite the stored ones.
  std::optional<std::pair<qint64, std::optional<QDate>>> _unloadedGoals;
};
