// The root application: owns the window, the screen stack, dialogs, notices, the tray and
// the one backend client, and starts at the splash screen.
#pragma once

#include "app_config.h"
#include "dialogs.h"
#include "models.h"
#include "norvi_api.h"
#include "notices.h"
#include "screen_stack.h"
#include "updater.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>
#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QSystemTrayIcon;
class QMenu;
class QQuickWindow;

class NorviApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ScreenStack *stack READ stack CONSTANT)
    Q_PROPERTY(Dialogs *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(Notices *notices READ notices CONSTANT)

public:
    NorviApp(std::unique_ptr<AppConfig> config, std::optional<AuthResult> session, QObject *parent = nullptr);
    ~NorviApp() override;

    static NorviApp *instance();
    static NorviApp *create(QQmlEngine *, QJSEngine *);

    // Loads Main.qml, shows the window and puts the splash screen on the stack.
    void start(bool showWindow = true);

    ScreenStack *stack() { return m_stack.get(); }
    Dialogs *dialogs() { return m_dialogs.get(); }
    Notices *notices() { return m_notices.get(); }
    AppConfig &config() { return *m_config; }
    NorviApi *api() { return m_api.get(); }
    QQuickWindow *window() const { return m_window; }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }

    // Escape: the top dialog or sheet, else the top pushed screen; never the bottom screen.
    Q_INVOKABLE void escape();

    // Whether a tray host can show the icon; by default the platform says. Tests replace it.
    static std::function<bool()> &trayHost();

    // Tray and window events. Closing hides the window into the tray; with no tray to bring it
    // back, it asks whether to leave or minimise instead.
    void onWindowClose();
    void onTrayIconMouseDown();
    void onTrayMenuItemClick(const QString &key);
    // Every way out ("Sair", the close dialog, a termination signal, the session ending): the
    // screens close and store what they keep, running operations get up to kQuitDrainMs, then the
    // process leaves with exit code 0; no backend call of its own.
    void quit();
    static constexpr int kQuitDrainMs = 2000;
    // The session is ending and the platform waits for this call: quits and returns once drained.
    void quitAndWait();
    // How the process finally leaves; tests replace it.
    static std::function<void(int)> &processExit();

    bool preventClose() const { return m_preventClose; }

signals:
    void quitting();
    // The screens are closed and their operations ended (or their time ran out).
    void drained();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initTray();
    bool hasTray() const;
    QCoro::Task<> askOnClose();
    QCoro::Task<> drainThenExit();

    std::unique_ptr<AppConfig> m_config;
    std::optional<AuthResult> m_session;
    std::unique_ptr<NorviApi> m_api;
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<Notices> m_notices;
    std::unique_ptr<ScreenStack> m_stack;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QMenu> m_trayMenu;
    QQuickWindow *m_window = nullptr;
    bool m_preventClose = false;
    bool m_askingClose = false;
    bool m_quitting = false;
    bool m_drained = false;
    // How an installer ended the process before this shell replaced it.
    Updater::Exit m_previousExit;
};
