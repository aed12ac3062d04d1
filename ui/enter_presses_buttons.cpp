#include "enter_presses_buttons.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <utility>

namespace {

bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

void EnterPressesButtons::install(QQuickWindow *window)
{
    if (window) window->installEventFilter(new EnterPressesButtons(window));
}

EnterPressesButtons::EnterPressesButtons(QQuickWindow *window) : QObject(window), m_window(window) {}

bool EnterPressesButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!isEnter(key)) return false;
    if (event->type() == QEvent::KeyPress) {
        QQuickItem *focused = m_window->activeFocusItem();
        // Anything else that takes Enter (a field, a list, a dialog) keeps it.
        if (!focused || !focused->inherits("QQuickAbstractButton") || !focused->isEnabled()) return false;
        if (key->isAutoRepeat()) return true; // one press, as Space gives
        m_pressed = focused;
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(focused, &space);
        return true;
    }
    if (key->isAutoRepeat() || !m_pressed) return m_pressed != nullptr;
    QPointer<QQuickItem> pressed = std::exchange(m_pressed, nullptr);
    QKeyEvent space(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(pressed, &space);
    return true;
}
