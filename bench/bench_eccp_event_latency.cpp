// Time from the engine writing an `agentlinked` event for the watched agent to the client's
// status record with the new call on the feed: event read, poll sent, answer read, record out.
// Real TCP on loopback against the fake engine; the timer poll is pushed far away so only the
// event can bring the record.
#include "eccp_client.h"
#include "fake_eccp_engine.h"
#include "scaled_clock.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

void BM_AgentLinkedToStatus(benchmark::State &state)
{
    FakeEccpEngine engine(eccpTestHost(200));
    if (!engine.isListening()) {
        state.SkipWithError("cannot listen on 127.0.0.200:20005");
        return;
    }
    const QString channel = QStringLiteral("Agent/1001");
    engine.setAccount(QStringLiteral("console"), QStringLiteral("secret"));
    engine.setAgentStatus(channel, QStringLiteral("online"));

    TestConfig config;
    config.store->values.insert(SettingsKey::eccpUser, QStringLiteral("console"));
    config.store->values.insert(SettingsKey::eccpPassword, QStringLiteral("secret"));
    awaitTask(config.config->load());

    ScaledClock slow(1000.0); // polls 25 minutes apart: only events poll
    EccpClient client(engine.address(), *config.config);
    awaitTask(client.connect());

    QEventLoop loop;
    QString awaited;
    QObject::connect(&client, &EccpClient::statusStream, &loop, [&](const EccpAgentStatus &status) {
        if (status.call && status.call->callid == awaited) loop.quit();
    });
    client.watchAgent(QStringLiteral("1001"));

    QTimer guard;
    guard.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });

    std::vector<double> micros;
    qint64 call = 0;
    for (auto _ : state) {
        awaited = QString::number(++call);
        engine.setAgentStatus(channel, QStringLiteral("oncall"), awaited);
        QElapsedTimer clock;
        clock.start();
        engine.sendEvent(FakeEccpEngine::agentEvent("agentlinked", channel));
        guard.start(5000);
        loop.exec();
        guard.stop();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        micros.push_back(double(clock.nsecsElapsed()) / 1e3);
        if (timedOut) {
            state.SkipWithError("no status within 5 s");
            break;
        }
    }
    client.dispose();
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
}
BENCHMARK(BM_AgentLinkedToStatus)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
