// A throw-away desktop for running the real console binary as a user would: an X server
// (Xvfb) to draw and click in, and a private session bus with an unlocked keyring so the
// console finds its settings in the protected store. Everything started here ends with it.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class DesktopSession
{
public:
    ~DesktopSession();

    // The tools this needs, missing from the machine; empty when all are there.
    static QStringList missingTools();

    // Starts the X server on a free display.
    bool startDisplay();
    // Its name (":87"), for a program started without startConsole.
    QString display() const { return m_display; }
    // Runs `seedProgram seedArgs...` inside a fresh session bus with an unlocked keyring, then
    // `console` in the same session, on the display. False when either did not start.
    bool startConsole(const QString &console, const QString &seedProgram, const QStringList &seedArgs);
    void stop();

    // What the session printed so far, and whether the console still runs: for failure messages.
    QString output();
    // The console's top-level window on the display, or an empty id.
    QString findWindow(const QString &title);
    // Clicks at (x, y) inside `window`.
    bool click(const QString &window, int x, int y);
    // Clicks at x, walking from `fromY` up to `toY`, until `done` holds; whether it did. For a
    // button whose height depends on fonts, with nothing clickable below it.
    bool clickUpwardsUntil(const QString &window, int x, int fromY, int toY,
                           const std::function<bool()> &done);
    // The resident memory of the console, in KiB; 0 when unknown.
    qint64 consoleRssKb() const;
    // The console's process id; 0 before it started.
    qint64 consolePid() const;

    // The console's store seeded from the command line, for startConsole's seeding program:
    // arguments "--seed-console-store URL KEY ECCP_USER ECCP_PASSWORD SESSION_JSON". Returns the
    // exit code, or -1 when `argv` asks for something else.
    static int seedConsoleStoreMain(int argc, char *argv[]);
    static QStringList seedArguments(const QString &baseUrl, const QString &apiKey, const QString &eccpUser,
                                     const QString &eccpPassword, const QString &sessionJson);

private:
    // Whether the X server on m_display answers a client.
    bool displayAnswers() const;

    QProcessEnvironment environment() const;
    QString xdotool(const QStringList &args);

    QProcess m_xvfb;
    QProcess m_session;
    QTemporaryDir m_home;
    QString m_display;
    QString m_output;
};
