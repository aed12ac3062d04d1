/*
 * Runs the console's shell: the QML engine and its window, the tray icon, the screen stack and the
 * way out. The constructor prepares the services, and start() then loads the window, adds the tray
 * and opens the splash screen. Closing the window is intercepted and becomes hiding or a question,
 * until quit() lifts that. Quitting closes the window first, then waits for the screens to close
 * before the process exits.
 */
#include "norvi_app.h"

#include "app_info.h"
#include "enter_presses_buttons.h"
#include "password_field_accessible.h"
#include "scene_graph_choice.h"
#include "splash_screen.h"
#include "updater.h"
#include "window_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcShell)

namespace {
NorviApp *g_instance = nullptr;
}

// The API reads *m_config and the stack reads *m_dialogs and *m_notices. Members are built in the
// order the class declares them, so those three must stay declared before their users.
NorviApp::NorviApp(std::unique_ptr<AppConfig> config, std::optional<AuthResult> session, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_session(std::move(session)),
      m_api(std::make_unique<NorviApi>(*m_config)), m_dialogs(std::make_unique<Dialogs>()),
      m_notices(std::make_unique<Notices>()), m_stack(std::make_unique<ScreenStack>(*m_dialogs, *m_notices))
{
    g_instance = this;
    // Like "Sair": the tray icon goes and the window closes before the event loop ends.
    m_previousExit = std::exchange(Updater::programExit(), [this](int) { quit(); });
#ifndef QT_NO_SESSIONMANAGER
    // The desktop session is ending: what was typed is stored before the platform goes on.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { quitAndWait(); });
#endif
}

NorviApp::~NorviApp()
{
    // The filter goes first, so tearing down the window no longer calls back here. The engine goes
    // before the stack, so QML objects are gone before the screens they may be bound to.
    if (m_window) m_window->removeEventFilter(this);
    m_engine.reset();
    m_stack.reset();
    if (g_instance == this) g_instance = nullptr;
    // The installed handler captures this object, so it must not outlive it.
    Updater::programExit() = std::move(m_previousExit);
}

NorviApp *NorviApp::instance()
{
    return g_instance;
}

// The QML engine asks here for its singleton. C++ ownership keeps the engine from deleting the
// object; the constructor has already set g_instance, since the engine is not made before start().
NorviApp *NorviApp::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

void NorviApp::start(bool showWindow)
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    adaptStyleToSceneGraph(*m_engine);
    m_engine->load(QUrl(QStringLiteral("qrc:/Norvi/Main.qml")));
    PasswordFieldAccessible::install(); // after Qt Quick's own factory, so it is asked first
    if (!m_engine->rootObjects().isEmpty())
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    if (m_window) {
        QObject::connect(
            m_window, &QQuickWindow::frameSwapped, this, [] { qCDebug(lcShell) << "first frame"; },
            Qt::SingleShotConnection);
        WindowControl::instance().setWindow(m_window);
        m_window->installEventFilter(this);
        EnterPressesButtons::install(m_window);
        m_window->setTitle(AppInfo::title());
        m_window->setWindowStates(Qt::WindowNoState);
        m_window->resize(AppIdentity::kWindowSize);
        centreWindow(m_window);
        // Interception is switched on just before showing; a window left hidden here closes
        // without being held back.
        if (showWindow) {
            m_preventClose = true;
            m_window->show();
            m_window->requestActivate();
        }
    }
    initTray();
    m_stack->open(new SplashScreen(*m_config, m_session, *m_api));
}

std::function<bool()> &NorviApp::trayHost()
{
    static std::function<bool()> host = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    return host;
}

bool NorviApp::hasTray() const
{
    // Asked again at every close: a tray host that went away cannot bring the window back.
    return m_tray && trayHost()();
}

void NorviApp::initTray()
{
    if (!trayHost()()) return; // no tray host: run on without one
    m_tray = std::make_unique<QSystemTrayIcon>(QIcon(AppInfo::assetsDir() + QStringLiteral("/app_icon.ico")));
    m_tray->setToolTip(AppInfo::title());
    m_trayMenu = std::make_unique<QMenu>();
    QAction *show = m_trayMenu->addAction(QStringLiteral("Mostrar"));
    // The click handler compares this key, not the visible label, so the label can change freely.
    show->setData(QStringLiteral("show"));
    m_trayMenu->addSeparator()->setEnabled(false);
    QAction *exit = m_trayMenu->addAction(QStringLiteral("Sair"));
    exit->setData(QStringLiteral("exit"));
    connect(m_trayMenu.get(), &QMenu::triggered, this,
            [this](QAction *action) { onTrayMenuItemClick(action->data().toString()); });
    // The icon does not take ownership of the menu, so m_trayMenu must live as long as the icon
    // uses it.
    m_tray->setContextMenu(m_trayMenu.get());
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) onTrayIconMouseDown();
            });
    m_tray->show();
}

void NorviApp::escape()
{
    if (m_dialogs->dismissTop()) return;
    m_stack->pop();
}

void NorviApp::onWindowClose()
{
    if (!m_preventClose || !m_window) return;
    if (hasTray())
        m_window->hide();
    else
        askOnClose(); // runs on its own; a second close while it asks is ignored
}

QCoro::Task<> NorviApp::askOnClose()
{
    if (m_askingClose) co_return;
    m_askingClose = true;
    // The object may be destroyed while the question is open, so it is checked before any member
    // is touched.
    QPointer self(this);
    QVariantMap params{{QStringLiteral("title"), QStringLiteral("Fechar")},
                       {QStringLiteral("text"),
                        QStringLiteral("Sem bandeja do sistema: minimizar mantem o console aberto.")},
                       {QStringLiteral("okLabel"), QStringLiteral("Sair")},
                       {QStringLiteral("cancelLabel"), QStringLiteral("Minimizar")}};
    QString kind = QStringLiteral("confirm");
    const QVariant answer = co_await m_dialogs->ask(std::move(kind), std::move(params));
    if (!self) co_return;
    m_askingClose = false;
    // Three outcomes: an invalid answer leaves the window alone, true quits and false minimises.
    if (!answer.isValid()) co_return; // dismissed: the window stays as it was
    if (answer.toBool())
        onTrayMenuItemClick(QStringLiteral("exit")); // the same road as the tray's "Sair"
    else if (m_window)
        m_window->showMinimized();
}

void NorviApp::onTrayIconMouseDown()
{
    WindowControl::instance().showAndFocus();
}

void NorviApp::onTrayMenuItemClick(const QString &key)
{
    if (key == QStringLiteral("show"))
        WindowControl::instance().showAndFocus();
    else if (key == QStringLiteral("exit"))
        quit();
}

std::function<void(int)> &NorviApp::processExit()
{
    static std::function<void(int)> exit = [](int code) { QCoreApplication::exit(code); };
    return exit;
}

void NorviApp::quit()
{
    // The tray, the close question, a termination signal and the session's end can all lead here;
    // the first call wins.
    if (m_quitting) return;
    m_quitting = true;
    emit quitting();
    if (m_tray) m_tray->hide();
    // Must come before close(), or eventFilter() would swallow the event and hide the window or
    // ask. Closing the window does not end the event loop, because main() turned that off, so the
    // screens can still finish.
    m_preventClose = false;
    if (m_window) m_window->close();
    drainThenExit();
}

QCoro::Task<> NorviApp::drainThenExit()
{
    QPointer self(this);
    co_await m_stack->closeAll(kQuitDrainMs);
    if (!self) co_return;
    // Set before the signal, so a later quitAndWait() returns at once.
    m_drained = true;
    emit drained();
    processExit()(0);
}

void NorviApp::quitAndWait()
{
    quit();
    // If the drain finished inside quit(), its signal has already passed and the loop would just
    // run until the timer. If an earlier quit is still draining, this waits for it.
    if (m_drained) return;
    QEventLoop loop;
    connect(this, &NorviApp::drained, &loop, &QEventLoop::quit);
    // The limit lies 500 ms beyond the drain's own, so the drain normally ends the wait.
    QTimer::singleShot(kQuitDrainMs + 500, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace {

// Whether `focus` is a drop-down box (or inside one's list) whose list is open.
bool openListHasFocus(QQuickItem *focus)
{
    // Walks up the QObject parents, and the nearest combo box decides. Without focus the answer is
    // false.
    for (QObject *object = focus; object; object = object->parent()) {
        if (!object->inherits("QQuickComboBox")) continue;
        const auto *popup = object->property("popup").value<QObject *>();
        return popup && popup->property("visible").toBool();
    }
    return false;
}

} // namespace

bool NorviApp::eventFilter(QObject *watched, QEvent *event)
{
    // Escape without modifiers reaches the stack before any page or popup sees it (a modal popup
    // would otherwise block application shortcuts); held down, it repeats.
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out, so it does not count as a modifier, while Shift+Escape
        // passes through.
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // An open drop-down list closes first, by itself; the screen stays.
            if (openListHasFocus(m_window->activeFocusItem())) return QObject::eventFilter(watched, event);
            escape();
            return true;
        }
    }
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose) {
        // Close events start out accepted, so returning true alone would not keep the window open.
        event->ignore();
        onWindowClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
