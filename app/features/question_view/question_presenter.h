#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <optional>

#include "data/models.h"

class AppState;

// Works out everything QuestionView and AnswerExplanation show for one question, from the
// view's inputs. The view binds to it and decides nothing.
class QuestionPresenter : public QObject {
  Q_OBJECT
  QML_ELEMENT

  // Inputs. `question` holds a Question; `pack` an AnswerPack or nothing; `chosen` is -1 while
  // nothing is picked.
  Q_PROPERTY(QVariant question READ questionVariant WRITE setQuestion NOTIFY inputsChanged)
  Q_PROPERTY(QVariant pack READ packVariant WRITE setPack NOTIFY inputsChanged)
  Q_PROPERTY(int chosen READ chosen WRITE setChosen NOTIFY inputsChanged)
  Q_PROPERTY(int number READ number WRITE setNumber NOTIFY inputsChanged)
  Q_PROPERTY(int total READ total WRITE setTotal NOTIFY inputsChanged)

  // Header and meta line.
  Q_PROPERTY(QString questionId READ questionId NOTIFY inputsChanged)
  Q_PROPERTY(QString header READ header NOTIFY inputsChanged)
  Q_PROPERTY(QString metaLine READ metaLine NOTIFY metaChanged)
  Q_PROPERTY(bool highYield READ highYield NOTIFY inputsChanged)
  Q_PROPERTY(bool underReview READ underReview NOTIFY inputsChanged)
  Q_PROPERTY(QString image READ image NOTIFY inputsChanged)
  // "Image: {credit}", or "" without a credit.
  Q_PROPERTY(QString creditLine READ creditLine NOTIFY inputsChanged)
  Q_PROPERTY(QString stem READ stem NOTIFY inputsChanged)
  Q_PROPERTY(QString leadIn READ leadIn NOTIFY inputsChanged)

  // [{index, letter, text, chosen, struck, verdict ("right", "wrong" or ""), border, borderWidth,
  //   fill, badgeFill, badgeText}] for the options that can be lettered.
  Q_PROPERTY(QVariantList options READ options NOTIFY inputsChanged)

  // The explanation card (meaningful only when hasPack).
  Q_PROPERTY(bool hasPack READ hasPack NOTIFY inputsChanged)
  Q_PROPERTY(QString verdictText READ verdictText NOTIFY inputsChanged)
  Q_PROPERTY(QString verdictIcon READ verdictIcon NOTIFY inputsChanged)
  Q_PROPERTY(QColor verdictColour READ verdictColour NOTIFY inputsChanged)
  Q_PROPERTY(QString explanation READ explanation NOTIFY inputsChanged)
  // [{letter, text, letterColour, html}]; empty means no "Why each option".
  Q_PROPERTY(QVariantList noteRows READ noteRows NOTIFY inputsChanged)
  Q_PROPERTY(QStringList learningPoints READ learningPoints NOTIFY inputsChanged)
  // [{citation, link}], link "" for a plain line.
  Q_PROPERTY(QVariantList references READ references NOTIFY inputsChanged)
  Q_PROPERTY(QString reviewedLine READ reviewedLine NOTIFY inputsChanged)

 public:
  explicit QuestionPresenter(QObject* parent = nullptr);

  // Where subtopic names come from; AppState::instance() unless set (tests).
  void setAppState(AppState* state);

  QVariant questionVariant() const { return QVariant::fromValue(question_); }
  void setQuestion(const QVariant& v);
  QVariant packVariant() const;
  void setPack(const QVariant& v);
  int chosen() const { return chosen_.value_or(-1); }
  void setChosen(int index);
  int number() const { return number_; }
  void setNumber(int n);
  int total() const { return total_; }
  void setTotal(int n);

  QString questionId() const { return question_.id; }
  QString header() const;
  QString metaLine() const;
  bool highYield() const { return question_.talmere; }
  bool underReview() const { return question_.under_review; }
  QString image() const { return question_.imageText(); }
  QString creditLine() const;
  QString stem() const { return question_.stem; }
  QString leadIn() const { return question_.question; }
  QVariantList options() const;

  bool hasPack() const { return pack_.has_value(); }
  QString verdictText() const;
  QString verdictIcon() const;
  QColor verdictColour() const;
  QString explanation() const { return pack_ ? pack_->explanation : QString(); }
  QVariantList noteRows() const;
  QStringList learningPoints() const { return pack_ ? pack_->learning_points : QStringList(); }
  QVariantList references() const;
  QString reviewedLine() const;

  // Opens reference `index` in the external browser when its line is a link.
  Q_INVOKABLE void openReference(int index) const;
  // See question_rules::pictureMaxHeight.
  Q_INVOKABLE double pictureMaxHeight(double viewHeight, double besideHeight) const;

  // Strike-out: the user marks an option eliminated (and again to restore it). Kept for the
  // question on screen only, never sent, and never stops the option being chosen.
  Q_INVOKABLE void toggleStrike(int index);
  Q_INVOKABLE bool isStruck(int index) const { return struck_.contains(index); }
  // Shift with an option's letter toggles its strike-out while `allowed`; true when the key was
  // used.
  Q_INVOKABLE bool strikeByKey(int key, int modifiers, bool allowed);

 signals:
  void inputsChanged();
  void metaChanged();

 private:
  AppState* appState() const;

  Question question_;
  std::optional<AnswerPack> pack_;
  std::optional<int> chosen_;
  QSet<int> struck_;
  int number_ = 1;
  int total_ = 1;
  mutable QPointer<AppState> state_;
  bool stateConnected_ = false;
};
