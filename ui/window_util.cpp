#include "window_util.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

#ifdef Q_OS_WIN
#include <QtGui/private/qguiapplication_p.h>
#endif

// Off by default; the shell test switches it on to see the window come forward.
Q_LOGGING_CATEGORY(lcShell, "norvi.shell", QtWarningMsg)

WindowControl &WindowControl::instance()
{
    static WindowControl control;
    return control;
}

void WindowControl::setWindow(QWindow *window)
{
    m_window = window;
#ifdef Q_OS_WIN
    // Windows lets a program in the background only flash its taskbar button; a new call must
    // really bring the console to the front.
    using QNativeInterface::Private::QWindowsApplication;
    if (auto *windows = qGuiApp->nativeInterface<QWindowsApplication>())
        windows->setWindowActivationBehavior(QWindowsApplication::AlwaysActivateWindow);
#endif
}

void centreWindow(QWindow *window)
{
    if (!window || !window->screen()) return;
    const QRect area = window->screen()->availableGeometry();
    window->setPosition(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

void WindowControl::popToFront()
{
    ++m_popCount;
    qCDebug(lcShell) << "window to front";
    emit poppedToFront();
    if (!m_window) return;
    if (m_window->windowStates() & Qt::WindowMinimized) m_window->setWindowStates(Qt::WindowNoState);
    m_window->show();
    centreWindow(m_window);
    m_window->raise();
    m_window->requestActivate();
}

void WindowControl::showAndFocus()
{
    if (!m_window) return;
    if (m_window->windowStates() & Qt::WindowMinimized) m_window->setWindowStates(Qt::WindowNoState);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void WindowControl::setSize(QSize size)
{
    resize(size);
    centreWindow(m_window);
}

void WindowControl::resize(QSize size)
{
    emit resized(size);
    if (m_window) m_window->resize(size);
}

void popWindowToFront()
{
    WindowControl::instance().popToFront();
}
