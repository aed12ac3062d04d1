// The console's hang-up and the end of the agent's work: sign-out and switching agent.
#include "home_screen.h"

#include "dialogs.h"
#include "routes.h"
#include "screen_stack.h"

void HomeScreen::hangUp()
{
    // m_busy lets one action run at a time: a press during a running one is dropped, not queued.
    if (!m_busy) run(desligar());
}

void HomeScreen::signOut()
{
    if (!m_busy) run(encerrar());
}

QCoro::Task<> HomeScreen::desligar()
{
    const auto alive = this->alive();
    // Taken before the first co_await, so the ids sent belong to the call that was up at the
    // press.
    const std::optional<CurrentCall> call = currentCall();
    setBusy(true);
    bool hungUp = false;
    try {
        // Saving a disposition needs both ids. With no call, or with either id missing, the
        // hang-up goes by extension alone.
        if (!call || !call->campaignId || !call->callId)
            co_await m_api.hangupAgentCall(m_auth.ramal.value_or(QString()));
        else
            co_await m_api.saveDisposition(*call->campaignId, *call->callId, call->isIncoming(), true);
        hungUp = true;
    } catch (const std::exception &e) {
        if (alive) toast(QStringLiteral("Nao consegui desligar: ") + QString::fromUtf8(e.what()));
    }
    // Tested after the catch so that success and failure both pass through it before the panel or
    // the busy flag is touched.
    if (!alive) co_return;
    setBusy(false);
    // A refused hang-up leaves the call up: its panel and actions stay.
    if (hungUp) m_panel->setCall(std::nullopt);
}

// Swallows its failures so that the callers go on to the next screen even when the server refuses
// the logout.
QCoro::Task<> HomeScreen::logOutOfCallCenter()
{
    try {
        co_await m_api.logoutAgent(m_agent);
        if (m_auth.ramal && !m_auth.ramal->isEmpty()) co_await m_api.agentLogout(*m_auth.ramal);
    } catch (const std::exception &) {
        // the agent leaves the console anyway
    }
}

QCoro::Task<> HomeScreen::encerrar()
{
    const auto alive = this->alive();
    const bool confirmed = co_await dialogs().confirm(
        QStringLiteral("Encerrar"), QStringLiteral("Deslogar o agente do callcenter e sair?"),
        QStringLiteral("Encerrar"), QStringLiteral("Cancelar"));
    if (!alive || !confirmed) co_return;
    setBusy(true);
    m_following->leave();
    co_await logOutOfCallCenter();
    m_following->stop();
    if (!alive) co_return;
    // The saved session is kept and m_auth handed on, so the same agent can connect again without
    // a password. trocarAgente() clears the session and goes to the login screen instead.
    if (Screen *next = makeConnectScreen(m_config, m_api, m_auth)) replaceWith(next);
}

QCoro::Task<> HomeScreen::trocarAgente()
{
    const auto alive = this->alive();
    setBusy(true);
    m_following->leave();
    co_await logOutOfCallCenter();
    m_following->stop();
    if (!alive) co_return;
    try {
        co_await m_config.clearSession();
    } catch (const std::exception &) {
    }
    if (!alive) co_return;
    if (Screen *next = makeLoginScreen(m_config, m_api)) replaceWith(next);
}
