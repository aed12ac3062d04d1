// The real console binary: one instance per workstation, any knock on the loopback port brings
// the window forward, leaving ends the process with exit code 0, and a port held by another
// program is told in a box rather than in silence.
#include "atspi_tree.h"
#include "desktop_session.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

class TestShellProcess : public QObject
{
    Q_OBJECT

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_LOGGING_RULES", "norvi.shell.debug=true");
        env.insert("HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.path());
        env.remove("DBUS_SESSION_BUS_ADDRESS"); // no store: the console runs unconfigured
        return env;
    }

    static int countShown(const QByteArray &output) { return int(output.count("window to front")); }

    QTemporaryDir m_home;
    QString m_binary = qEnvironmentVariable("NORVI_CONSOLE_BIN");

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(m_binary), "NORVI_CONSOLE_BIN must name the console"); }

    void secondStartKnockAndQuit()
    {
        QProcess first;
        first.setProcessEnvironment(environment());
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(m_binary);
        QVERIFY(first.waitForStarted());
        QByteArray output;
        // Wait until it listens: a sanitized console on a busy machine can take well over ten seconds
        // to get there (a fresh home's font cache among them).
        bool listening = false;
        QElapsedTimer waiting;
        waiting.start();
        while (!listening && waiting.elapsed() < 45000 && first.state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost("127.0.0.1", 47615);
            listening = probe.waitForConnected(200);
            if (!listening) QTest::qWait(100);
        }
        QVERIFY(listening);
        QVERIFY2(first.state() == QProcess::Running, "another program holds the single-instance port");
        QTRY_VERIFY2_WITH_TIMEOUT((output += first.readAll(), countShown(output) == 1), output.constData(),
                                  30000);

        // A second start signals the first and leaves at once with 0, showing nothing.
        QProcess second;
        second.setProcessEnvironment(environment());
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(m_binary);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!second.readAll().contains("window to front"));
        QTRY_VERIFY_WITH_TIMEOUT((output += first.readAll(), countShown(output) == 2), 30000);

        // A bare connection that sends nothing does the same.
        QTcpSocket bare;
        bare.connectToHost("127.0.0.1", 47615);
        QVERIFY(bare.waitForConnected(2000));
        QTRY_VERIFY_WITH_TIMEOUT((output += first.readAll(), countShown(output) == 3), 30000);
        QVERIFY(bare.state() == QAbstractSocket::UnconnectedState || bare.waitForDisconnected(2000));

        // Leaving (a session logoff takes the same road as "Sair") ends the process with 0.
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
    }

    // A program that accepts on the port and says nothing is no console: the start shows a box
    // that says so (read as a screen reader reads it), and once it is closed ends with 1.
    void portHeldByAnotherProgram()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) QSKIP("missing: Xvfb");
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) QSKIP("needs a session bus");
        QTcpServer silent;
        QVERIFY2(silent.listen(QHostAddress::LocalHost, 47615), "the single-instance port is not free");
        DesktopSession desktop;
        QVERIFY(desktop.startDisplay());
        const AtspiTree tree;
        QVERIFY2(tree.isConnected(), qPrintable(tree.error()));

        QProcessEnvironment env = environment();
        env.insert("DISPLAY", desktop.display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        env.insert("DBUS_SESSION_BUS_ADDRESS", qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        QProcess console;
        console.setProcessEnvironment(env);
        console.setProcessChannelMode(QProcess::MergedChannels);
        console.start(m_binary);
        QVERIFY(console.waitForStarted());

        const QString message = "Nao foi possivel iniciar: a porta 47615 esta em uso por outro programa.";
        std::optional<AtspiTree::Node> text;
        QVERIFY2(QTest::qWaitFor([&] { return (text = tree.find(message)).has_value(); }, 30000),
                 console.readAll().constData());
        const std::optional<AtspiTree::Node> ok = tree.find("OK", "push button");
        QVERIFY(ok);
        QCOMPARE(ok->service, text->service); // the console's own box
        QCOMPARE(console.state(), QProcess::Running);
        QVERIFY(tree.press(*ok));
        QVERIFY(console.waitForFinished(10000));
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QCOMPARE(console.exitCode(), 1);
    }
};

QTEST_GUILESS_MAIN(TestShellProcess)
#include "test_shell_process.moc"
