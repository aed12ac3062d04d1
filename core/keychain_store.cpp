/*
 * Runs each read, write or delete as a QtKeychain job inside a coroutine. Every operation builds
 * its job, awaits run, and then looks at the job's error, since run itself does not report
 * failures. Errors become a StoreError carrying the text for the user, except that a missing entry
 * is a normal result for read and remove.
 */
#include "keychain_store.h"

#include "chunked_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

template <typename JobT> QCoro::Task<> run(JobT &job)
{
    // The jobs are locals of the calling coroutine, so they must not delete themselves when they
    // finish.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    // Some back-ends finish inside start(); only wait when the job is still running.
    bool finished = false;
    // Connected before start so that an immediate finish is seen; awaiting a signal already
    // emitted would never resume.
    QObject::connect(&job, &QKeychain::Job::finished, [&finished] { finished = true; });
    job.start();
    if (!finished) co_await qCoro(&job, &QKeychain::Job::finished);
}

[[noreturn]] void fail(const QKeychain::Job &job)
{
    throw StoreError(keychainFailureText(int(job.error())).toStdString());
}

} // namespace

QString keychainFailureText(int error)
{
    switch (error) {
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("o acesso ao chaveiro do sistema foi negado; permita o acesso quando o sistema "
                              "pedir e tente de novo");
    case QKeychain::AccessDenied:
        return QStringLiteral(
            "o chaveiro do sistema (armazenamento protegido) esta bloqueado; desbloqueie-o e "
            "tente de novo");
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("o chaveiro do sistema (armazenamento protegido) nao esta disponivel; "
                              "verifique se ele esta ativo e desbloqueado e tente de novo");
    case QKeychain::NotImplemented:
        return QStringLiteral("este sistema nao oferece um chaveiro (armazenamento protegido) para guardar "
                              "as configuracoes");
    default:
        // Without a running Secret Service every job fails with OtherError.
        return QStringLiteral(
                   "o chaveiro do sistema (armazenamento protegido) esta indisponivel ou bloqueado "
                   "(erro %1); desbloqueie-o e tente de novo")
            .arg(error);
    }
}

KeychainStore::KeychainStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    co_await run(job);
    // Must be tested before the general error check, so that a key never stored gives no value
    // rather than a failure.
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
    // Removing an absent key succeeds, so a removal can be repeated.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) fail(job);
}

std::unique_ptr<SecureStore> makePlatformStore()
{
    // Callers hold only the outer store, which owns the keychain one.
    return std::make_unique<ChunkedStore>(std::make_unique<KeychainStore>());
}
