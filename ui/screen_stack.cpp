#include "screen_stack.h"

#include "dialogs.h"
#include "notices.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QTimer>
#include <chrono>

QCoro::Task<QVariant> ScreenDialogs::ask(QString kind, QVariantMap params) const
{
    return m_dialogs.ask(std::move(kind), std::move(params), m_owner);
}

QCoro::Task<bool> ScreenDialogs::confirm(QString title, QString text, QString okLabel,
                                         QString cancelLabel) const
{
    return m_dialogs.confirm(std::move(title), std::move(text), std::move(okLabel), std::move(cancelLabel),
                             m_owner);
}

QCoro::Task<std::optional<int>> ScreenDialogs::choose(QString title, QStringList options) const
{
    return m_dialogs.choose(std::move(title), std::move(options), m_owner);
}

QCoro::Task<std::optional<QDate>> ScreenDialogs::pickDate(QDate initial, QDate first, QDate last) const
{
    return m_dialogs.pickDate(initial, first, last, m_owner);
}

QCoro::Task<std::optional<QTime>> ScreenDialogs::pickTime(QTime initial) const
{
    return m_dialogs.pickTime(initial, m_owner);
}

QCoro::Task<std::optional<std::pair<QDate, QDate>>>
ScreenDialogs::pickDateRange(QDate from, QDate to, QDate first, QDate last) const
{
    return m_dialogs.pickDateRange(from, to, first, last, m_owner);
}

Screen::Screen(QObject *parent) : QObject(parent) {}

ScreenStack &Screen::stack() const
{
    Q_ASSERT(m_lastStack);
    return *m_lastStack;
}

ScreenDialogs Screen::dialogs()
{
    return ScreenDialogs(stack().dialogs(), this);
}

Notices &Screen::notices() const
{
    return stack().notices();
}

PlatformActions &Screen::desktop() const
{
    return stack().desktop();
}

void Screen::copyLabelled(const QString &label, const QString &text, int ms)
{
    desktop().copyText(text);
    if (isShown()) notices().toast(label + QStringLiteral(" copiado"), ms);
}

void Screen::attach(ScreenStack *stack)
{
    m_stack = stack;
    m_lastStack = stack;
    connect(&stack->dialogs(), &Dialogs::openChanged, this, &Screen::dialogOpenChanged);
    emit shownChanged();
    emit dialogOpenChanged();
}

void Screen::detach()
{
    disconnect(&m_stack->dialogs(), &Dialogs::openChanged, this, &Screen::dialogOpenChanged);
    m_stack = nullptr;
    emit shownChanged();
    emit dialogOpenChanged();
}

bool Screen::dialogOpen() const
{
    return m_stack && m_stack->dialogs().count() > 0;
}

void Screen::run(QCoro::Task<> operation)
{
    // Dropped on purpose: the counted wrapper runs to its end on its own.
    track(std::move(operation));
}

QCoro::Task<> Screen::track(QCoro::Task<> operation)
{
    ++m_running;
    try {
        co_await std::move(operation);
    } catch (...) {
        // an operation reports its own failures; one that escapes must not outlive the count
    }
    if (--m_running == 0 && m_deleteWhenIdle) deleteLater();
}

void Screen::deleteWhenIdle()
{
    m_deleteWhenIdle = true;
    if (m_running == 0) deleteLater();
}

void Screen::replaceWith(Screen *next)
{
    if (!isShown()) {
        delete next;
        return;
    }
    stack().replace(this, next);
}

void Screen::leave(const QVariant &result)
{
    if (isShown()) stack().close(this, result);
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

int ScreenStack::indexOf(const Screen *screen) const
{
    for (size_t i = 0; i < m_screens.size(); ++i)
        if (m_screens[i] == screen) return int(i);
    return -1;
}

void ScreenStack::adopt(Screen *screen)
{
    screen->setParent(this);
    screen->attach(this);
    m_screens.push_back(screen);
    // On the next turn of the event loop: the window makes the page as soon as it hears of the
    // screen, so the screen starts with its page already there.
    QTimer::singleShot(0, screen, [screen] {
        if (screen->isShown()) screen->entered();
    });
}

void ScreenStack::take(Screen *screen, const QVariant &result)
{
    screen->detach();
    m_dialogs.dismissOwnedBy(screen);
    emit screen->left(result);
    // The delay lets a page's exit transition finish before its screen goes.
    QTimer::singleShot(kDeleteDelayMs, screen, [screen] { screen->deleteWhenIdle(); });
}

std::vector<Screen *> ScreenStack::cutFrom(int index)
{
    std::vector<Screen *> removed(m_screens.begin() + index, m_screens.end());
    m_screens.resize(size_t(index));
    return removed;
}

QCoro::Task<QVariant> ScreenStack::push(Screen *screen)
{
    // The screen's own signal, emitted once: a stack signal emitted for several screens at once
    // would queue several resumptions of this one wait.
    open(screen);
    co_return co_await qCoro(screen, &Screen::left);
}

void ScreenStack::open(Screen *screen)
{
    // A notice of the screen below does not follow the agent onto a new one; a screen that closes
    // leaves its result's notice for the one it returns to.
    m_notices.hide();
    adopt(screen);
    emit pushed(screen);
    emit changed();
}

void ScreenStack::replace(Screen *old, Screen *screen)
{
    const int index = indexOf(old);
    if (index < 0) {
        delete screen;
        return;
    }
    const std::vector<Screen *> removed = cutFrom(index);
    adopt(screen);
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        take(*it, {});
    emit replaced(index, screen);
    emit changed();
}

bool ScreenStack::close(Screen *screen, const QVariant &result)
{
    const int index = indexOf(screen);
    if (index < 1) return false; // not here, or the bottom one
    const std::vector<Screen *> removed = cutFrom(index);
    emit poppedTo(index - 1);
    emit changed();
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        take(*it, *it == screen ? result : QVariant());
    top()->resumed();
    return true;
}

bool ScreenStack::pop(const QVariant &result)
{
    return close(top(), result);
}

void ScreenStack::resetTo(Screen *screen)
{
    const std::vector<Screen *> removed = cutFrom(0);
    adopt(screen);
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        take(*it, {});
    emit reset(screen);
    emit changed();
}

QCoro::Task<> ScreenStack::closeAll(int boundMs)
{
    const std::vector<Screen *> removed = cutFrom(0);
    std::vector<QPointer<Screen>> watched(removed.begin(), removed.end());
    emit cleared();
    emit changed();
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        take(*it, {});
    const QDeadlineTimer deadline(boundMs);
    while (!deadline.hasExpired()) {
        bool running = false;
        for (const QPointer<Screen> &screen : watched)
            running = running || (screen && screen->runningOperations() > 0);
        if (!running) break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
}
