// Small helpers shared by the test programs.
#pragma once

#include "app_config.h"
#include "memory_store.h"

#include <QCoroTask>
#include <QTest>
#include <functional>

// Runs a task to its end inside a nested event loop.
template <typename T> T awaitTask(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}
inline void awaitTask(QCoro::Task<> &&task)
{
    QCoro::waitFor(std::move(task));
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

// Waits until `condition` holds, spinning the event loop; false after `timeoutMs`.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);
