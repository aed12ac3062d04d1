// Base of every screen object: the state a page binds to and the operations it calls.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariant>

class ScreenStack;
class Dialogs;
class Notices;

class Screen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen stack")
    Q_PROPERTY(QString page READ page CONSTANT)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)

public:
    explicit Screen(QObject *parent = nullptr);

    // The QML page file (without ".qml") that draws this screen.
    virtual QString page() const = 0;

    // On the stack, covered or not.
    bool isShown() const { return m_stack != nullptr; }

    // True while the screen is still on the stack; checked after every wait.
    class Alive
    {
    public:
        explicit Alive(Screen *screen) : m_screen(screen) {}
        explicit operator bool() const { return m_screen && m_screen->isShown(); }

    private:
        QPointer<Screen> m_screen;
    };
    Alive alive() { return Alive(this); }

    ScreenStack &stack() const;
    Dialogs &dialogs() const;
    Notices &notices() const;

    // Called by the stack when the screen becomes the top again after a screen above it closed.
    virtual void resumed() {}

signals:
    void shownChanged();

private:
    friend class ScreenStack;
    void attach(ScreenStack *stack);
    void detach();

    ScreenStack *m_stack = nullptr;
    ScreenStack *m_lastStack = nullptr;
};
