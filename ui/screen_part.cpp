#include "screen_part.h"

#include "notices.h"
#include "screen.h"

namespace {

// Keeps an operation of no screen running to its end (an escaping failure ends it quietly).
QCoro::Task<> runAlone(QCoro::Task<> operation)
{
    try {
        co_await std::move(operation);
    } catch (...) {
    }
}

} // namespace

Screen *owningScreen(const QObject *object)
{
    for (const QObject *owner = object; owner; owner = owner->parent())
        if (const auto *screen = qobject_cast<const Screen *>(owner)) return const_cast<Screen *>(screen);
    return nullptr;
}

bool onOwningScreen(const QObject *object)
{
    const Screen *screen = owningScreen(object);
    return !screen || screen->isShown();
}

void ScreenPart::run(QCoro::Task<> operation) const
{
    if (Screen *screen = owningScreen(this))
        screen->run(std::move(operation));
    else
        runAlone(std::move(operation)); // dropped on purpose: it runs to its end on its own
}

void ScreenPart::copyLabelled(const QString &label, const QString &text) const
{
    if (Screen *screen = owningScreen(this)) screen->copyLabelled(label, text);
}

void ScreenPart::toast(const QString &text, int ms, Announcer::Politeness politeness) const
{
    Screen *screen = owningScreen(this);
    if (screen && screen->isShown()) screen->notices().toast(text, ms, politeness);
}
