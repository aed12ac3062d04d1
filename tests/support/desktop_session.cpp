/*
 * Runs a console on its own X server and session bus, and drives it from outside with xdotool.
 * startDisplay must come first, because environment() passes the display it chose to the session
 * and to xdotool. startConsole then runs a shell script that unlocks the keyring, seeds the store
 * and launches the console, whose pid goes into a file under the temporary home. That file is the
 * link between the parts: it signals the start, and it is how the memory reading, the status text
 * and stop() find the console.
 */
#include "desktop_session.h"

#include "app_config.h"
#include "keychain_store.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <csignal>

// Ends the processes before the members are destroyed: m_home is declared after them and so goes
// first, which would delete their home directory while they still ran.
DesktopSession::~DesktopSession()
{
    stop();
}

QStringList DesktopSession::missingTools()
{
    QStringList missing;
    for (const char *tool : {"Xvfb", "xdotool", "dbus-run-session", "gnome-keyring-daemon"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    return missing;
}

// Makes a real client round trip by running xdotool against m_display. The exit status is checked
// as well as the code, since the code means nothing after a crash.
bool DesktopSession::displayAnswers() const
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
    return probe.waitForFinished(3000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

bool DesktopSession::startDisplay()
{
    // The first display number whose socket and lock are both free.
    for (int n = 87; n < 120; ++n) {
        // For example, a leftover /tmp/.X87-lock is enough to skip 87, and the next try is :88.
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
            QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        m_display = QStringLiteral(":%1").arg(n);
        // -noreset: the server would otherwise reset when the readiness probe below disconnects,
        // and a console connecting during that reset fails to start.
        m_xvfb.start(QStringLiteral("Xvfb"), {m_display, QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
        // A server program that cannot be launched at all would fail the same way on the other
        // numbers, so the search ends here.
        if (!m_xvfb.waitForStarted(3000)) return false;
        const QDeadlineTimer deadline(5000);
        // Ready once a client gets an answer from it: the socket alone shows up before that.
        while (!deadline.hasExpired() && m_xvfb.state() == QProcess::Running) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && displayAnswers()) return true;
            QTest::qWait(50);
        }
        // Reached when the server exited or did not answer within 5 s. It has to be finished
        // before the loop goes on, because a QProcess that is still running cannot be started
        // again.
        m_xvfb.kill();
        m_xvfb.waitForFinished(2000);
    }
    return false;
}

// The caller's bus address is removed so that nothing started here talks to the caller's session
// bus; dbus-run-session sets a new one for its children.
QProcessEnvironment DesktopSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

// The script exits with 3 when the keyring does not unlock and 4 when seeding fails, both before
// the pid file is written, so the file's existence means that seeding succeeded. Its final wait
// keeps the shell, and with it the session bus, alive as long as the console runs.
bool DesktopSession::startConsole(const QString &console, const QString &seedProgram,
                                  const QStringList &seedArgs)
{
    // $1 = the console, $2 = where its pid goes, the rest = the seeding command.
    const QString script = QStringLiteral(
        "console=\"$1\"; pidfile=\"$2\"; shift 2\n"
        "echo -n norvi-e2e | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 3\n"
        // Up to 10 s for the Secret Service to be on the bus.
        "for i in $(seq 100); do dbus-send --session --print-reply --dest=org.freedesktop.DBus / "
        "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean "
        "true' "
        "&& break; sleep 0.1; done\n"
        "\"$@\" || exit 4\n"
        "\"$console\" & echo $! > \"$pidfile\"\n"
        "wait $!\n");
    QDir(m_home.path()).mkpath(QStringLiteral("data"));
    QDir(m_home.path()).mkpath(QStringLiteral("config"));
    // "--" ends dbus-run-session's own options. The second "sh" becomes $0 of the script, which
    // makes the console path $1.
    QStringList args = {QStringLiteral("--"),
                        QStringLiteral("sh"),
                        QStringLiteral("-c"),
                        script,
                        QStringLiteral("sh"),
                        console,
                        m_home.path() + QStringLiteral("/console.pid"),
                        seedProgram};
    args << seedArgs;
    m_session.setProcessEnvironment(environment());
    m_session.setProcessChannelMode(QProcess::MergedChannels);
    m_session.start(QStringLiteral("dbus-run-session"), args);
    if (!m_session.waitForStarted(3000)) return false;
    // Leaves room for the script's own wait of up to 10 s. qWait also runs the event loop, through
    // which QProcess notices that the session has ended.
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_session.state() == QProcess::Running) {
        if (QFile::exists(m_home.path() + QStringLiteral("/console.pid"))) return true;
        QTest::qWait(50);
    }
    m_output += QString::fromLocal8Bit(m_session.readAll());
    return false;
}

QString DesktopSession::output()
{
    // Reading empties the process's buffer, so the pieces are gathered in m_output and a later
    // call still returns the earlier text.
    m_output += QString::fromLocal8Bit(m_session.readAll());
    const qint64 pid = consolePid();
    const bool running = pid > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(pid));
    return m_output + (running ? QStringLiteral("\n[console running]") : QStringLiteral("\n[console gone]"));
}

// Also 0 while the file is empty or holds no number. Check for a positive value before signalling:
// kill() with pid 0 would hit the caller's own process group.
qint64 DesktopSession::consolePid() const
{
    QFile pidFile(m_home.path() + QStringLiteral("/console.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) return 0;
    return pidFile.readAll().trimmed().toLongLong();
}

qint64 DesktopSession::consoleRssKb() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(consolePid()));
    if (consolePid() <= 0 || !status.open(QIODevice::ReadOnly)) return 0;
    // "VmRSS:   51200 kB" loses its 6-character label, is trimmed to "51200 kB" and gives 51200.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The session goes before the X server, so that the console still has its display while it shuts
// down. Both parts check the process state, so calling this again after everything has ended does
// nothing.
void DesktopSession::stop()
{
    if (m_session.state() != QProcess::NotRunning) {
        // The console leaves on SIGTERM like on a session logoff; its session bus goes with it.
        if (const qint64 pid = consolePid(); pid > 0) ::kill(pid_t(pid), SIGTERM);
        // The console's exit ends the script's wait, and then dbus-run-session itself; the kill is
        // for a session that has not ended after 10 s.
        if (!m_session.waitForFinished(10000)) {
            m_session.kill();
            m_session.waitForFinished(3000);
        }
        m_output += QString::fromLocal8Bit(m_session.readAll());
    }
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000)) m_xvfb.kill();
        m_xvfb.waitForFinished(2000);
    }
}

QString DesktopSession::xdotool(const QStringList &args)
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("xdotool"), args);
    tool.waitForFinished(5000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// xdotool prints one window id per line, and the first is taken.
QString DesktopSession::findWindow(const QString &title)
{
    return xdotool(
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title})
        .section(u'\n', 0, 0);
}

bool DesktopSession::clickUpwardsUntil(const QString &window, int x, int fromY, int toY,
                                       const std::function<bool()> &done)
{
    // toY itself is not clicked: from 700 to 680 the clicks land at 700, 692 and 684. The pause
    // gives the console time to react before `done` is asked.
    for (int y = fromY; y > toY; y -= 8) {
        click(window, x, y);
        QTest::qWait(120);
        if (done()) return true;
    }
    return false;
}

QStringList DesktopSession::seedArguments(const QString &baseUrl, const QString &apiKey,
                                          const QString &eccpUser, const QString &eccpPassword,
                                          const QString &sessionJson)
{
    // The order must match the a[2] to a[6] that seedConsoleStoreMain reads.
    return {QStringLiteral("--seed-console-store"), baseUrl, apiKey, eccpUser, eccpPassword, sessionJson};
}

int DesktopSession::seedConsoleStoreMain(int argc, char *argv[])
{
    if (argc < 2 || qstrcmp(argv[1], "--seed-console-store") != 0) return -1;
    // Seven is the program name, the flag and its five values.
    if (argc != 7) return 2;
    // Qt allows one application object at a time, so this has to run before the caller creates its
    // own.
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    try {
        AppConfig config(makePlatformStore());
        awaitTask(config.save(a[2], a[3]));
        awaitTask(config.saveEccpAccount(a[4], a[5]));
        awaitTask(config.saveSession(AuthResult::fromJson(Json::parse(a[6].toStdString()))));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "seeding the store failed: %s\n", e.what());
        return 1;
    }
    return 0;
}

bool DesktopSession::click(const QString &window, int x, int y)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
             QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    return true;
}
