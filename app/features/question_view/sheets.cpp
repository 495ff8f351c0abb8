#include "features/question_view/sheets.h"

#include <qcoro/qcorotask.h>

#include <QLoggingCategory>
#include <QVariantMap>
#include <algorithm>

#include "data/app_state.h"
#include "data/bank.h"
#include "features/common/toast.h"
#include "shell/router.h"

Q_LOGGING_CATEGORY(lcSheets, "corvane.sheets")

namespace sheets {

const QList<Reason>& reportReasons() {
  static const QList<Reason> kReasons = {
      {QStringLiteral("wrong_answer"), QStringLiteral("The answer looks wrong")},
      {QStringLiteral("outdated"), QStringLiteral("Out of date with current guidance")},
      {QStringLiteral("unclear"), QStringLiteral("The question is unclear")},
      {QStringLiteral("typo"), QStringLiteral("Spelling or wording")},
      {QStringLiteral("image"), QStringLiteral("Problem with the image")},
      {QStringLiteral("other"), QStringLiteral("Something else")},
  };
  return kReasons;
}

QString reportHeading(const Question& q) {
  if (q.ref >= 1) return QStringLiteral("Report a problem with Q%1").arg(q.ref);
  return QStringLiteral("Report a problem");
}

}  // namespace sheets

// ---- Note

NoteSheetController::NoteSheetController(QObject* parent) : QObject(parent) {}

RemoteBank* NoteSheetController::bank() const {
  return bank_ ? bank_.data() : AppState::instance()->bank();
}

void NoteSheetController::setQuestionId(const QString& id) {
  if (id == questionId_) return;
  questionId_ = id;
  emit questionIdChanged();
}

void NoteSheetController::setPending(int delta) {
  pending_ += delta;
  emit pendingChanged();
}

void NoteSheetController::load() { loadNote(); }

void NoteSheetController::save(const QString& text) { saveNote(text); }

namespace {

// The page a sheet was opened on (the top one; none on the home tabs). A save or report
// outlives the question's view (the set moves on to the next question while it is on its way):
// its outcome is told while that page is open, and not once it has been closed (left, or every
// page closed by a sign-out), even while its way off the screen still animates. Opened on the
// home tabs, it is told while the sheet's controller lives.
class OpeningPage {
 public:
  OpeningPage() {
    Router* router = Router::instance();
    onPage_ = router->depth() > 0;
    if (onPage_) page_ = router->pageAt(router->depth() - 1);
  }
  bool mayTell(bool sheetAlive) const {
    return onPage_ ? Router::instance()->isOpen(page_) : sheetAlive;
  }

 private:
  bool onPage_ = false;
  QPointer<QObject> page_;
};

}  // namespace

QCoro::Task<void> NoteSheetController::loadNote() {
  QPointer<NoteSheetController> self(this);
  const OpeningPage page;
  setPending(+1);
  std::optional<QString> note;
  bool ok = false;
  try {
    note = co_await bank()->note(questionId_);
    ok = true;
  } catch (const std::exception& e) {
    qCWarning(lcSheets) << "note could not be loaded:" << e.what();
  } catch (...) {
    qCWarning(lcSheets) << "note could not be loaded";
  }
  if (!self) co_return;
  // The sheet opens (or is dropped) before it learns that nothing is pending any more.
  if (!page.mayTell(true))
    ;  // no sheet over a page on its way out
  else if (ok)
    emit loaded(note.value_or(QString()));
  else
    Toast::show(sheets::kNoteLoadFailed);
  setPending(-1);
}

QCoro::Task<void> NoteSheetController::saveNote(QString text) {
  QPointer<NoteSheetController> self(this);
  const OpeningPage page;
  setPending(+1);
  bool ok = false;
  try {
    co_await bank()->saveNote(questionId_, text);
    ok = true;
  } catch (const std::exception& e) {
    qCWarning(lcSheets) << "note could not be saved:" << e.what();
  } catch (...) {
    qCWarning(lcSheets) << "note could not be saved";
  }
  if (!ok && page.mayTell(self)) Toast::show(sheets::kNoteSaveFailed);
  if (!self) co_return;
  if (ok) emit saved();
  setPending(-1);
}

// ---- Report

ReportSheetController::ReportSheetController(QObject* parent) : QObject(parent) {}

RemoteBank* ReportSheetController::bank() const {
  return bank_ ? bank_.data() : AppState::instance()->bank();
}

void ReportSheetController::setQuestion(const QVariant& v) {
  question_ = v.value<Question>();
  emit questionChanged();
}

QVariantList ReportSheetController::reasons() const {
  QVariantList out;
  for (const sheets::Reason& r : sheets::reportReasons())
    out << QVariantMap{{"key", r.key}, {"label", r.label}};
  return out;
}

void ReportSheetController::setReason(const QString& key) {
  if (key == reason_) return;
  const auto& all = sheets::reportReasons();
  if (std::none_of(all.begin(), all.end(), [&](const sheets::Reason& r) { return r.key == key; }))
    return;
  reason_ = key;
  emit reasonChanged();
}

void ReportSheetController::setDetails(const QString& text) {
  const QString limited = text.left(sheets::kReportDetailsMaxLength);
  if (limited == details_) return;
  details_ = limited;
  emit detailsChanged();
}

void ReportSheetController::send() { sendReport(question_.id, reason_, details_.trimmed()); }

QCoro::Task<void> ReportSheetController::sendReport(QString questionId, QString reason,
                                                    QString details) {
  QPointer<ReportSheetController> self(this);
  const OpeningPage page;
  ++pending_;
  emit pendingChanged();
  bool ok = false;
  try {
    co_await bank()->report(questionId, reason, details);
    ok = true;
  } catch (const std::exception& e) {
    qCWarning(lcSheets) << "report could not be sent:" << e.what();
  } catch (...) {
    qCWarning(lcSheets) << "report could not be sent";
  }
  if (page.mayTell(self)) Toast::show(ok ? sheets::kReportSent : sheets::kReportFailed);
  if (!self) co_return;
  --pending_;
  if (ok) emit sent();
  emit pendingChanged();
}
