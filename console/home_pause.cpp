// The console's pause: choosing a break from the backend's list, and resuming.
#include "home_screen.h"

#include "home_requests.h"

void HomeScreen::togglePause()
{
    // A refusal is told by the backend's own words; anything else ends without a notice.
    const bool paused = m_following->paused();
    m_actions.start([this, paused] { return paused ? unpause() : pauseDialog(); }, QString(),
                    ActionRunner::Report::Notice, ActionRunner::Wording::RefusalOnly);
}

QCoro::Task<> HomeScreen::pauseDialog()
{
    const auto alive = this->alive();
    QList<BreakType> breaks = co_await m_api.getBreaks();
    if (!alive) co_return;
    m_breaks->setBreaks(std::move(breaks));
    const std::optional<BreakType> chosen = co_await pickBreak(dialogs(), *m_breaks);
    if (!alive || !chosen) co_return;
    co_await m_api.pause(m_agent, chosen->id);
    if (!alive) co_return;
    m_following->setPaused(true);
    setPauseBanner(QStringLiteral("Em pausa: ") + chosen->name);
}

QCoro::Task<> HomeScreen::unpause()
{
    const auto alive = this->alive();
    try {
        co_await m_api.unpause(m_agent);
    } catch (const ApiException &) {
        // Refused: a disposition may be what the backend waits for.
        if (alive) run(m_form->checkPending(false));
        throw;
    }
    if (!alive) co_return;
    m_following->setPaused(false);
    setPauseBanner(QString());
}
