// Small helpers shared by the test programs.
#pragma once

#include "app_config.h"
#include "memory_store.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTest>
#include <exception>
#include <functional>
#include <optional>

// Runs a task to its end inside a nested event loop and rethrows what it failed with.
// (QCoro::waitFor never returns when the task throws.)
template <typename T> T awaitTask(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner(); // the closure outlives the coroutine: we do not return before it ends
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Runs a task and returns the exception's text it failed with ("" when it did not fail).
QString failureOf(QCoro::Task<> &&task);

// An AppConfig over an in-memory store, with the store reachable for inspection.
struct TestConfig
{
    MemoryStore *store;
    std::unique_ptr<AppConfig> config;

    TestConfig();
    // Configured for a backend at `baseUrl` with the key "test-key".
    static TestConfig configured(const QString &baseUrl, const QString &apiKey = QStringLiteral("test-key"));
};

// A store that forwards to one the test keeps, so a second AppConfig (a restart) sees the same data.
class BorrowedStore : public SecureStore
{
public:
    explicit BorrowedStore(SecureStore *inner) : m_inner(inner) {}
    QCoro::Task<std::optional<QString>> read(QString key) override { co_return co_await m_inner->read(key); }
    QCoro::Task<> write(QString key, QString value) override { co_await m_inner->write(key, value); }
    QCoro::Task<> remove(QString key) override { co_await m_inner->remove(key); }

private:
    SecureStore *m_inner;
};

// Waits until `condition` holds, spinning the event loop; false after `timeoutMs`.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000);
