/*
 * Converts the values QML passes between the paper, results and review pages, and builds the
 * results and review pages from them. The mock_inputs helpers turn JS objects or variant maps into
 * typed answers, questions and answer packs, dropping entries they cannot read.
 * MockResultsController holds a marked paper's format, paper, answers, result and minutes; its
 * setters emit inputsChanged, and all but setMinutesUsed also emit topicsChanged, while its
 * getters work out texts, the topic breakdown and review rows on each read through mock_rules.
 * reviewInputs packs these for MockReviewController, which steps through the questions one at a
 * time from a start index it keeps in range.
 */
#include "features/mock_exam/mock_results_controller.h"

#include <QJSValue>
#include <QJsonObject>
#include <QLoggingCategory>

#include "data/app_state.h"
#include "features/common/formatters.h"
#include "features/mock_exam/mock_rules.h"

Q_LOGGING_CATEGORY(lcMockResults, "corvane.mock.results")

namespace mock_inputs {

namespace {

QVariant plain(const QVariant& v) {
  // A JS object from QML arrives wrapped as QJSValue; unwrapping it lets toMap and toList read it.
  if (v.metaType() == QMetaType::fromType<QJSValue>()) return v.value<QJSValue>().toVariant();
  return v;
}

}  // namespace

QHash<QString, int> answersFrom(const QVariant& v) {
  QHash<QString, int> out;
  const QVariantMap map = plain(v).toMap();
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    bool ok = false;
    const int option = it.value().toInt(&ok);
    // Values that are not integers, and negative options, are dropped: {"a": 2, "b": -1, "c": "x"}
    // gives only a → 2.
    if (ok && option >= 0) out.insert(it.key(), option);
  }
  return out;
}

QVariantMap answersToVariant(const QHash<QString, int>& answers) {
  QVariantMap out;
  // QVariantMap keeps the ids sorted, whatever the hash order was.
  for (auto it = answers.cbegin(); it != answers.cend(); ++it) out.insert(it.key(), it.value());
  return out;
}

QList<Question> questionsFrom(const QVariant& v) {
  QList<Question> out;
  for (const QVariant& item : plain(v).toList()) {
    // Values that are already typed pass through; others are parsed from the JSON shape, and a
    // malformed one is logged and skipped, so the list can come out shorter and later indexes
    // shift.
    if (item.metaType() == QMetaType::fromType<Question>()) {
      out << item.value<Question>();
      continue;
    }
    try {
      out << Question::fromJson(QJsonObject::fromVariantMap(plain(item).toMap()));
    } catch (const std::exception& e) {
      qCWarning(lcMockResults) << "a question was malformed:" << e.what();
    }
  }
  return out;
}

QHash<QString, AnswerPack> packsFrom(const QVariant& v) {
  QHash<QString, AnswerPack> out;
  const QVariantMap map = plain(v).toMap();
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    const QVariant item = it.value();
    // Same rule per key: a malformed pack leaves that question without a pack.
    if (item.metaType() == QMetaType::fromType<AnswerPack>()) {
      out.insert(it.key(), item.value<AnswerPack>());
      continue;
    }
    try {
      out.insert(it.key(), AnswerPack::fromJson(QJsonObject::fromVariantMap(plain(item).toMap())));
    } catch (const std::exception& e) {
      qCWarning(lcMockResults) << "an answer pack was malformed:" << e.what();
    }
  }
  return out;
}

}  // namespace mock_inputs

// ---- MockResultsController

MockResultsController::MockResultsController(QObject* parent) : QObject(parent) {}

void MockResultsController::setAppState(AppState* state) {
  // A null state_ makes appState() fall back to the global instance on the next read;
  // topicsChanged makes the breakdown reread names from the new state.
  state_ = state;
  stateConnected_ = false;
  emit topicsChanged();
}

AppState* MockResultsController::appState() const {
  // The fallback is stored in the mutable state_, so later reads reuse it.
  if (!state_) state_ = AppState::instance();
  if (!stateConnected_ && state_) {
    // Topic names arrive with the catalogue; the breakdown follows every notification.
    auto* self = const_cast<MockResultsController*>(this);
    // Signal-to-signal: every state notification recomputes topics, as category names may only
    // arrive with the catalogue.
    connect(state_, &AppState::changed, self, &MockResultsController::topicsChanged);
    stateConnected_ = true;
  }
  return state_;
}

void MockResultsController::setFormat(const QVariant& v) {
  // A value of another type keeps the previous format, yet both signals still fire.
  if (v.metaType() == QMetaType::fromType<MockFormat>()) format_ = v.value<MockFormat>();
  emit inputsChanged();
  emit topicsChanged();
}

void MockResultsController::setPaper(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<MockPaper>()) paper_ = v.value<MockPaper>();
  emit inputsChanged();
  emit topicsChanged();
}

void MockResultsController::setAnswers(const QVariant& v) {
  // Replaces all answers; an empty or unreadable value clears them.
  answers_ = mock_inputs::answersFrom(v);
  emit inputsChanged();
  emit topicsChanged();
}

void MockResultsController::setResult(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<MockResult>()) result_ = v.value<MockResult>();
  emit inputsChanged();
  emit topicsChanged();
}

void MockResultsController::setMinutesUsed(double m) {
  // Minutes feed only minutesText, so topics are not recomputed.
  minutesUsed_ = m;
  emit inputsChanged();
}

QString MockResultsController::scoreText() const {
  return mock_rules::scoreText(result_.score, result_.total);
}

QString MockResultsController::percentText() const {
  // The share of score over total, formatted as a percentage by the common formatter.
  return fmt::fmtPct(mock_rules::share(result_.score, result_.total));
}

QString MockResultsController::minutesText() const {
  return mock_rules::minutesUsedText(minutesUsed_, format_.minutes);
}

QVariantList MockResultsController::topics() const {
  AppState* state = appState();
  // Maps a subcategory id to its category id; no state or an unknown id gives nullopt, and
  // topicBreakdown decides how to group such questions.
  const auto categoryOf = [state](const QString& subId) -> std::optional<QString> {
    if (!state) return std::nullopt;
    if (const auto sub = state->subcategory(subId)) return sub->category_id;
    return std::nullopt;
  };
  const auto nameOf = [state](const QString& id) -> std::optional<QString> {
    if (!state) return std::nullopt;
    if (const auto cat = state->category(id)) return cat->name;
    return std::nullopt;
  };
  QVariantList out;
  for (const auto& row :
       mock_rules::topicBreakdown(paper_.questions, answers_, result_.results, categoryOf, nameOf))
    out << QVariantMap{{"label", row.label},
                       {"trailing", row.trailing()},
                       {"value", row.value()},
                       {"colour", row.colour()}};
  return out;
}

QVariantList MockResultsController::reviewRows() const {
  QVariantList out;
  for (int i = 0; i < paper_.questions.size(); ++i) {
    const Question& q = paper_.questions.at(i);
    const auto c = answers_.constFind(q.id);
    // nullopt marks a question with no recorded answer.
    const std::optional<int> chosen = c == answers_.cend() ? std::nullopt : std::optional(*c);
    const auto p = result_.results.constFind(q.id);
    // Points into result_.results; used only within this iteration, while nothing changes the
    // hash.
    const AnswerPack* pack = p == result_.results.cend() ? nullptr : &*p;
    const auto mark = mock_rules::rowMark(chosen, pack);
    out << QVariantMap{{"index", i},
                       {"title", mock_rules::reviewTitle(i, q.question)},
                       {"subtitle", mock_rules::reviewSubtitle(chosen, pack)},
                       {"mark", mark == mock_rules::RowMark::NotAnswered ? QStringLiteral("blank")
                                : mark == mock_rules::RowMark::Right     ? QStringLiteral("right")
                                                                     : QStringLiteral("wrong")}};
  }
  return out;
}

QVariantMap MockResultsController::reviewInputs(int index) const {
  // Keys match MockReviewController's properties; the index is passed unchecked, as the review
  // page clamps it.
  return {{"questions", paper_.questionList()},
          {"start", index},
          {"answers", mock_inputs::answersToVariant(answers_)},
          {"results", result_.resultMap()}};
}

// ---- MockReviewController

MockReviewController::MockReviewController(QObject* parent) : QObject(parent) {}

QVariant MockReviewController::questionsVariant() const {
  QVariantList out;
  for (const Question& q : questions_) out << QVariant::fromValue(q);
  return out;
}

void MockReviewController::setQuestions(const QVariant& v) {
  setQuestions(mock_inputs::questionsFrom(v));
}

void MockReviewController::setQuestions(QList<Question> questions) {
  questions_ = std::move(questions);
  // Whatever order QML sets them in, the index ends at start clamped to the current list: start 5
  // set before questions gives 0 at first, then 5 (or the last index) once the questions arrive.
  index_ = start_;
  clampIndex();
  emit inputsChanged();
  emit changed();
}

void MockReviewController::setStart(int s) {
  // Setting start also moves the current question there.
  start_ = s;
  index_ = s;
  clampIndex();
  emit inputsChanged();
  emit changed();
}

void MockReviewController::setAnswers(const QVariant& v) {
  setAnswers(mock_inputs::answersFrom(v));
}

void MockReviewController::setAnswers(QHash<QString, int> answers) {
  answers_ = std::move(answers);
  emit inputsChanged();
  emit changed();
}

QVariant MockReviewController::resultsVariant() const {
  QVariantMap out;
  for (auto it = results_.cbegin(); it != results_.cend(); ++it)
    out.insert(it.key(), QVariant::fromValue(it.value()));
  return out;
}

void MockReviewController::setResults(const QVariant& v) { setResults(mock_inputs::packsFrom(v)); }

void MockReviewController::setResults(QHash<QString, AnswerPack> results) {
  results_ = std::move(results);
  emit inputsChanged();
  emit changed();
}

void MockReviewController::clampIndex() {
  // With 3 questions an index of 7 becomes 2 and -1 becomes 0; an empty list gives 0.
  index_ = questions_.isEmpty() ? 0 : std::clamp(index_, 0, int(questions_.size()) - 1);
}

QVariant MockReviewController::currentQuestion() const {
  // Covers the empty list, where index_ is 0 but there is no question.
  if (index_ < 0 || index_ >= questions_.size()) return {};
  return QVariant::fromValue(questions_.at(index_));
}

QString MockReviewController::currentId() const {
  if (index_ < 0 || index_ >= questions_.size()) return {};
  return questions_.at(index_).id;
}

// -1 when the question was not answered or there is no current question.
int MockReviewController::currentChosen() const { return answers_.value(currentId(), -1); }

QVariant MockReviewController::currentPack() const {
  const auto it = results_.constFind(currentId());
  return it == results_.cend() ? QVariant() : QVariant::fromValue(*it);
}

QString MockReviewController::mainText() const {
  // An empty list gives count() - 1 = -1, so the button reads "Close".
  return index_ >= count() - 1 ? QStringLiteral("Close") : QStringLiteral("Next");
}

void MockReviewController::back() {
  if (!canBack()) return;
  --index_;
  emit changed();
}

void MockReviewController::activateMain() {
  // Last question (or none): the page is asked to close instead of advancing.
  if (index_ >= count() - 1) {
    emit closeRequested();
    return;
  }
  ++index_;
  emit changed();
}

bool MockReviewController::handleKey(int key, int modifiers) {
  // Ctrl and Alt combinations are left to other handlers; Shift does not block the arrows.
  if (Qt::KeyboardModifiers(modifiers) & (Qt::ControlModifier | Qt::AltModifier)) return false;
  if (key == Qt::Key_Left && canBack()) {
    back();
    return true;
  }
  // Right never closes the page: only where "Next" is on screen.
  if (key == Qt::Key_Right && index_ < count() - 1) {
    activateMain();
    return true;
  }
  return false;
}
