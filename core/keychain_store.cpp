#include "keychain_store.h"

#include "chunked_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

template <typename JobT> QCoro::Task<> run(JobT &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    // Some back-ends finish inside start(); only wait when the job is still running.
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, [&finished] { finished = true; });
    job.start();
    if (!finished) co_await qCoro(&job, &QKeychain::Job::finished);
}

[[noreturn]] void fail(const QKeychain::Job &job)
{
    throw StoreError(
        QStringLiteral("armazenamento protegido indisponivel (%1)").arg(int(job.error())).toStdString());
}

} // namespace

KeychainStore::KeychainStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    co_await run(job);
    if (job.error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job.error() != QKeychain::NoError) fail(job);
    co_return job.textData();
}

QCoro::Task<> KeychainStore::write(QString key, QString value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    co_await run(job);
    if (job.error() != QKeychain::NoError) fail(job);
}

QCoro::Task<> KeychainStore::remove(QString key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    co_await run(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) fail(job);
}

std::unique_ptr<SecureStore> makePlatformStore()
{
    return std::make_unique<ChunkedStore>(std::make_unique<KeychainStore>());
}
