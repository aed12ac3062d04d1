// The screens on show, bottom to top. Main.qml mirrors it with one page per screen.
#pragma once

#include "platform_actions.h"
#include "screen.h"

#include <QCoroTask>
#include <memory>
#include <vector>

class ScreenStack : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application")
    Q_PROPERTY(int depth READ depth NOTIFY changed)
    Q_PROPERTY(Screen *top READ top NOTIFY changed)

public:
    ScreenStack(Dialogs &dialogs, Notices &notices, QObject *parent = nullptr);
    ~ScreenStack() override;

    int depth() const { return int(m_screens.size()); }
    Screen *top() const { return m_screens.empty() ? nullptr : m_screens.back(); }
    Screen *at(int index) const { return m_screens.at(size_t(index)); }

    // Puts a screen on top and resumes with what it is closed with (an invalid QVariant when
    // it was closed without a result or removed by a replace below it).
    QCoro::Task<QVariant> push(Screen *screen);
    // Shows a screen on top without waiting for it.
    void open(Screen *screen);
    // Takes `old` and every screen above it off and puts `screen` in its place; nothing can return
    // to them. When `old` is not on the stack, nothing changes and `screen` is deleted.
    void replace(Screen *old, Screen *screen);
    // Closes `screen` with a result, and every screen above it without one; the bottom screen is
    // never closed this way.
    bool close(Screen *screen, const QVariant &result = {});
    // Closes the top screen (Escape).
    Q_INVOKABLE bool pop(const QVariant &result = {});
    // Replaces the whole stack with one screen.
    void resetTo(Screen *screen);
    // Takes every screen off, top first (each keeps what it must, as on any departure), and
    // resumes once their operations have ended or `boundMs` has passed: the program is ending.
    QCoro::Task<> closeAll(int boundMs);

    Dialogs &dialogs() const { return m_dialogs; }
    Notices &notices() const { return m_notices; }
    // The browser and the clipboard; the system's unless a test put its own in place.
    PlatformActions &desktop() const { return m_desktop ? *m_desktop : m_systemDesktop; }
    void setDesktop(PlatformActions *desktop) { m_desktop = desktop; }

    // Screens taken off the stack are deleted after this long (or when their last operation ends,
    // if later), so a page's exit transition never reads a deleted object; coroutines see them as
    // gone at once through Screen::alive().
    static constexpr int kDeleteDelayMs = 1500;

signals:
    void changed();
    // For Main.qml: what to do with its StackView.
    void pushed(Screen *screen);
    // `screen` took the place of the page at `index` and of every page above it.
    void replaced(int index, Screen *screen);
    // Every page above `index` was closed.
    void poppedTo(int index);
    void reset(Screen *screen);
    // Every page goes; no screen is left.
    void cleared();

private:
    void take(Screen *screen, const QVariant &result);
    void adopt(Screen *screen);
    int indexOf(const Screen *screen) const;
    // Removes the screens from `index` up and returns them, bottom first.
    std::vector<Screen *> cutFrom(int index);

    Dialogs &m_dialogs;
    Notices &m_notices;
    mutable SystemActions m_systemDesktop;
    PlatformActions *m_desktop = nullptr;
    std::vector<Screen *> m_screens;
};
