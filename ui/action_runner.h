// One screen's actions as the agent starts them: one at a time, the page busy meanwhile, and a
// failure shown with its prefix on the page's red line or as a notice.
#pragma once

#include "screen_part.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <functional>

class LoadTracker;
class Screen;

class ActionRunner : public ScreenPart
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its screen")
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    // Where a failure is told: on the page (the red line under the form) or as a notice.
    enum class Report { Line, Notice };
    // How it is worded: always after the prefix; a backend refusal by its message alone (the
    // backend already words it for the agent) and anything else after the prefix; or a refusal by
    // its message alone and anything else not told at all.
    enum class Wording { Prefixed, RefusalAlone, RefusalOnly };

    // Its actions are the operations of the screen `parent` belongs to (counted, so the screen
    // stays in memory until they end).
    explicit ActionRunner(QObject *parent) : ScreenPart(parent) {}

    // What the page shows: an action runs and is not only asking the agent.
    bool isBusy() const { return m_busy && !m_asking; }
    // An action runs, asking or not: another one cannot start.
    bool isRunning() const { return m_busy; }
    QString error() const { return m_error; }

    // Made only when it is started: a coroutine runs from its call on.
    using Action = std::function<QCoro::Task<>()>;

    // Starts `action` unless another is running (then nothing happens and false is returned).
    // A failure that reaches here is told after `failurePrefix` (a backend refusal's message too), but
    // only while the screen is still on the stack.
    bool start(Action action, QString failurePrefix, Report report = Report::Line,
               Wording wording = Wording::Prefixed);

    // While one lives, the running action only waits for the agent's answer to a question: the page
    // is not shown busy (its spinner starts when the agent confirms).
    class Asking
    {
    public:
        explicit Asking(ActionRunner *runner);
        ~Asking();
        Asking(const Asking &) = delete;
        Asking &operator=(const Asking &) = delete;

    private:
        QPointer<ActionRunner> m_runner;
    };
    [[nodiscard]] Asking asking() { return Asking(this); }

    // Shows a text on the red line, or clears it (a new attempt, typed input that mends it).
    void setError(const QString &text);

    // For a page with one red line: a read of `reads` clears it as it starts and tells its failure
    // there, like an action does.
    void alsoTell(const LoadTracker &reads);

signals:
    void busyChanged();
    void errorChanged();

private:
    QCoro::Task<> guarded(Action action, QString failurePrefix, Report report, Wording wording);
    void setBusy(bool busy);

    void setAsking(bool asking);

    bool m_busy = false;
    bool m_asking = false;
    QString m_error;
};
