/*
 * Keeps the open screens in a vector whose last element is the top, and lets a caller wait for a
 * screen's result. Every screen enters through adopt, which owns and attaches it, and those closed
 * while the stack lives leave through take, which detaches them and emits closed. push joins the
 * two by waiting for closed to name its own screen.
 */
#include "screen_stack.h"

#include <QCoroSignal>
#include <QTimer>

Screen::Screen(QObject *parent) : QObject(parent) {}

ScreenStack &Screen::stack() const
{
    // Needs a screen that was attached once; it still works after detach, because m_lastStack is
    // kept.
    Q_ASSERT(m_lastStack);
    return *m_lastStack;
}

Dialogs &Screen::dialogs() const
{
    return stack().dialogs();
}
Notices &Screen::notices() const
{
    return stack().notices();
}

void Screen::attach(ScreenStack *stack)
{
    m_stack = stack;
    m_lastStack = stack;
    emit shownChanged();
}

void Screen::detach()
{
    // Clearing m_stack turns isShown and Alive false, so a resumed coroutine can tell that its
    // screen has closed.
    m_stack = nullptr;
    emit shownChanged();
}

ScreenStack::ScreenStack(Dialogs &dialogs, Notices &notices, QObject *parent)
    : QObject(parent), m_dialogs(dialogs), m_notices(notices)
{
}

ScreenStack::~ScreenStack()
{
    for (Screen *screen : m_screens) {
        screen->detach();
        delete screen;
    }
}

void ScreenStack::adopt(Screen *screen)
{
    screen->setParent(this);
    screen->attach(this);
    m_screens.push_back(screen);
}

void ScreenStack::take(Screen *screen, const QVariant &result)
{
    screen->detach();
    emit closed(screen, result);
    // Deletion is delayed because handlers and coroutines woken by closed may still use the
    // screen.
    QTimer::singleShot(kDeleteDelayMs, screen, &QObject::deleteLater);
}

QCoro::Task<QVariant> ScreenStack::push(Screen *screen)
{
    QVariant result;
    bool done = false;
    // Connected before open, so a close during the pushed handlers is not missed. The flag is
    // needed because closed fires for other screens too.
    const auto connection =
        connect(this, &ScreenStack::closed, this, [&, screen](Screen *which, const QVariant &value) {
            if (which != screen) return;
            result = value;
            done = true;
        });
    open(screen);
    while (!done)
        co_await qCoro(this, &ScreenStack::closed);
    disconnect(connection);
    co_return result;
}

void ScreenStack::open(Screen *screen)
{
    adopt(screen);
    emit pushed(screen);
    emit changed();
}

void ScreenStack::replace(Screen *screen)
{
    Screen *old = top();
    if (old) m_screens.pop_back();
    adopt(screen);
    // The new screen is already on the stack here; whoever awaits the old one gets an invalid
    // QVariant.
    if (old) take(old, {});
    emit replaced(screen);
    emit changed();
}

bool ScreenStack::pop(const QVariant &result)
{
    // The bottom screen stays: with two screens one pop succeeds, and the next returns false.
    if (m_screens.size() <= 1) return false;
    Screen *old = m_screens.back();
    m_screens.pop_back();
    emit popped();
    emit changed();
    take(old, result);
    top()->resumed();
    return true;
}

void ScreenStack::resetTo(Screen *screen)
{
    std::vector<Screen *> old;
    old.swap(m_screens);
    adopt(screen);
    // Closes from the top down: A, B, C end as C, B, A.
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        take(*it, {});
    emit reset(screen);
    emit changed();
}
