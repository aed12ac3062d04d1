/*
 * Keeps values in memory behind the same coroutine interface as the keychain, with delays and
 * failures that can be switched on. Each operation logs itself, pauses, checks for a failure and
 * only then touches the values.
 */
#include "memory_store.h"

#include "keychain_store.h"

#include <QCoroTimer>
#include <QTimer>

namespace {

// Fails as the platform's store does when no keyring answers.
[[noreturn]] void fail()
{
    throw StoreError(keychainFailureText(7).toStdString());
}

} // namespace

QCoro::Task<> MemoryStore::pause() const
{
    // Without a delay the operation completes without going back to the event loop.
    if (delayMs <= 0) co_return;
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(delayMs);
    co_await wait;
}

QCoro::Task<std::optional<QString>> MemoryStore::read(QString key)
{
    log.append(QStringLiteral("read ") + key);
    co_await pause();
    // Checked after the pause, so a failure switched on during the wait still applies.
    if (failAll || failingReads.contains(key)) fail();
    const auto it = values.constFind(key);
    if (it == values.constEnd()) co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemoryStore::write(QString key, QString value)
{
    log.append(QStringLiteral("write ") + key);
    co_await pause();
    if (failAll || failingWrites.contains(key)) fail();
    values.insert(key, value);
    co_return;
}

QCoro::Task<> MemoryStore::remove(QString key)
{
    log.append(QStringLiteral("remove ") + key);
    co_await pause();
    if (failAll || failingWrites.contains(key)) fail();
    values.remove(key);
    co_return;
}
