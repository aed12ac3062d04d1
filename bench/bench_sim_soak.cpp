// Soak: the real console, logged in on the simulated call center, takes 200 calls rung at an
// accelerated pace. Prints the console's resident memory before and after, and how many calls
// it never read from the backend (a missed call). Needs Xvfb, xdotool and a keyring (as the
// end-to-end test); run by hand: build/bench/bench_sim_soak
#include "desktop_session.h"
#include "sim_process.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>
#include <benchmark/benchmark.h>

using Json = nlohmann::ordered_json;

namespace {

constexpr int kHost = 214;
constexpr int kCalls = 200;
// A call must outlast one ECCP poll (1.5 s) to be seen at all; the gap lets the console settle.
constexpr int kCallMs = 2000;
constexpr int kGapMs = 300;

QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

int countOf(const Json &log, const char *channel, const char *what)
{
    int n = 0;
    for (const Json &e : log)
        if (e["channel"] == channel &&
            (e.value("request", Json("")) == what || e.value("path", Json("")) == what))
            ++n;
    return n;
}

void BM_SimSoak(benchmark::State &state)
{
    const QString console = QCoreApplication::applicationDirPath() + QStringLiteral("/../norvi-console");
    if (!QFileInfo::exists(console) || !QFileInfo::exists(SimProcess::binary()) ||
        !DesktopSession::missingTools().isEmpty()) {
        state.SkipWithError(
            "needs norvi-console, norvi-sim, Xvfb, xdotool, dbus-run-session and gnome-keyring");
        return;
    }
    for (auto _ : state) {
        SimProcess sim;
        if (!sim.start(kHost, {QStringLiteral("--pin-wait-ms"), QStringLiteral("300")})) {
            state.SkipWithError("the sim did not start");
            return;
        }
        const Json session = sim.api("POST", "/auth/login",
                                     {{"username", SimProcess::user}, {"password", SimProcess::password}})
                                 .data();
        DesktopSession desktop;
        if (!desktop.startDisplay() ||
            !desktop.startConsole(console, QCoreApplication::applicationFilePath(),
                                  DesktopSession::seedArguments(sim.baseUrl(),
                                                                QString::fromLatin1(SimProcess::apiKey),
                                                                QString::fromLatin1(SimProcess::eccpUser),
                                                                QString::fromLatin1(SimProcess::eccpPassword),
                                                                QString::fromStdString(session.dump())))) {
            state.SkipWithError("the console did not start");
            return;
        }
        QString window;
        if (!QTest::qWaitFor(
                [&] { return !(window = desktop.findWindow(QStringLiteral("NORVI RADAVAZORO"))).isEmpty(); },
                20000)) {
            state.SkipWithError("no console window");
            return;
        }
        QTest::qWait(2500);
        const bool connected = desktop.clickUpwardsUntil(
            window, 215, 560, 150, [&] { return countOf(sim.requests(), "rest", "/agentlogin") > 0; });
        if (!connected ||
            !QTest::qWaitFor([&] { return countOf(sim.requests(), "eccp", "getagentstatus") >= 3; }, 20000)) {
            state.SkipWithError("the console did not reach the console screen");
            return;
        }
        QTest::qWait(3000); // the console's first loads settle
        const qint64 rssBefore = desktop.consoleRssKb();
        const qint64 firstSeq = sim.requests().back()["seq"].get<qint64>();

        const char *const kinds[] = {"campaign", "inbound", "survey", "queue"};
        int rung = 0;
        for (int i = 0; i < kCalls; ++i) {
            if (sim.control("POST", "/ring", {{"kind", kinds[i % 4]}, {"duration_ms", kCallMs}}).status ==
                200)
                ++rung;
            QTest::qWait(kCallMs + kGapMs);
        }
        QTest::qWait(3000);
        const qint64 rssAfter = desktop.consoleRssKb();

        // A call counts as seen when the console read the current call while it was up (or just
        // after: the read follows the poll that noticed it).
        const Json calls = sim.control("GET", "/calls").data();
        QList<qint64> reads;
        for (const Json &e : sim.requests(firstSeq))
            if (e["channel"] == "rest" && textOf(e["path"]).endsWith(QStringLiteral("/currentcall")))
                reads.append(e["at_ms"].get<qint64>());
        int missed = 0;
        for (const Json &call : calls) {
            const qint64 start = call["start_ms"].get<qint64>();
            const qint64 end = call["end_ms"].is_null() ? start + kCallMs : call["end_ms"].get<qint64>();
            if (std::none_of(reads.cbegin(), reads.cend(),
                             [&](qint64 t) { return t >= start && t <= end + 500; }))
                ++missed;
        }
        state.counters["calls_rung"] = rung;
        state.counters["calls_missed"] = missed;
        state.counters["rss_before_kb"] = double(rssBefore);
        state.counters["rss_after_kb"] = double(rssAfter);
        state.counters["rss_growth_kb"] = double(rssAfter - rssBefore);
    }
}
BENCHMARK(BM_SimSoak)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // Run again inside the console's desktop session to seed its store.
    if (const int seeded = DesktopSession::seedConsoleStoreMain(argc, argv); seeded >= 0) return seeded;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
