/*
 * Registers one window for the process and brings it forward, centres it, resizes it and keeps it
 * within the screen's free area. The window is held through a QPointer, which turns null when the
 * window is destroyed, so each call has to cope with having none. resize() and setSize() share a
 * remembered place: a resize that must shift the window records where it stood, a later one back
 * to no more than the old size restores it, and setSize() forgets it.
 */
#include "window_util.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <algorithm>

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
    // The interface is null when the running platform plugin is not the Windows one, hence the
    // test.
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
    // Counted and signalled before the window test, so a pop can be observed even when no window
    // is registered.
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
    // Dropped last because resize() may just have recorded a place, and the centred position now
    // replaces it.
    m_placeBeforeMove.reset();
}

void WindowControl::resize(QSize size)
{
    emit resized(size);
    if (!m_window) return;
    // Both are read before the resize, since they are what a later shrink goes back to.
    const QPoint place = m_window->framePosition();
    const QSize before = m_window->size();
    m_window->resize(size);
    if (m_placeBeforeMove && size.width() <= m_sizeBeforeMove.width() &&
        size.height() <= m_sizeBeforeMove.height()) {
        // For example, a frameless 400 px window at x 1500 on a 1920 px screen grows to 800: its
        // right edge would be 2299, so it moves 380 left to 1120. Back at 400 it returns to 1500.
        m_window->setFramePosition(*m_placeBeforeMove);
        m_placeBeforeMove.reset();
        return;
    }
    // The fit check runs on each resize that gets here, but only the first shift is recorded, so
    // several growing steps still lead back to the original place.
    if (keepInsideScreen(m_window) && !m_placeBeforeMove) {
        m_placeBeforeMove = place;
        m_sizeBeforeMove = before;
    }
}

bool keepInsideScreen(QWindow *window)
{
    if (!window || !window->screen()) return false;
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    QPoint place = frame.topLeft();
    if (frame.right() > area.right()) place.rx() -= frame.right() - area.right();
    if (frame.bottom() > area.bottom()) place.ry() -= frame.bottom() - area.bottom();
    // Clamping left and top comes last, so a window larger than the free area keeps its top left
    // corner visible and spills over right and bottom.
    place.setX(std::max(place.x(), area.left()));
    place.setY(std::max(place.y(), area.top()));
    if (place == frame.topLeft()) return false;
    window->setFramePosition(place);
    return true;
}

void popWindowToFront()
{
    WindowControl::instance().popToFront();
}
