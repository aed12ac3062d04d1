// The console's hang-up and the end of the agent's work: sign-out and switching agent.
#include "home_screen.h"

#include "dialogs.h"
#include "routes.h"
#include "screen_stack.h"

// Ends a call or the agent's stay on the console, then moves the screen on. Hang-up and sign-out
// hand their coroutine to m_actions together with the prefix for a failure's text. Signing out and
// switching agent share logOutOfCallCenter, called between leave and stop of m_following, and then
// replace this screen. The screen can go away during an await, so each of these coroutines takes
// `alive` first and tests it before changing what is shown.
void HomeScreen::desligar()
{
    m_actions.start([this] { return runDesligar(); }, QStringLiteral("Nao consegui desligar: "),
                    ActionRunner::Report::Notice);
}

void HomeScreen::encerrar()
{
    m_actions.start([this] { return runEncerrar(); }, QString(), ActionRunner::Report::Notice);
}

QCoro::Task<> HomeScreen::runDesligar()
{
    const auto alive = this->alive();
    // With both ids known, saving the disposition is the only request sent; with either missing,
    // the hang-up goes by m_auth.ramal instead.
    const std::optional<CurrentCall> call = currentCall();
    // A refused hang-up throws and leaves the call up: its panel and actions stay.
    if (!call || !call->campaignId || !call->callId)
        co_await m_api.hangupAgentCall(m_auth.ramal.value_or(QString()));
    else
        co_await m_api.saveDisposition(*call->campaignId, *call->callId, call->isIncoming(), true);
    if (alive) m_panel->setCall(std::nullopt);
}

QCoro::Task<> HomeScreen::logOutOfCallCenter()
{
    // Failures end here, so both callers carry on to their next screen even when the server can't
    // be reached.
    try {
        co_await m_api.logoutAgent(m_agent);
        if (m_auth.ramal && !m_auth.ramal->isEmpty()) co_await m_api.agentLogout(*m_auth.ramal);
    } catch (const std::exception &) {
        // the agent leaves the console anyway
    }
}

QCoro::Task<> HomeScreen::runEncerrar()
{
    const auto alive = this->alive();
    bool confirmed = false;
    {
        // The braces end `asking` once the dialog is answered, before the sign-out requests start.
        const auto asking = m_actions.asking();
        confirmed = co_await dialogs().confirm(QStringLiteral("Encerrar"),
                                               QStringLiteral("Deslogar o agente do callcenter e sair?"),
                                               QStringLiteral("Encerrar"), QStringLiteral("Cancelar"));
    }
    if (!alive || !confirmed) co_return;
    m_following->leave();
    co_await logOutOfCallCenter();
    m_following->stop();
    if (!alive) co_return;
    if (Screen *next = makeConnectScreen(m_config, m_api, m_auth)) replaceWith(next);
}

QCoro::Task<> HomeScreen::trocarAgente()
{
    const auto alive = this->alive();
    m_following->leave();
    co_await logOutOfCallCenter();
    m_following->stop();
    if (!alive) co_return;
    try {
        // Unlike runEncerrar, this forgets the stored session, so loadSession can't bring the
        // previous agent back; a failed removal still leads to the login screen.
        co_await m_config.clearSession();
    } catch (const std::exception &) {
    }
    if (!alive) co_return;
    if (Screen *next = makeLoginScreen(m_config, m_api)) replaceWith(next);
}
