#pragma once

// MockResultsController: what the results page of a marked paper shows — the header, the three
// tiles, the per-topic breakdown worked out on the device and one review row per question — and
// the inputs of the review page for a row. MockReviewController: the review of the marked
// questions one at a time, read only, with their answer packs.

#include <QtQml/qqmlregistration.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <optional>

#include "data/models.h"

class AppState;

namespace mock_inputs {
// A question id → option map from QML (a JS object or a QVariantMap).
QHash<QString, int> answersFrom(const QVariant& v);
QVariantMap answersToVariant(const QHash<QString, int>& answers);
// A list of Question values (or maps in the service's JSON shape).
QList<Question> questionsFrom(const QVariant& v);
// A question id → AnswerPack map (AnswerPack values, or maps in the service's JSON shape).
QHash<QString, AnswerPack> packsFrom(const QVariant& v);
}  // namespace mock_inputs

class MockResultsController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  // Inputs, as the paper page hands them over.
  Q_PROPERTY(QVariant format READ formatVariant WRITE setFormat NOTIFY inputsChanged)
  Q_PROPERTY(QVariant paper READ paperVariant WRITE setPaper NOTIFY inputsChanged)
  Q_PROPERTY(QVariant answers READ answersVariant WRITE setAnswers NOTIFY inputsChanged)
  Q_PROPERTY(QVariant result READ resultVariant WRITE setResult NOTIFY inputsChanged)
  Q_PROPERTY(double minutesUsed READ minutesUsed WRITE setMinutesUsed NOTIFY inputsChanged)

  Q_PROPERTY(QString formatName READ formatName NOTIFY inputsChanged)
  Q_PROPERTY(QString scoreText READ scoreText NOTIFY inputsChanged)
  Q_PROPERTY(QString percentText READ percentText NOTIFY inputsChanged)
  Q_PROPERTY(QString minutesText READ minutesText NOTIFY inputsChanged)
  Q_PROPERTY(int correct READ correct NOTIFY inputsChanged)
  Q_PROPERTY(int incorrect READ incorrect NOTIFY inputsChanged)
  Q_PROPERTY(int unanswered READ unanswered NOTIFY inputsChanged)
  // [{label, trailing, value, colour}] in the order the topics first occur.
  Q_PROPERTY(QVariantList topics READ topics NOTIFY topicsChanged)
  // [{index, title, subtitle, mark ("right", "wrong", "blank")}] in paper order.
  Q_PROPERTY(QVariantList reviewRows READ reviewRows NOTIFY inputsChanged)

 public:
  explicit MockResultsController(QObject* parent = nullptr);

  // Where topic names come from; AppState::instance() unless set (tests).
  void setAppState(AppState* state);

  QVariant formatVariant() const { return QVariant::fromValue(format_); }
  void setFormat(const QVariant& v);
  QVariant paperVariant() const { return QVariant::fromValue(paper_); }
  void setPaper(const QVariant& v);
  QVariant answersVariant() const { return mock_inputs::answersToVariant(answers_); }
  void setAnswers(const QVariant& v);
  QVariant resultVariant() const { return QVariant::fromValue(result_); }
  void setResult(const QVariant& v);
  double minutesUsed() const { return minutesUsed_; }
  void setMinutesUsed(double m);

  QString formatName() const { return format_.name; }
  QString scoreText() const;
  QString percentText() const;
  QString minutesText() const;
  int correct() const { return int(result_.score); }
  int incorrect() const { return int(result_.total - result_.score - result_.unanswered); }
  int unanswered() const { return int(result_.unanswered); }
  QVariantList topics() const;
  QVariantList reviewRows() const;

  // The inputs of the review page opened at row `index`: {questions, start, answers, results}.
  Q_INVOKABLE QVariantMap reviewInputs(int index) const;

 signals:
  void inputsChanged();
  void topicsChanged();

 private:
  AppState* appState() const;

  MockFormat format_;
  MockPaper paper_;
  QHash<QString, int> answers_;
  MockResult result_;
  double minutesUsed_ = 0;
  mutable QPointer<AppState> state_;
  mutable bool stateConnected_ = false;
};

class MockReviewController : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QVariant questions READ questionsVariant WRITE setQuestions NOTIFY inputsChanged)
  Q_PROPERTY(int start READ start WRITE setStart NOTIFY inputsChanged)
  Q_PROPERTY(QVariant answers READ answersVariant WRITE setAnswers NOTIFY inputsChanged)
  Q_PROPERTY(QVariant results READ resultsVariant WRITE setResults NOTIFY inputsChanged)

  Q_PROPERTY(int index READ index NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
  Q_PROPERTY(QVariant currentQuestion READ currentQuestion NOTIFY changed)
  Q_PROPERTY(QString currentId READ currentId NOTIFY changed)
  Q_PROPERTY(int currentChosen READ currentChosen NOTIFY changed)
  // The question's AnswerPack, or null when the marking lacks it.
  Q_PROPERTY(QVariant currentPack READ currentPack NOTIFY changed)
  Q_PROPERTY(bool canBack READ canBack NOTIFY changed)
  // "Next", or "Close" on the last question.
  Q_PROPERTY(QString mainText READ mainText NOTIFY changed)

 public:
  explicit MockReviewController(QObject* parent = nullptr);

  QVariant questionsVariant() const;
  void setQuestions(const QVariant& v);
  void setQuestions(QList<Question> questions);
  int start() const { return start_; }
  void setStart(int s);
  QVariant answersVariant() const { return mock_inputs::answersToVariant(answers_); }
  void setAnswers(const QVariant& v);
  void setAnswers(QHash<QString, int> answers);
  QVariant resultsVariant() const;
  void setResults(const QVariant& v);
  void setResults(QHash<QString, AnswerPack> results);

  int index() const { return index_; }
  int count() const { return int(questions_.size()); }
  QVariant currentQuestion() const;
  QString currentId() const;
  int currentChosen() const;
  QVariant currentPack() const;
  bool canBack() const { return index_ > 0; }
  QString mainText() const;

  Q_INVOKABLE void back();
  // "Next", or on the last question "Close" (closeRequested).
  Q_INVOKABLE void activateMain();
  // Left/Right move, as the buttons would; true when the key was used.
  Q_INVOKABLE bool handleKey(int key, int modifiers = 0);

 signals:
  void inputsChanged();
  void changed();
  void closeRequested();

 private:
  void clampIndex();

  QList<Question> questions_;
  QHash<QString, int> answers_;
  QHash<QString, AnswerPack> results_;
  int start_ = 0;
  int index_ = 0;
};
