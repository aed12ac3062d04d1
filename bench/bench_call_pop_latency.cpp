// Call pop latency of the console: from the ECCP status that carries a new call id to (a) the
// currentcall request reaching the backend and (b) the first frame that shows the customer's
// name. Real TCP (fake engine), real HTTP (fake backend), the real page.
//   build/bench/bench_call_pop_latency [calls]      (offscreen unless DISPLAY is set)
#include "fake_backend.h"
#include "fake_eccp_engine.h"
#include "home_screen.h"
#include "norvi_app.h"
#include "scaled_clock.h"
#include "test_support.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

bool showsText(QQuickItem *item, const QString &text)
{
    // isVisible() is also false under a hidden parent, so a name on a hidden page does not count.
    // The whole text has to be equal, not just contain the name.
    if (item->isVisible() && item->property("text").toString() == text) return true;
    for (QQuickItem *child : item->childItems())
        if (showsText(child, text)) return true;
    return false;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void report(const char *what, QList<double> values)
{
    std::sort(values.begin(), values.end());
    // Takes the value at index q * size: of 30 sorted values, 0.5 gives index 15 and 0.9 gives
    // index 27. The list must not be empty.
    const auto at = [&](double q) {
        return values[std::min<qsizetype>(values.size() - 1, qsizetype(q * values.size()))];
    };
    std::printf("%-34s median %7.2f ms   p90 %7.2f ms   max %7.2f ms\n", what, at(0.5), at(0.9),
                values.last());
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // An argument that is not a number reads as 0 and is raised to 3, so report() has values to
    // sort.
    const int calls = argc > 1 ? std::max(3, atoi(argv[1])) : 30;
    ScaledClock clock(0.1); // polls every 150 ms: only the time after the status counts

    const QString host = QStringLiteral("127.0.0.210");
    FakeEccpEngine engine(host);
    engine.setAccount("console", "s3cret");
    engine.setAgentStatus("Agent/1001", "online");
    FakeBackend backend(host);
    std::atomic<qint64> requestAt{0};
    std::atomic<int> callId{0};
    backend.on("GET", "/norvi-api/cclive/1001/pendingtab",
               ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
    backend.on("GET", "/norvi-api/cclive/1001/currentcall", [&](const RecordedRequest &) {
        // Kept as a raw tick count so that it fits an atomic; 0 means no request yet.
        requestAt = Clock::now().time_since_epoch().count();
        Json data = Json::object();
        data["call_id"] = callId.load();
        data["phone"] = "11955550100";
        // The name carries the call id, so the previous call's name still on screen cannot pass
        // for the new one.
        data["contact_name"] = "Cliente " + std::to_string(callId.load());
        Json answer = Json::object();
        answer["data"] = data;
        return ScriptedAnswer::json(answer);
    });

    TestConfig t = TestConfig::configured(backend.baseUrl());
    // The account is saved while t still owns the config; the next line moves it into the app.
    awaitTask(t.config->saveEccpAccount("console", "s3cret"));
    NorviApp app(std::move(t.config), std::nullopt);
    app.start(true);
    QQuickWindow *window = app.window();
    NorviApi api(app.config());
    AuthResult auth;
    auth.username = "bench";
    auth.agentNumber = "1001";
    auto *home = new HomeScreen(app.config(), api, auth);
    app.stack()->resetTo(home);
    // The first call waits until the page follows the engine live, or connecting would count as
    // latency.
    if (!waitUntil([&] { return home->following()->realtime(); }, 10000)) {
        std::fprintf(stderr, "the console did not reach the engine\n");
        return 1;
    }

    QList<double> toRequest, toFrame;
    Clock::time_point statusAt;
    QString expected;
    std::optional<Clock::time_point> drawnAt;
    QObject::connect(home->following()->eccp(), &EccpClient::statusStream, home,
                     [&](const EccpAgentStatus &status) {
                         // Timing starts when the console emits the status, not when the engine is
                         // told to send it. Only the first match counts, so a repeated status for
                         // the same call does not move the start.
                         if (status.call && status.call->callid == QString::number(callId) &&
                             statusAt == Clock::time_point())
                             statusAt = Clock::now();
                     });
    // frameSwapped can come from the render thread; with the window as context the lambda runs on
    // the window's thread, where the items may be read. After the first hit drawnAt is set and the
    // tree is no longer searched.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (!drawnAt && !expected.isEmpty() && showsText(window->contentItem(), expected))
            drawnAt = Clock::now();
    });
    for (int i = 1; i <= calls; ++i) {
        // Ids run from 1001. All marks are reset before setAgentStatus() announces the call, or
        // the last round's values would end the wait at once.
        callId = 1000 + i;
        expected = QStringLiteral("Cliente %1").arg(callId.load());
        statusAt = {};
        drawnAt.reset();
        requestAt = 0;
        engine.setAgentStatus("Agent/1001", "oncall", QString::number(callId));
        if (!waitUntil([&] { return drawnAt.has_value() && requestAt != 0; }, 10000)) {
            std::fprintf(stderr, "call %d was not shown\n", i);
            return 1;
        }
        // Both ends come from the same steady clock, so the stored ticks convert straight back to
        // a time point.
        toRequest.append(ms(Clock::time_point(Clock::duration(requestAt.load())) - statusAt));
        toFrame.append(ms(*drawnAt - statusAt));
        engine.setAgentStatus("Agent/1001", "online");
        // The page gets up to 5 seconds to drop the call, so that the next round starts from an
        // idle page.
        waitUntil([&] { return !home->hasCall(); }, 5000);
    }
    std::printf("calls: %d (%s)\n", calls, qPrintable(QGuiApplication::platformName()));
    report("status -> currentcall request", toRequest);
    report("status -> name on a drawn frame", toFrame);
    return 0;
}
