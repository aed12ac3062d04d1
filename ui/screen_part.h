// Base of a part a screen is made of (the console's call panel, form, figures; the customer
// registration's search, lookup and client): a child of the screen it works for, whose
// operations are that screen's counted ones and which changes nothing once the screen left.
// A part knows its screen only as its nearest Screen ancestor, so it is made and tested alone
// with any screen (or none) above it.
#pragma once

#include "notices.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class Screen;

// The screen `object` belongs to: itself or its nearest Screen ancestor; none when there is none.
Screen *owningScreen(const QObject *object);
// Whether the screen `object` belongs to is on the stack; an object of no screen always is.
bool onOwningScreen(const QObject *object);

class ScreenPart : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ScreenPart(QObject *parent) : QObject(parent) {}

    // The part's screen is still on show (a part of no screen always is).
    bool onScreen() const { return onOwningScreen(this); }

    // True while the part and its screen are still there; checked after every wait.
    class Alive
    {
    public:
        explicit Alive(const ScreenPart *part) : m_part(part) {}
        explicit operator bool() const { return m_part && m_part->onScreen(); }

    private:
        QPointer<const ScreenPart> m_part;
    };
    Alive alive() const { return Alive(this); }

    // Starts `operation` as one of the screen's counted operations (a part of no screen runs it
    // on its own). Every operation a timer or a signal of the part starts goes through here.
    void run(QCoro::Task<> operation) const;
    // Shows `text` as the window's notice for `ms`, while the screen is on show.
    void toast(const QString &text, int ms = Notices::kDefaultMs,
               Announcer::Politeness politeness = Announcer::Politeness::Polite) const;
    // A failure as the window's notice, told at once to a screen reader.
    void toastFailure(const QString &text) const
    {
        toast(text, Notices::kDefaultMs, Announcer::Politeness::Assertive);
    }
    // Puts `text` on the clipboard and says "<label> copiado" (while the screen is on show).
    void copyLabelled(const QString &label, const QString &text) const;
};
