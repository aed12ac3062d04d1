// Base of every screen object: the state a page binds to and the operations it calls.
#pragma once

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTime>
#include <QVariant>
#include <optional>

class ScreenStack;
class Dialogs;
class Notices;
class PlatformActions;

// The dialogs as one screen asks them: every request it opens closes (as dismissed) when the
// screen leaves the stack, so nothing it asked outlives it on the window.
class ScreenDialogs
{
public:
    ScreenDialogs(Dialogs &dialogs, QObject *owner) : m_dialogs(dialogs), m_owner(owner) {}

    QCoro::Task<QVariant> ask(QString kind, QVariantMap params) const;
    QCoro::Task<bool> confirm(QString title, QString text, QString okLabel = QStringLiteral("OK"),
                              QString cancelLabel = QStringLiteral("Cancelar")) const;
    QCoro::Task<std::optional<int>> choose(QString title, QStringList options) const;
    QCoro::Task<std::optional<QDate>> pickDate(QDate initial, QDate first, QDate last) const;
    QCoro::Task<std::optional<QTime>> pickTime(QTime initial) const;
    QCoro::Task<std::optional<std::pair<QDate, QDate>>> pickDateRange(QDate from, QDate to, QDate first,
                                                                      QDate last) const;
    // The window's dialogs, for requests that belong to no screen.
    Dialogs &all() const { return m_dialogs; }

private:
    Dialogs &m_dialogs;
    QObject *m_owner;
};

class Screen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen stack")
    Q_PROPERTY(QString page READ page CONSTANT)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    // A dialog is open on the window (the page's shortcuts wait for it to close).
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogOpenChanged)
    // The height a bar of controls that stays at the page's foot takes: notices sit above it.
    Q_PROPERTY(qreal noticeClearance MEMBER m_noticeClearance NOTIFY noticeClearanceChanged)

public:
    explicit Screen(QObject *parent = nullptr);

    // The QML page file (without ".qml") that draws this screen.
    virtual QString page() const = 0;

    // On the stack, covered or not.
    bool isShown() const { return m_stack != nullptr; }

    bool dialogOpen() const;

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
    ScreenDialogs dialogs();
    Notices &notices() const;
    // The browser and the clipboard, behind the stack's seam.
    PlatformActions &desktop() const;
    // Puts `text` on the clipboard and says "<label> copiado" for `ms` (while on show).
    void copyLabelled(const QString &label, const QString &text, int ms = 4000);

    // Called once by the stack just after the screen was put on it (its page made): where a
    // screen starts what it does by itself.
    virtual void entered() {}
    // Called by the stack when the screen becomes the top again after a screen above it closed.
    virtual void resumed() {}

    // Operations still suspended; a departed screen is deleted only once this is zero, so an
    // operation that resumes after its screen left still finds it in memory.
    int runningOperations() const { return m_running; }
    // The stack's delay after the departure has passed: the screen goes as soon as it is idle.
    bool deletionDue() const { return m_deleteWhenIdle; }

    // Starts an operation and counts it until it ends. Every operation a page, a timer or a
    // signal starts goes through here.
    void run(QCoro::Task<> operation);

signals:
    void shownChanged();
    void dialogOpenChanged();
    void noticeClearanceChanged();
    // Emitted once, when the stack takes the screen off, with what it was closed with.
    void left(const QVariant &result);

protected:
    // Puts `next` in this screen's place, closing this screen and every screen above it.
    // A screen that already left navigates nowhere (`next` is discarded).
    void replaceWith(Screen *next);
    // Closes this screen (and any screen above it) with a result.
    void leave(const QVariant &result = {});

private:
    friend class ScreenStack;
    void attach(ScreenStack *stack);
    void detach();
    QCoro::Task<> track(QCoro::Task<> operation);
    // Called by the stack some time after the screen left: deleted now, or when its last
    // operation ends.
    void deleteWhenIdle();

    ScreenStack *m_stack = nullptr;
    ScreenStack *m_lastStack = nullptr;
    int m_running = 0;
    bool m_deleteWhenIdle = false;
    qreal m_noticeClearance = 0;
};
