// The do-not-call screen with a long list, driven through the real window as an agent with a
// screen reader has it (run it through bench/run_with_screen_reader.sh, which brings up the
// accessibility bus and a listener the way a screen reader does):
//   - the press that opens the screen to the first frame that shows rows (fetch included);
//   - 13 digits typed into the filter, from the last keystroke to the frame that shows its result;
//   - a jump to the end of the list to the frame that shows its last row;
//   - the resident memory the open screen adds (the first open is the one an agent sees: the
//     process has not held a list before);
//   - one fetch in phases: the bytes through Qt, the guarded path, the decode, the records.
//   bench/run_with_screen_reader.sh build/bench/bench_dnc_list [entries] [runs] [--compressed]
// (under Xvfb with DISPLAY set for the hardware-like X11 path)
#include "dnc_entry.h"
#include "dnc_screen.h"
#include "fake_backend.h"
#include "heap_release.h"
#include "norvi_app.h"
#include "quick_items.h"
#include "rest_decode.h"
#include "scaled_clock.h"
#include "scene_graph_choice.h"
#include "screen_stack.h"
#include "test_app.h"
#include "test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A line of the process's status in KiB: VmRSS by default, RssAnon for the memory of its own
// (the rest being pages of the program's and libraries' files).
long residentKiB(const QByteArray &field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

QString callerIdOf(int i)
{
    return QStringLiteral("55119%1").arg(i, 8, 10, QChar(u'0'));
}

QByteArray listOf(int entries)
{
    Json list = Json::array();
    for (int i = 0; i < entries; ++i) {
        Json entry = Json::object();
        entry["id"] = i + 1;
        entry["caller_id"] = callerIdOf(i).toStdString();
        entry["date_income"] = "2026-01-05 10:12:00";
        entry["status"] = i % 10 == 0 ? "I" : "A";
        list.push_back(entry);
    }
    Json body = Json::object();
    body["data"] = list;
    return QByteArray::fromStdString(body.dump());
}

// Waits for a frame drawn after `ready()` holds; false after `ms`.
bool frameWhen(QQuickWindow *window, const std::function<bool()> &ready, int ms = 20000)
{
    bool drawn = false;
    bool armed = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
        if (armed) drawn = true;
    });
    const bool ok = waitUntil(
        [&] {
            if (!armed && ready()) {
                armed = true;
                window->update();
            }
            return drawn;
        },
        ms);
    QObject::disconnect(connection);
    return ok;
}

double msSince(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e6;
}

void report(const char *what, QList<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("%s: median %.1f (min %.1f, max %.1f)\n", what, values[values.size() / 2], values.first(),
                values.last());
}

// The test server in a process of its own, so that its copies of the answer do not count in the
// console's memory: prints its address, serves until its input closes.
int serve(int argc, char *argv[], int entries)
{
    QCoreApplication core(argc, argv);
    const QByteArray list = listOf(entries);
    FakeBackend backend;
    // With a charset the test server leaves the answer uncompressed (its brotli takes seconds for
    // 2 MB), so the figures are the console's; /dnc-br measures the compressed path.
    backend.on("GET", "/norvi-api/dnc", ScriptedAnswer::raw(200, list, "application/json; charset=utf-8"));
    backend.on("GET", "/norvi-api/dnc-br", ScriptedAnswer::raw(200, list));
    std::printf("%s %lld\n", qPrintable(backend.baseUrl()), static_cast<long long>(list.size()));
    std::fflush(stdout);
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    input.readAll(); // until the bench ends
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the console starts: the renderer's probe is a copy of this program, one heap arena.
    if (argc == 2 && qstrcmp(argv[1], kProbeRendererArgument) == 0) return printRendererName(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--serve") == 0) return serve(argc, argv, std::max(1, atoi(argv[2])));
    limitHeapArenas();
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QList<int> numbers;
    bool compressed = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--compressed") == 0)
            compressed = true;
        else
            numbers.append(std::max(1, atoi(argv[i])));
    }
    const int entries = numbers.value(0, 20000);
    const int runs = numbers.value(1, 5);
    prepareQuickTests();

    QProcess server;
    server.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--serve"), QString::number(entries)});
    if (!server.waitForReadyRead(30000)) {
        std::fprintf(stderr, "no test server\n");
        return 1;
    }
    const QList<QByteArray> served = server.readLine().trimmed().split(' ');
    const QString baseUrl = QString::fromLatin1(served.value(0));
    const qint64 listBytes = served.value(1).toLongLong();
    TestConfig t = TestConfig::configured(baseUrl);
    ScaledClock still(ScaledClock::still); // the splash stays under the list
    NorviApp app(std::move(t.config), std::nullopt);
    app.start(true);
    QQuickWindow *window = app.window();
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    std::printf("entries: %d (9 of 10 shown), %.2f MB of JSON, runs: %d\n", entries, listBytes / 1e6, runs);
    NorviApi api(app.config());

    if (compressed) {
        QElapsedTimer clock;
        clock.start();
        awaitTask(api.get(QStringLiteral("/dnc-br")));
        std::printf("the list compressed by the test server (brotli), fetched and decoded, ms: %.1f\n",
                    msSince(clock));
    }

    // The agent's path through the window.
    std::printf("accessibility bridge: %s\n", QAccessible::isActive() ? "on" : "OFF");
    QList<double> firstRows, filterSettled, endShown, mib, anonymous, live;
    const QString typed = callerIdOf(entries / 2 + 1); // 13 digits, one match
    for (int run = 0; run < runs; ++run) {
        frameWhen(window, [] { return true; });
        QTest::qWait(200); // the previous screen's leftovers freed
        releaseFreedHeap();
        const long before = residentKiB();
        const long anonymousBefore = residentKiB("RssAnon:");

        QElapsedTimer clock;
        clock.start();
        auto *screen = new DncScreen(api, std::nullopt, std::nullopt);
        app.stack()->open(screen);
        QQuickItem *view = nullptr;
        if (!frameWhen(
                window,
                [&] {
                    view = findShownNamed(window, QStringLiteral("dncList"));
                    return view && view->property("count").toInt() > 0;
                },
                60000)) {
            std::fprintf(stderr, "the list never showed\n");
            return 1;
        }
        firstRows.append(msSince(clock));
        QTest::qWait(100);
        mib.append((residentKiB() - before) / 1024.0);
        anonymous.append((residentKiB("RssAnon:") - anonymousBefore) / 1024.0);
        releaseFreedHeap();
        live.append((residentKiB() - before) / 1024.0);

        // Typed as an agent types, a key every 40 ms; the clock runs from the last one.
        QQuickItem *field = findShownNamed(window, QStringLiteral("filterField"));
        field->forceActiveFocus();
        for (qsizetype i = 0; i + 1 < typed.size(); ++i) {
            QTest::keyClick(window, typed.at(i).toLatin1());
            QTest::qWait(40);
        }
        clock.restart();
        QTest::keyClick(window, typed.back().toLatin1());
        if (!frameWhen(window, [&] {
                return screen->filter() == typed && view->property("count").toInt() == 1 &&
                       screen->entries()->rowCount() == 1;
            })) {
            std::fprintf(stderr, "the filter never settled\n");
            return 1;
        }
        filterSettled.append(msSince(clock));
        screen->setFilter({});
        waitUntil([&] { return view->property("count").toInt() > 1; });
        frameWhen(window, [] { return true; });

        // The scroll bar dragged to the end: the view jumps there at once.
        const int last = view->property("count").toInt() - 1;
        clock.restart();
        QMetaObject::invokeMethod(view, "positionViewAtEnd");
        if (!frameWhen(window, [&] {
                QQuickItem *item = nullptr;
                QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item),
                                          Q_ARG(int, last));
                return item && item->isVisible();
            })) {
            std::fprintf(stderr, "the end never showed\n");
            return 1;
        }
        endShown.append(msSince(clock));

        app.stack()->pop();
        waitUntil([&] { return !findShownNamed(window, QStringLiteral("dncList")); });
    }
    report("press to first frame with rows (fetch included), ms", firstRows);
    report("last of 13 digits typed into the filter to its frame, ms", filterSettled);
    report("jump to the end to the frame with the last row, ms", endShown);
    report("resident memory added by the open screen, MiB", mib);
    std::printf("resident memory added by the first open, MiB: %.1f (anonymous %.1f, the rest pages of files "
                "read for the first time)\n",
                mib.first(), anonymous.first());
    report("  of it still in use once the heap gave its free pages back, MiB", live);

    // Where a fetch's time goes: the bytes alone through Qt, the whole guarded fetch with its
    // decode, and the decode and records apart. The first of each warms the connection up.
    {
        QList<double> transfer, fetched, decode, records;
        QNetworkAccessManager raw;
        for (int run = 0; run <= runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            QNetworkReply *reply = raw.get(QNetworkRequest(QUrl(baseUrl + "/norvi-api/dnc")));
            waitUntil([&] { return reply->isFinished(); }, 20000);
            const HttpAnswer answer{200, "application/json; charset=utf-8", reply->readAll()};
            reply->deleteLater();
            const double bytes = msSince(clock);

            clock.restart();
            const QList<DncEntry> got = awaitTask(api.getDnc());
            const double whole = msSince(clock);

            clock.restart();
            Json decoded = restDecode(answer);
            const double text = msSince(clock);
            clock.restart();
            QList<DncEntry> built;
            const Json items = restListPayload(std::move(decoded));
            built.reserve(qsizetype(items.size()));
            for (const Json &item : items)
                built.append(DncEntry::fromJson(item));
            const double made = msSince(clock);
            if (built.size() != entries || got.size() != entries) {
                std::fprintf(stderr, "the list came back short\n");
                return 1;
            }
            if (run == 0) continue;
            transfer.append(bytes);
            fetched.append(whole);
            decode.append(text);
            records.append(made);
        }
        report("bytes alone through Qt (no guards), ms", transfer);
        report("the list read and decoded through the guarded path (getDnc), ms", fetched);
        report("  of it: bytes to JSON (charset, depth, parse), ms", decode);
        report("  of it: JSON to records, ms", records);
    }
    return 0;
}
