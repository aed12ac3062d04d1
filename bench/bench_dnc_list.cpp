// The do-not-call screen with a long list: from opening the screen to the first frame that shows
// its rows (the list fetched over loopback, decoded and drawn), and the memory that adds. Then a
// filter typed over the whole list and a scroll to its end.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_dnc_list [entries] [runs]
// (under Xvfb with DISPLAY set for the hardware-like X11 path)
#include "dnc_screen.h"
#include "fake_backend.h"
#include "norvi_app.h"
#include "quick_items.h"
#include "scaled_clock.h"
#include "screen_stack.h"
#include "test_app.h"
#include "test_support.h"

#include "rest_decode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

QByteArray listOf(int entries)
{
    Json list = Json::array();
    for (int i = 0; i < entries; ++i) {
        Json entry = Json::object();
        entry["id"] = i + 1;
        entry["caller_id"] = QStringLiteral("55119%1").arg(i, 8, 10, QChar(u'0')).toStdString();
        entry["date_income"] = "2026-01-05 10:12:00";
        entry["status"] = i % 10 == 0 ? "I" : "A";
        list.push_back(entry);
    }
    Json body = Json::object();
    body["data"] = list;
    return QByteArray::fromStdString(body.dump());
}

// Waits for the next frame the window draws; false after `ms`.
bool nextFrame(QQuickWindow *window, int ms = 20000)
{
    bool swapped = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window->update();
    const bool ok = waitUntil([&] { return swapped; }, ms);
    QObject::disconnect(connection);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int entries = argc > 1 ? std::max(1, atoi(argv[1])) : 20000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    prepareQuickTests();

    // The test server compresses "application/json" with brotli at its slowest setting for a client
    // that accepts it (Qt does): seconds for 2 MB on the server's side. Its answers here carry a
    // charset, which it leaves as they are, so the figures are the console's; the compressed path
    // is measured once, apart.
    const QByteArray list = listOf(entries);
    FakeBackend backend;
    backend.on("GET", "/norvi-api/dnc", ScriptedAnswer::raw(200, list));
    TestConfig t = TestConfig::configured(backend.baseUrl());
    ScaledClock still(ScaledClock::still); // the splash stays under the list
    NorviApp app(std::move(t.config), std::nullopt);
    app.start(true);
    QQuickWindow *window = app.window();
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    NorviApi api(app.config());

    QElapsedTimer compressed;
    compressed.start();
    awaitTask(api.getDnc());
    std::printf("the list compressed by the test server (brotli), fetched and decoded, ms: %.1f\n",
                compressed.nsecsElapsed() / 1e6);
    backend.on("GET", "/norvi-api/dnc", ScriptedAnswer::raw(200, list, "application/json; charset=utf-8"));

    // Where the fetch's time goes: the bytes alone through Qt, then the text and JSON, then the records.
    {
        QNetworkAccessManager raw;
        QElapsedTimer phase;
        phase.start();
        QNetworkReply *reply = raw.get(QNetworkRequest(QUrl(backend.baseUrl() + "/norvi-api/dnc")));
        waitUntil([&] { return reply->isFinished(); }, 20000);
        const HttpAnswer answer{200, "application/json; charset=utf-8", reply->readAll()};
        reply->deleteLater();
        const double transfer = phase.nsecsElapsed() / 1e6;
        phase.restart();
        const Json decoded = restDecode(answer);
        const double decode = phase.nsecsElapsed() / 1e6;
        phase.restart();
        QList<DncEntry> entries;
        for (const Json &item : restListPayload(decoded))
            entries.append(DncEntry::fromJson(item));
        std::printf("one fetch in phases, ms: bytes through Qt %.1f, text and JSON %.1f, records %.1f (%d)\n",
                    transfer, decode, phase.nsecsElapsed() / 1e6, int(entries.size()));
    }

    QList<double> fetch, firstFrame, drawn, filter, scroll;
    QList<long> added;
    for (int run = 0; run < runs; ++run) {
        nextFrame(window);
        QElapsedTimer clock;
        clock.start();
        const QList<DncEntry> fetched = awaitTask(api.getDnc());
        fetch.append(clock.nsecsElapsed() / 1e6);
        const long before = residentKiB();
        clock.restart();
        auto *screen = new DncScreen(api, std::nullopt, std::nullopt);
        app.stack()->resetTo(screen);
        bool shown = false;
        // From the decoded answer on: the model, the delegates in view, the frame.
        QElapsedTimer answered;
        const auto loaded = QObject::connect(screen->loader(), &LoadTracker::stateChanged, [&] {
            if (!screen->loader()->isLoading() && !answered.isValid()) answered.start();
        });
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
            QQuickItem *list = findShownNamed(window, QStringLiteral("dncList"));
            if (!shown && list && list->property("count").toInt() > 0) {
                shown = true;
                drawn.append(answered.nsecsElapsed() / 1e6);
            }
        });
        if (!waitUntil([&] { return shown; }, 60000)) {
            std::fprintf(stderr, "the list never showed\n");
            return 1;
        }
        QObject::disconnect(connection);
        QObject::disconnect(loaded);
        firstFrame.append(clock.nsecsElapsed() / 1e6);
        added.append(residentKiB() - before);

        clock.restart();
        screen->setFilter(QStringLiteral("0001"));
        nextFrame(window);
        filter.append(clock.nsecsElapsed() / 1e6);
        screen->setFilter({});

        QQuickItem *list = findShownNamed(window, QStringLiteral("dncList"));
        clock.restart();
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        nextFrame(window);
        scroll.append(clock.nsecsElapsed() / 1e6);
    }
    const auto report = [runs](const char *what, QList<double> values) {
        std::sort(values.begin(), values.end());
        std::printf("%s: median %.1f (min %.1f, max %.1f)\n", what, values[runs / 2], values.first(),
                    values.last());
    };
    std::printf("entries: %d (9 of 10 shown), runs: %d\n", entries, runs);
    report("the list alone: fetched over loopback and decoded, ms", fetch);
    report("open to first frame with rows, ms", firstFrame);
    report("answer decoded to first frame with rows, ms", drawn);
    report("filter typed to next frame, ms", filter);
    report("jump to the end to next frame, ms", scroll);
    QList<double> mib;
    for (long kib : added)
        mib.append(kib / 1024.0);
    report("resident memory added by the open screen, MiB", mib);
    return 0;
}
