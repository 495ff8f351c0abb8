/*
 * Turns the view's inputs (question, answer pack, chosen index, number and total) into display
 * strings, colours and row maps, mostly by delegating to question_rules. Each setter compares
 * before storing, so inputsChanged fires only on a real change. metaChanged also follows
 * AppState::changed, because subtopic names come from the store. Strike-outs live in struck_ and
 * are cleared when a question with another id arrives. Getters recompute on every read; only the
 * AppState connection is kept between calls.
 */
#include "features/question_view/question_presenter.h"

#include <QVariantMap>

#include "build_settings.h"
#include "core/theme.h"
#include "data/app_state.h"
#include "features/common/links.h"
#include "features/question_view/question_rules.h"

using namespace question_rules;

QuestionPresenter::QuestionPresenter(QObject* parent) : QObject(parent) {}

// Clearing stateConnected_ makes the next appState() call connect to the new state's changed
// signal.
void QuestionPresenter::setAppState(AppState* state) {
  state_ = state;
  stateConnected_ = false;
  emit metaChanged();
}

AppState* QuestionPresenter::appState() const {
  // The state is resolved lazily inside a const getter, so state_ is mutable and the connect goes
  // through const_cast; it is connected once for each state that is set.
  if (!state_) state_ = AppState::instance();
  if (!stateConnected_ && state_) {
    // Subtopic names arrive with the catalogue; the meta line follows every notification.
    auto* self = const_cast<QuestionPresenter*>(this);
    connect(state_, &AppState::changed, self, &QuestionPresenter::metaChanged);
    self->stateConnected_ = true;
  }
  return state_;
}

void QuestionPresenter::setQuestion(const QVariant& v) {
  Question q = v.value<Question>();
  // An equal question emits nothing. A changed question with the same id keeps its strike-outs but
  // still re-emits both signals.
  if (q == question_) return;
  // Strike-outs belong to the question they were made on.
  if (q.id != question_.id) struck_.clear();
  question_ = std::move(q);
  emit inputsChanged();
  emit metaChanged();
}

QVariant QuestionPresenter::packVariant() const {
  return pack_ ? QVariant::fromValue(*pack_) : QVariant();
}

void QuestionPresenter::setPack(const QVariant& v) {
  std::optional<AnswerPack> pack;
  // A QVariant that does not hold an AnswerPack (null, undefined from QML, or another type) clears
  // the pack.
  if (v.metaType() == QMetaType::fromType<AnswerPack>()) pack = v.value<AnswerPack>();
  if (pack == pack_) return;
  pack_ = std::move(pack);
  emit inputsChanged();
}

void QuestionPresenter::setChosen(int index) {
  // Every negative index means nothing is picked, so -1 and -5 both become nullopt and read back
  // as -1.
  const std::optional<int> c = index >= 0 ? std::optional<int>(index) : std::nullopt;
  if (c == chosen_) return;
  chosen_ = c;
  emit inputsChanged();
}

void QuestionPresenter::setNumber(int n) {
  if (n == number_) return;
  number_ = n;
  emit inputsChanged();
}

void QuestionPresenter::setTotal(int n) {
  if (n == total_) return;
  total_ = n;
  emit inputsChanged();
}

QString QuestionPresenter::header() const { return question_rules::header(number_, total_); }

QString QuestionPresenter::metaLine() const {
  AppState* state = appState();
  // The lookup yields nullopt when there is no state or the id is unknown, and metaLine then
  // leaves the name out.
  return question_rules::metaLine(question_, [state](const QString& id) -> std::optional<QString> {
    if (!state) return std::nullopt;
    if (const auto sub = state->subcategory(id)) return sub->name;
    return std::nullopt;
  });
}

QString QuestionPresenter::creditLine() const {
  if (!question_.credit) return {};
  return QStringLiteral("Image: %1").arg(*question_.credit);
}

QVariantList QuestionPresenter::options() const {
  QVariantList out;
  const AnswerPack* pack = pack_ ? &*pack_ : nullptr;
  // Rows are capped at kMaxOptions, so each option shown has a letter; extra options are not
  // listed.
  for (int i = 0; i < question_.options.size() && i < kMaxOptions; ++i) {
    const bool isChosen = chosen_ && *chosen_ == i;
    const Verdict v = verdictOf(i, pack, chosen_);
    const OptionLook look = optionLook(isChosen, v);
    out << QVariantMap{
        {"index", i},
        {"letter", letter(i)},
        {"text", question_.options.at(i)},
        {"chosen", isChosen},
        {"struck", struck_.contains(i)},
        {"verdict", v == Verdict::Right   ? QStringLiteral("right")
                    : v == Verdict::Wrong ? QStringLiteral("wrong")
                                          : QString()},
        {"border", look.border},
        {"borderWidth", look.borderWidth},
        {"fill", look.fill},
        {"badgeFill", look.badgeFill},
        {"badgeText", look.badgeText},
    };
  }
  return out;
}

QString QuestionPresenter::verdictText() const {
  return pack_ ? verdictLine(*pack_, chosen_).text : QString();
}

QString QuestionPresenter::verdictIcon() const {
  return pack_ ? verdictLine(*pack_, chosen_).icon : QString();
}

QColor QuestionPresenter::verdictColour() const {
  if (!pack_) return {};
  switch (verdictLine(*pack_, chosen_).tone) {
    case VerdictLine::Correct:
      return QColor::fromRgba(kRight);
    case VerdictLine::Incorrect:
      return QColor::fromRgba(kWrong);
    case VerdictLine::NotAnswered:
      break;
  }
  // NotAnswered falls through to black at 0.54 alpha.
  return QColor::fromRgbF(0, 0, 0, 0.54f);
}

QVariantList QuestionPresenter::noteRows() const {
  QVariantList out;
  if (!pack_) return out;
  for (const NoteRow& r :
       question_rules::noteRows(*pack_, static_cast<int>(question_.options.size()))) {
    // The note is HTML-escaped before newlines become <br>, so stored markup shows literally:
    // "a<b\nc" becomes "a&lt;b<br>c".
    const QColor colour = r.isAnswer ? QColor::fromRgba(kRight) : QColor::fromRgba(theme::kMaroon);
    // One paragraph: the letter and two spaces in extra-bold, then the note as stored.
    const QString html =
        QStringLiteral("<span style=\"font-weight:800; color:%1\">%2&nbsp;&nbsp;</span>%3")
            .arg(colour.name(), r.letter,
                 r.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    out << QVariantMap{
        {"letter", r.letter}, {"text", r.text}, {"letterColour", colour}, {"html", html}};
  }
  return out;
}

QVariantList QuestionPresenter::references() const {
  QVariantList out;
  if (!pack_) return out;
  for (const ReferenceLine& r :
       referenceLines(*pack_, QString::fromUtf8(build_settings::kArticlePrefix)))
    out << QVariantMap{{"citation", r.citation}, {"link", r.link.toString()}};
  return out;
}

QString QuestionPresenter::reviewedLine() const {
  return pack_ ? question_rules::reviewedLine(*pack_) : QString();
}

double QuestionPresenter::pictureMaxHeight(double viewHeight, double besideHeight) const {
  return question_rules::pictureMaxHeight(viewHeight, besideHeight);
}

void QuestionPresenter::openReference(int index) const {
  if (!pack_) return;
  // The index refers to the list references() exposes, rebuilt here in the same order. An
  // out-of-range index or a line without a link does nothing.
  const auto lines = referenceLines(*pack_, QString::fromUtf8(build_settings::kArticlePrefix));
  if (index < 0 || index >= lines.size() || lines.at(index).link.isEmpty()) return;
  Links::instance()->open(lines.at(index).link.toString());
}

void QuestionPresenter::toggleStrike(int index) {
  if (index < 0 || index >= std::min<int>(int(question_.options.size()), kMaxOptions)) return;
  // QSet::remove returns false when the index is absent, so one call strikes a clear option and
  // restores a struck one.
  if (!struck_.remove(index)) struck_.insert(index);
  emit inputsChanged();
}

bool QuestionPresenter::strikeByKey(int key, int modifiers, bool allowed) {
  const auto mods = Qt::KeyboardModifiers(modifiers);
  // Shift is required, and Ctrl, Alt or Meta on top of it makes the key go unused (returns false).
  if (!allowed || !(mods & Qt::ShiftModifier) ||
      (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return false;
  // Qt::Key_A to Key_E are consecutive, so Shift+C gives index 2. A letter past the options shown
  // is refused and the key is left for other handlers.
  if (key < Qt::Key_A || key > Qt::Key_E) return false;
  const int index = key - Qt::Key_A;
  if (index >= std::min<int>(int(question_.options.size()), kMaxOptions)) return false;
  toggleStrike(index);
  return true;
}
