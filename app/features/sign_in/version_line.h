#pragma once
// The small version line under the sign-in form and at the end of the settings page:
// "CORVANE <version> (<build number>)", empty until the program's package information is known.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

class VersionLine : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QString text READ text NOTIFY textChanged)

 public:
  explicit VersionLine(QObject* parent = nullptr);
  QString text() const { return _text; }

  // The line for a version and build number.
  static QString format(const QString& version, int buildNumber);

 signals:
  void textChanged();

 private:
  QString _text;
};
