// Footprint at a live call, side by side in one private desktop (Xvfb): the console on each
// renderer against Chromium showing a static page of the same screen. For each: PSS summed over
// the program's processes, time until its window is mapped, idle CPU over 20 s, and a screenshot
// (in the working folder). Needs Xvfb, xdotool, a keyring, chromium and ImageMagick's import.
// Run by hand: build/bench/bench_footprint
#include "desktop_session.h"
#include "sim_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <unistd.h>

using Json = nlohmann::ordered_json;

namespace {

constexpr int kHost = 215;
constexpr int kIdleSeconds = 20;

// PSS divides each shared page among the processes that map it, so the values can be added over a
// tree without counting shared libraries several times. A process that has ended or can't be read
// gives 0 and adds nothing to the sum.
qint64 pssKb(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly)) return 0;
    // The colon in the prefix matters: it picks the total and passes over lines such as
    // `Pss_Anon:`. From `Pss:   1234 kB` the result is 1234.
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Fields of /proc/PID/stat after the command (which may hold blanks): state is [0].
QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = stat.readAll();
    // The last parenthesis is sought because the command may itself contain one. `42 (a b) S 7
    // ...` gives `S` at [0] and the parent, 7, at [1]. A vanished process yields an empty list,
    // which callers read with value() so that missing fields become 0.
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

// The process and all its descendants.
QList<qint64> processTree(qint64 root)
{
    QMultiHash<qint64, qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // Entries of /proc that aren't numbers are not processes. One that ends between the
        // listing and the read is filed under parent 0, out of the way of a real root.
        if (number) children.insert(statFields(pid).value(1).toLongLong(), pid);
    }
    QList<qint64> tree{root};
    // The list grows while it is walked, so children, then grandchildren, are reached in turn. An
    // index is needed here, as appending may move the storage and invalidate iterators.
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.values(tree[i]);
    return tree;
}

double treePssMiB(qint64 root)
{
    qint64 kb = 0;
    for (qint64 pid : processTree(root))
        kb += pssKb(pid);
    return double(kb) / 1024.0;
}

// CPU used by the tree over `seconds`, in percent of one core.
double idleCpuPercent(qint64 root, int seconds)
{
    auto ticks = [&] {
        qint64 sum = 0;
        for (qint64 pid : processTree(root)) {
            const QList<QByteArray> f = statFields(pid);
            // These are fields 14 and 15 of the stat line; the state is field 3 and sits at [0],
            // hence 11 and 12.
            sum += f.value(11).toLongLong() + f.value(12).toLongLong(); // utime, stime
        }
        return sum;
    };
    // The tree is looked up afresh at each reading, so a process started during the wait is
    // included in the second one.
    const qint64 before = ticks();
    QTest::qWait(seconds * 1000);
    // Ticks per second times seconds is what one busy core would use: with 100 ticks per second,
    // 50 ticks over 20 s are 50 / 2000, or 2.5 %. Several busy cores can exceed 100.
    return 100.0 * double(ticks() - before) / double(sysconf(_SC_CLK_TCK) * seconds);
}

void screenshot(const DesktopSession &desktop, const QString &name)
{
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-display"), desktop.display(),
                                                 QStringLiteral("-window"), QStringLiteral("root"), name});
}

// Returns seconds on the caller's clock, or -1 when no window with the title appears within 30 s;
// callers must test for the negative value before reporting it.
double waitMapped(DesktopSession &desktop, const QString &title, const QElapsedTimer &since)
{
    if (!QTest::qWaitFor([&] { return !desktop.findWindow(title).isEmpty(); }, 30000)) return -1;
    return double(since.elapsed()) / 1000.0;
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

void BM_ConsoleAtCall(benchmark::State &state, const char *renderer)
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
        if (!sim.start(kHost, {QStringLiteral("--no-generator")})) {
            state.SkipWithError("the sim did not start");
            return;
        }
        const Json session = sim.api("POST", "/auth/login",
                                     {{"username", SimProcess::user}, {"password", SimProcess::password}})
                                 .data();
        // Set before the console is started, since a child process takes its environment at
        // launch.
        qputenv("NORVI_RENDERER", renderer);
        DesktopSession desktop;
        if (!desktop.startDisplay()) {
            state.SkipWithError("no display");
            return;
        }
        const QStringList seed = DesktopSession::seedArguments(
            sim.baseUrl(), QString::fromLatin1(SimProcess::apiKey), QString::fromLatin1(SimProcess::eccpUser),
            QString::fromLatin1(SimProcess::eccpPassword), QString::fromStdString(session.dump()));
        QElapsedTimer since;
        const bool started = desktop.startConsole(console, QCoreApplication::applicationFilePath(), seed);
        // The clock starts once startConsole has returned, so the time spent inside that call is
        // not part of mapped_s.
        since.start();
        const double mapped = started ? waitMapped(desktop, QStringLiteral("NORVI RADAVAZORO"), since) : -1;
        if (mapped < 0) {
            state.SkipWithError("no console window");
            return;
        }
        const QString window = desktop.findWindow(QStringLiteral("NORVI RADAVAZORO"));
        QTest::qWait(2500);
        // Progress is judged by the simulator's request log, not by the screen: clicking goes on
        // until the login request has arrived, and three status requests then show that polling is
        // running.
        const bool connected = desktop.clickUpwardsUntil(
            window, 215, 560, 150, [&] { return countOf(sim.requests(), "rest", "/agentlogin") > 0; });
        if (!connected ||
            !QTest::qWaitFor([&] { return countOf(sim.requests(), "eccp", "getagentstatus") >= 3; }, 20000)) {
            state.SkipWithError("the console did not reach the console screen");
            return;
        }
        // The call lasts 10 minutes, well beyond the 8 s of settling and the 20 s of CPU
        // measurement, so it is still up for the screenshot.
        sim.control("POST", "/ring", {{"kind", "campaign"}, {"duration_ms", 600000}});
        QTest::qWait(8000); // the call is shown with its form, and the first loads settle
        const double pss = treePssMiB(desktop.consolePid());
        const double cpu = idleCpuPercent(desktop.consolePid(), kIdleSeconds);
        screenshot(desktop, QStringLiteral("footprint-console-%1.png").arg(QLatin1String(renderer)));
        state.counters["pss_mib"] = pss;
        state.counters["mapped_s"] = mapped;
        state.counters["idle_cpu_pct"] = cpu;
    }
    qunsetenv("NORVI_RENDERER");
}
// One iteration is enough: each sets up a whole desktop and the results are the counters, not the
// benchmark's own time.
BENCHMARK_CAPTURE(BM_ConsoleAtCall, auto, "auto") -> Iterations(1) -> Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_ConsoleAtCall, hardware, "hardware")->Iterations(1)->Unit(benchmark::kSecond);

void BM_ChromiumStaticPage(benchmark::State &state)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty() || !DesktopSession::missingTools().isEmpty()) {
        state.SkipWithError("needs chromium (Debian's package), Xvfb and xdotool");
        return;
    }
    const QString page = QStringLiteral(NORVI_BENCH_DIR "/footprint/console_at_call.html");
    for (auto _ : state) {
        DesktopSession desktop;
        // Locals are destroyed in reverse order, so the browser goes first, then its profile
        // folder, then the desktop it was drawn on.
        QTemporaryDir profile;
        if (!desktop.startDisplay()) {
            state.SkipWithError("no display");
            return;
        }
        QProcess browser;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), desktop.display());
        browser.setProcessEnvironment(env);
        browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer since;
        since.start();
        // A profile folder of its own keeps this start from being handed to a Chromium already
        // running, which would leave processId() without the tree to measure.
        browser.start(chromium, {QStringLiteral("--no-sandbox"), QStringLiteral("--no-first-run"),
                                 QStringLiteral("--user-data-dir=") + profile.path(),
                                 QStringLiteral("--window-size=430,800"),
                                 QStringLiteral("--disable-features=Translate"),
                                 QStringLiteral("--app=file://") + page});
        // Finds the window by title, so the static page must carry the same title as the console.
        const double mapped = waitMapped(desktop, QStringLiteral("NORVI RADAVAZORO"), since);
        if (mapped < 0) {
            state.SkipWithError("no browser window");
            return;
        }
        QTest::qWait(8000);
        const double pss = treePssMiB(browser.processId());
        const double cpu = idleCpuPercent(browser.processId(), kIdleSeconds);
        screenshot(desktop, QStringLiteral("footprint-chromium.png"));
        state.counters["pss_mib"] = pss;
        state.counters["mapped_s"] = mapped;
        state.counters["idle_cpu_pct"] = cpu;
        browser.terminate();
        // The browser gets 5 s to close by itself before it is killed; the last wait collects it
        // before the profile folder is removed.
        if (!browser.waitForFinished(5000)) browser.kill();
        browser.waitForFinished(2000);
    }
}
BENCHMARK(BM_ChromiumStaticPage)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

// The console's store is seeded by this same program (see DesktopSession::startConsole).
int main(int argc, char *argv[])
{
    // Must come before the application object and the benchmark flags: a result of 0 or more is
    // the exit code of a seeding run, and a negative one lets the benchmarks proceed.
    if (const int seeded = DesktopSession::seedConsoleStoreMain(argc, argv); seeded >= 0) return seeded;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
