#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <QPointer>

#include "client_private.h"

namespace backend {

MemorySessionStore::MemorySessionStore(std::optional<QByteArray> initial)
    : _data(std::move(initial)) {}

QCoro::Task<std::optional<QByteArray>> MemorySessionStore::load() { co_return _data; }

QCoro::Task<void> MemorySessionStore::save(QByteArray serialised) {
  _data = std::move(serialised);
  co_return;
}

QCoro::Task<void> MemorySessionStore::clear() {
  _data.reset();
  co_return;
}

namespace {

// Runs one keychain job to its end. The job deletes itself afterwards.
QCoro::Task<std::pair<QKeychain::Error, QString>> run(QKeychain::Job* job) {
  job->setAutoDelete(false);
  // Tokens go to the OS store or nowhere: never to QtKeychain's plain-text fallback.
  job->setInsecureFallback(false);
  QPointer<QKeychain::Job> guard(job);
  job->start();
  co_await qCoro(job, &QKeychain::Job::finished);
  if (!guard) co_return std::pair{QKeychain::OtherError, str("job vanished")};
  auto result = std::pair{job->error(), job->errorString()};
  job->deleteLater();
  co_return result;
}

bool unavailable(QKeychain::Error e) {
  return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented ||
         e == QKeychain::OtherError || e == QKeychain::AccessDenied ||
         e == QKeychain::AccessDeniedByUser;
}

}  // namespace

KeychainSessionStore::KeychainSessionStore(QString service, QString key)
    : _service(std::move(service)), _key(std::move(key)) {}

void KeychainSessionStore::_fallBack(const QString& reason) {
  if (_inMemory) return;
  _inMemory = true;
  qCWarning(lcBackend).noquote()
      << QStringLiteral(
             "The OS credential store is unavailable (%1); the sign-in is kept in "
             "memory for this run only.")
             .arg(reason);
}

QCoro::Task<KeychainSessionStore::OsResult> KeychainSessionStore::osRead() {
  auto* job = new QKeychain::ReadPasswordJob(_service);
  job->setKey(_key);
  // The job's result is read before it is let go.
  QPointer<QKeychain::ReadPasswordJob> guard(job);
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->start();
  co_await qCoro(static_cast<QKeychain::Job*>(job), &QKeychain::Job::finished);
  if (!guard) co_return OsResult{OsOutcome::Failed, str("job vanished")};
  const QKeychain::Error error = job->error();
  OsResult r{OsOutcome::Done, error == QKeychain::NoError ? job->textData() : job->errorString()};
  job->deleteLater();
  if (error == QKeychain::EntryNotFound)
    r.outcome = OsOutcome::NotFound;
  else if (error != QKeychain::NoError)
    r.outcome = unavailable(error) ? OsOutcome::Unavailable : OsOutcome::Failed;
  co_return r;
}

QCoro::Task<KeychainSessionStore::OsResult> KeychainSessionStore::osWrite(QString text) {
  auto* job = new QKeychain::WritePasswordJob(_service);
  job->setKey(_key);
  job->setTextData(text);
  const auto [error, why] = co_await run(job);
  if (error == QKeychain::NoError) co_return OsResult{OsOutcome::Done, {}};
  co_return OsResult{unavailable(error) ? OsOutcome::Unavailable : OsOutcome::Failed, why};
}

QCoro::Task<KeychainSessionStore::OsResult> KeychainSessionStore::osRemove() {
  auto* job = new QKeychain::DeletePasswordJob(_service);
  job->setKey(_key);
  const auto [error, why] = co_await run(job);
  if (error == QKeychain::NoError) co_return OsResult{OsOutcome::Done, {}};
  if (error == QKeychain::EntryNotFound) co_return OsResult{OsOutcome::NotFound, {}};
  co_return OsResult{unavailable(error) ? OsOutcome::Unavailable : OsOutcome::Failed, why};
}

QCoro::Task<std::optional<QByteArray>> KeychainSessionStore::load() {
  if (_inMemory) co_return _memory;
  const OsResult r = co_await osRead();
  if (r.outcome == OsOutcome::Done) co_return r.text.toUtf8();
  if (r.outcome == OsOutcome::NotFound) co_return std::nullopt;
  if (r.outcome == OsOutcome::Unavailable) _fallBack(r.text);
  co_return _inMemory ? _memory : std::nullopt;
}

QCoro::Task<void> KeychainSessionStore::save(QByteArray serialised) {
  if (!_inMemory) {
    const OsResult r = co_await osWrite(QString::fromUtf8(serialised));
    if (r.outcome == OsOutcome::Done) co_return;
    _fallBack(r.text);
  }
  _memory = std::move(serialised);
}

QCoro::Task<void> KeychainSessionStore::clear() {
  _memory.reset();
  // Kept in memory for this run, the OS store may still hold an earlier run's sign-in (its read
  // failed, say a locked keyring): a sign-out removes that one too, or it would sign the next
  // user in at the next start.
  const bool inMemory = _inMemory;
  const OsResult r = co_await osRemove();
  if (r.outcome == OsOutcome::Done || r.outcome == OsOutcome::NotFound) co_return;
  if (inMemory && r.outcome == OsOutcome::Unavailable) co_return;  // said once already
  qCWarning(lcBackend).noquote() << "Could not remove the stored sign-in:" << r.text;
}

}  // namespace backend
