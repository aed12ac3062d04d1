/*
 * Runs one screen action at a time as a coroutine and turns an escaping exception into text for
 * the red line or a notice. Starting sets busy and clears the old error before the action's first
 * step; the guarded coroutine resets both flags when it ends. A failure text left empty means
 * nothing is told.
 */
#include "action_runner.h"

#include "api_exception.h"
#include "load_tracker.h"

namespace {

QString failureWording(const std::exception &e, const QString &prefix, ActionRunner::Wording wording)
{
    switch (wording) {
    case ActionRunner::Wording::Prefixed:
        return prefixedFailure(e, prefix);
    case ActionRunner::Wording::RefusalAlone:
        return failureText(e, prefix);
    case ActionRunner::Wording::RefusalOnly:
        break;
    }
    const auto *refusal = dynamic_cast<const ApiException *>(&e);
    // Empty for anything but a refusal, which the caller treats like success: busy ends, no
    // message.
    return refusal ? refusal->message() : QString();
}

} // namespace

bool ActionRunner::start(Action action, QString failurePrefix, Report report, Wording wording)
{
    if (m_busy) return false;
    setBusy(true);
    setError({});
    run(guarded(std::move(action), std::move(failurePrefix), report, wording));
    return true;
}

QCoro::Task<> ActionRunner::guarded(Action action, QString failurePrefix, Report report, Wording wording)
{
    // The screen (and this child of it) stays in memory while the action is suspended: it is
    // one of the screen's counted operations.
    const auto alive = this->alive();
    QString failure;
    try {
        // The callable stays in this coroutine's frame, so a lambda's captures outlive every
        // suspension of the action.
        QCoro::Task<> running = action();
        co_await running;
    } catch (const std::exception &e) {
        failure = failureWording(e, failurePrefix, wording);
    }
    if (!alive) co_return; // nothing changes on a screen that left
    setAsking(false);
    setBusy(false);
    if (failure.isEmpty()) co_return;
    if (report == Report::Notice)
        toastFailure(failure);
    else
        setError(failure);
}

void ActionRunner::setBusy(bool busy)
{
    if (m_busy == busy) return;
    m_busy = busy;
    emit busyChanged();
}

void ActionRunner::setAsking(bool asking)
{
    if (m_asking == asking) return;
    m_asking = asking;
    // Shares busyChanged because isBusy() combines both flags.
    emit busyChanged();
}

ActionRunner::Asking::Asking(ActionRunner *runner) : m_runner(runner)
{
    m_runner->setAsking(true);
}

ActionRunner::Asking::~Asking()
{
    // Null once the runner is destroyed before the question ends.
    if (m_runner) m_runner->setAsking(false);
}

void ActionRunner::setError(const QString &text)
{
    if (m_error == text) return;
    m_error = text;
    emit errorChanged();
}

void ActionRunner::alsoTell(const LoadTracker &reads)
{
    // The connection ends with either object, so the captured reference cannot dangle. A
    // successful read leaves the line untouched.
    connect(&reads, &LoadTracker::stateChanged, this, [this, &reads] {
        if (reads.isLoading())
            setError({});
        else if (!reads.error().isEmpty())
            setError(reads.error());
    });
}
