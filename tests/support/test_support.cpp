/*
 * Lets synchronous test code work with coroutines and the event loop: tasks are run to their end,
 * and conditions are polled while events keep being handled.
 */
#include "test_support.h"

#include <QCoroTask>
#include <QElapsedTimer>

QString failureOf(QCoro::Task<> &&task)
{
    try {
        awaitTask(std::move(task));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

TestConfig::TestConfig()
{
    auto memory = std::make_unique<MemoryStore>();
    // The pointer is taken before ownership moves into the AppConfig, so it must not be used after
    // that object is gone.
    store = memory.get();
    config = std::make_unique<AppConfig>(std::move(memory));
}

TestConfig TestConfig::configured(const QString &baseUrl, const QString &apiKey)
{
    TestConfig test;
    test.store->values.insert(SettingsKey::baseUrl, baseUrl);
    test.store->values.insert(SettingsKey::apiKey, apiKey);
    awaitTask(test.config->load());
    return test;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    // A condition that already holds returns without running the event loop.
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QTest::qWait(5);
    }
    return true;
}
