// Start-up of the real console under the current display (run it under Xvfb): the time from
// process start to the first frame, and the resident memory of the idle shell a few seconds later.
//   DISPLAY=:77 build/bench/bench_shell_startup [runs]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

// Gives -1 when the process is gone or its status has no VmRSS line. `VmRSS:   51200 kB` gives
// 51200.
long residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Text that isn't a number becomes 0 and is raised to 1, so the lists below are never empty
    // when the median is taken.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString console = QCoreApplication::applicationDirPath() + QStringLiteral("/../norvi-console");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs a display: run under Xvfb (DISPLAY=:N)\n");
        return 1;
    }
    QList<double> frames;
    QList<long> memory;
    for (int run = 0; run < runs; ++run) {
        // A fresh home for each run, so no files kept there by one run can speed up or change the
        // next.
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("norvi.shell.debug=true"));
        env.insert(QStringLiteral("HOME"), home.path());
        QProcess process;
        process.setProcessEnvironment(env);
        // Qt logs to standard error by default; merging the channels lets readAll() see those
        // lines.
        process.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        process.start(console);
        QByteArray output;
        // Output is accumulated because the awaited text may be split between two reads. Each wait
        // is at most 50 ms, and the loop gives up after 20 s.
        while (!output.contains("first frame") && clock.elapsed() < 20000) {
            process.waitForReadyRead(50);
            output += process.readAll();
        }
        frames.append(clock.nsecsElapsed() / 1e6);
        QThread::sleep(3); // the idle shell, splash finished routing
        // Read before terminate(), while the process still has a status entry.
        memory.append(residentKiB(process.processId()));
        process.terminate();
        process.waitForFinished(5000);
    }
    std::sort(frames.begin(), frames.end());
    std::sort(memory.begin(), memory.end());
    // The median is the element at runs / 2 of the sorted list: index 2 of 5, and for 4 runs the
    // upper of the two middle values.
    std::printf("runs: %d\nfirst frame ms: median %.0f (min %.0f, max %.0f)\nidle RSS MiB: median %.1f (min "
                "%.1f, max %.1f)\n",
                runs, frames[runs / 2], frames.first(), frames.last(), memory[runs / 2] / 1024.0,
                memory.first() / 1024.0, memory.last() / 1024.0);
    return 0;
}
