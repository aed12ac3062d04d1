// The console's pause: choosing a break from the backend's list, and resuming.
#include "home_screen.h"

#include "console_requests.h"

void HomeScreen::togglePause()
{
    if (m_busy) return;
    if (m_following->paused())
        run(unpause());
    else
        run(pauseDialog());
}

// Busy is held from fetching the list until the choice is sent, so togglePause does nothing
// meanwhile. The early returns happen only when the screen is gone; cancelling the choice still
// reaches the release at the end.
QCoro::Task<> HomeScreen::pauseDialog()
{
    const auto alive = this->alive();
    setBusy(true);
    try {
        QList<BreakType> breaks = co_await m_api.getBreaks();
        if (!alive) co_return;
        m_breaks->setBreaks(std::move(breaks));
        const std::optional<BreakType> chosen = co_await pickBreak(dialogs(), *m_breaks);
        if (!alive) co_return;
        if (chosen) {
            co_await m_api.pause(m_agent, chosen->id);
            if (!alive) co_return;
            // Set only after the backend accepted the pause; a refused request throws past this
            // and leaves the state unchanged.
            m_following->setPaused(true);
            setPauseBanner(QStringLiteral("Em pausa: ") + chosen->name);
        }
    } catch (const ApiException &e) {
        if (alive) toast(e.message());
    } catch (const std::exception &) {
    }
    if (alive) setBusy(false);
}

QCoro::Task<> HomeScreen::unpause()
{
    const auto alive = this->alive();
    setBusy(true);
    try {
        co_await m_api.unpause(m_agent);
        if (!alive) co_return;
        m_following->setPaused(false);
        setPauseBanner(QString());
    } catch (const ApiException &e) {
        if (alive) {
            toast(e.message());
            // After a refusal, this brings up a disposition form that is still pending, if there
            // is one. Passing false keeps the lookup silent when nothing is found.
            run(m_form->checkPending(false));
        }
    } catch (const std::exception &) {
    }
    if (alive) setBusy(false);
}
