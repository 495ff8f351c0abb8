/*
 * Drives the mock exams tab and the rules page of one format. MockPageController reads formats,
 * mock summaries and the session from an AppState, either the one set or AppState::instance(), and
 * connects to it lazily on first access; every state notification re-emits changed. When the
 * session, account or newest marking differs, or the router returns to depth zero while the tab is
 * shown, it asks the bank for a running paper through a coroutine guarded by a generation counter.
 * Two single-shot timers follow that paper: expiry_ fires just after its end, then marked_
 * requests refreshes until the summaries hold an entry dated at the paper's end.
 * MockInstructionsController turns a format handed over from QML into the rules page's texts.
 */
#include "features/mock_exam/mock_page_controller.h"

#include <QJSValue>
#include <QJsonObject>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdlib>

#include "data/app_state.h"
#include "data/bank.h"
#include "features/mock_exam/mock_exam_controller.h"
#include "features/mock_exam/mock_rules.h"
#include "shell/router.h"

Q_LOGGING_CATEGORY(lcMockPage, "corvane.mock.page")

MockPageController::MockPageController(QObject* parent) : QObject(parent) {
  // Both timers are single-shot and are re-armed from loadOpenPaper and onExpired, so each loaded
  // paper arms them again rather than leaving them repeating.
  expiry_.setSingleShot(true);
  connect(&expiry_, &QTimer::timeout, this, &MockPageController::onExpired);
  marked_.setSingleShot(true);
  connect(&marked_, &QTimer::timeout, this, &MockPageController::askForTheMarking);
  // Back on the tab from the pages above it: a paper may have been left, or made by a start
  // whose reply never came (the service has it, the app does not), which is then offered.
  connect(Router::instance(), &Router::depthChanged, this, [this] {
    // shown_ is written from QML; depth 0 means the tab itself is the top page again, so a paper
    // left or started from the pages above can be offered.
    if (shown_ && Router::instance()->depth() == 0) refreshOpenPaper();
  });
}

void MockPageController::onExpired() {
  // Once now() passes ends_at, hasOpenPaper turns false, so the resume card drops on this
  // notification.
  emit changed();
  // Ran out while offered for resuming: nobody submits it, the service marks it.
  markTries_ = 0;
  // The wait aims at endsAt_ plus the service's grace. For example, with endsAt_ 100000 and now
  // 110000 the wait is 100000 + 31000 - 110000 = 21000 ms; a late call gives a negative wait and
  // fires at once, and the clamp keeps it at most 31000.
  const qint64 wait = endsAt_ + kMarkedAfterMs - now();
  marked_.start(int(std::clamp<qint64>(wait, 0, kMarkedAfterMs)));
}

void MockPageController::askForTheMarking() {
  AppState* state = appState();
  if (!state || !state->opened()) return;
  // The service marks the paper dated at its end. Until the figures hold it, ask again a few
  // times: this device's clock may run ahead of the service's, or a refresh may fail.
  const QList<MockSummary> list = mocks();
  if (std::any_of(list.cbegin(), list.cend(), [this](const MockSummary& m) {
        // A summary within one second of the paper's end is taken as its marking, which stops the
        // retries.
        return std::abs(m.at.toMSecsSinceEpoch() - endsAt_) < 1000;
      }))
    return;
  // Post-increment lets tries 0 to 3 through, so at most four refreshes follow one expiry.
  if (markTries_++ >= kMarkTries) return;
  state->requestRefresh();
  marked_.start(markRetryMs_);
}

void MockPageController::setAppState(AppState* state) {
  // Drops every connection from the previous state to this object, so its notifications stop
  // reaching onStateChanged.
  if (state_) disconnect(state_, nullptr, this, nullptr);
  state_ = state;
  connected_ = false;
  // Called for its side effect: it connects to the new state now rather than on the first property
  // read.
  appState();
}

AppState* MockPageController::appState() const {
  // A null or destroyed state_ (the QPointer clears itself) falls back to the global instance.
  AppState* state = state_ ? state_.data() : AppState::instance();
  if (!connected_ && state) {
    // The connection is made lazily from const getters, hence the cast.
    auto* self = const_cast<MockPageController*>(this);
    connect(state, &AppState::changed, self, &MockPageController::onStateChanged);
    connect(state->bank(), &RemoteBank::formatsChanged, self, &MockPageController::changed);
    self->connected_ = true;
  }
  return state;
}

qint64 MockPageController::now() const {
  // A clock set with setClock replaces the device clock for hasOpenPaper and both timers.
  return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch();
}

// seen_ starts empty, so this first pass always looks for a running paper.
void MockPageController::componentComplete() { onStateChanged(); }

QList<MockSummary> MockPageController::mocks() const {
  const AppState* state = appState();
  // Without analytics the list is empty, which hides the recent results and the bars.
  if (!state || !state->analytics()) return {};
  return state->analytics()->mocks;
}

void MockPageController::onStateChanged() {
  emit changed();
  const AppState* state = appState();
  if (!state) return;
  // A new session or a newly marked paper may have opened or closed one.
  const QList<MockSummary> list = mocks();
  // The key changes only when the opened flag, the email, the number of summaries or the first
  // summary's time changes; repeated notifications with the same key do not ask the service again.
  const QString seen = QStringLiteral("%1|%2|%3|%4")
                           .arg(state->opened())
                           .arg(state->email())
                           .arg(list.size())
                           .arg(list.isEmpty() ? QString() : list.first().at.toString(Qt::ISODate));
  if (seen == seen_) return;
  seen_ = seen;
  refreshOpenPaper();
}

// ---- What the tab shows

QString MockPageController::intro() const { return mock_rules::kIntro; }

QVariantList MockPageController::formats() const {
  QVariantList out;
  const AppState* state = appState();
  if (!state) return out;
  for (const MockFormat& f : state->bank()->formats())
    out << QVariantMap{{"format", QVariant::fromValue(f)},
                       {"title", f.name},
                       {"subtitle", mock_rules::formatSubtitle(f)}};
  return out;
}

bool MockPageController::hasOpenPaper() const {
  // A paper left or marked in this run is hidden even while the service still reports it.
  return openPaper_ && !MockExamController::leftPapers().contains(openPaper_->id) &&
         !MockExamController::markedPapers().contains(openPaper_->id) &&
         openPaper_->ends_at.toMSecsSinceEpoch() > now();
}

QString MockPageController::resumeTitle() const { return QStringLiteral("Paper in progress"); }

QString MockPageController::resumeSubtitle() const {
  return hasOpenPaper() ? mock_rules::resumeSubtitle(*openPaper_) : QString();
}

bool MockPageController::recentVisible() const { return !mocks().isEmpty(); }

bool MockPageController::barsVisible() const { return mocks().size() >= 2; }

QVariantList MockPageController::barValues() const {
  QVariantList out;
  for (int v : mock_rules::barValues(mocks())) out << v;
  return out;
}

QVariantList MockPageController::recentRows() const {
  QVariantList out;
  const QList<MockSummary> list = mocks();
  // Capped at kRecentRows rows, taken from the front of the list.
  for (int i = 0; i < list.size() && i < mock_rules::kRecentRows; ++i)
    out << QVariantMap{{"title", mock_rules::recentTitle(list.at(i))},
                       {"subtitle", mock_rules::recentSubtitle(list.at(i))}};
  return out;
}

QVariantMap MockPageController::resumeInputs() const {
  // An empty map means there is nothing to take up.
  if (!hasOpenPaper()) return {};
  MockFormat format;
  format.code = openPaper_->format;
  format.name = openPaper_->name;
  format.questions = openPaper_->questions;
  format.minutes = openPaper_->minutes;
  // Only the description comes from the bank's current format of the same code; a code no longer
  // listed leaves it empty.
  if (const AppState* state = appState())
    for (const MockFormat& f : state->bank()->formats())
      if (f.code == format.code) {
        // The paper's own length stands, whatever the format says now.
        format.description = f.description;
        break;
      }
  return {{"format", QVariant::fromValue(format)}, {"resumeId", openPaper_->id}};
}

// ---- The running paper

void MockPageController::refreshOpenPaper() { loadOpenPaper(); }

QCoro::Task<void> MockPageController::loadOpenPaper() {
  AppState* state = appState();
  // Signed out or no session: any remembered paper is dropped at once.
  if (!state || !state->opened() || !state->signedIn()) {
    openPaper_.reset();
    emit changed();
    co_return;
  }
  // A later call bumps generation_, so a reply arriving after it is discarded; self covers the
  // controller being destroyed during the await.
  const quint64 generation = ++generation_;
  QPointer<MockPageController> self(this);
  std::optional<OpenPaper> paper;
  bool failed = false;
  try {
    paper = co_await state->bank()->openMock();
  } catch (const std::exception& e) {
    // The tab then simply offers nothing to resume.
    qCWarning(lcMockPage) << "looking for a running paper failed:" << e.what();
    failed = true;
  }
  if (!self || generation != generation_) co_return;
  // A failed lookup keeps the previous openPaper_ and emits nothing.
  if (failed) co_return;
  openPaper_ = std::move(paper);
  // Left in this run, yet still open on the service: the tries to give it up had failed.
  if (openPaper_ && MockExamController::leftPapers().contains(openPaper_->id))
    MockExamController::giveUp(appState() ? appState()->bank() : nullptr, openPaper_->id);
  if (openPaper_) {
    endsAt_ = openPaper_->ends_at.toMSecsSinceEpoch();
    const qint64 left = endsAt_ - now();
    if (left > 0)
      expiry_.start(int(std::min<qint64>(left + 1, 24LL * 3600 * 1000)));
    else
      onExpired();
  } else {
    expiry_.stop();
  }
  emit changed();
}

// ---- MockInstructionsController

MockInstructionsController::MockInstructionsController(QObject* parent) : QObject(parent) {}

// Accepts a MockFormat value, or a JS object or map in the service's JSON shape.
void MockInstructionsController::setFormat(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<MockFormat>()) {
    format_ = v.value<MockFormat>();
  } else {
    const QVariantMap map = v.metaType() == QMetaType::fromType<QJSValue>()
                                ? v.value<QJSValue>().toVariant().toMap()
                                : v.toMap();
    try {
      format_ = MockFormat::fromJson(QJsonObject::fromVariantMap(map));
    } catch (const std::exception&) {
      // An unreadable map resets the page to a default-constructed format rather than keeping the
      // previous one.
      format_ = {};
    }
  }
  emit changed();
}

QString MockInstructionsController::perQuestionText() const {
  return mock_rules::perQuestionText(format_.minutes, format_.questions);
}

QStringList MockInstructionsController::rules() const { return mock_rules::kRules; }
