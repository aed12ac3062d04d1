/*
 * Sends the login request, then polls the agent's live status until it shows the agent logged in,
 * the time runs out or the agent cancels. logIn() carries the whole attempt and is the only way
 * from here to the console. cancel() works beside it: it leaves the running logout in
 * m_ringingStops and cuts the pause, so that logIn() wakes, waits for that logout and ends the
 * attempt. Login and agent switch both go through m_action, whose busy and error states this
 * screen shows as its own.
 */
#include "connect_screen.h"

#include "login_screen.h"
#include "routes.h"
#include "screen_stack.h"
#include "wait_clock.h"

#include <algorithm>
#include <chrono>

namespace {

// A session lacking what the chosen way of logging in needs.
class IncompleteSession : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace

ConnectScreen::ConnectScreen(AppConfig &config, NorviApi &api, AuthResult auth)
    : m_config(config), m_api(api), m_auth(std::move(auth))
{
    // Qualified because this class's own connect() hides QObject::connect. The busy and error
    // properties read from m_action but notify through stateChanged, so both of its signals are
    // passed on.
    QObject::connect(&m_action, &ActionRunner::busyChanged, this, &ConnectScreen::stateChanged);
    QObject::connect(&m_action, &ActionRunner::errorChanged, this, &ConnectScreen::stateChanged);
}

QString ConnectScreen::title() const
{
    const QString name = m_auth.agentName.value_or(QString());
    // An agent name that is missing or empty falls back to the user name.
    return QStringLiteral("Conectar - ") + (name.isEmpty() ? m_auth.username : name);
}

QString ConnectScreen::agentTitle() const
{
    return QStringLiteral("Agente ") + m_auth.agentNumber.value_or(QString());
}

QString ConnectScreen::profileText() const
{
    return QStringLiteral("Ramal do perfil: ") + ramal();
}

QString ConnectScreen::extensionNote() const
{
    return QStringLiteral("Vai logar no ramal ") + ramal() + QStringLiteral(" (SIP local).");
}

QString ConnectScreen::waitingText() const
{
    if (m_external)
        return QStringLiteral("Ligando no numero externo... atenda e digite sua senha (PIN) para concluir.");
    return QStringLiteral("Chamando o ramal ") + ramal() +
           QStringLiteral("... atenda e digite sua senha (PIN) para concluir.");
}

QString ConnectScreen::actionLabel() const
{
    // The wait comes before the mode, so the label stays on waiting even if the external switch is
    // flipped meanwhile.
    if (m_waiting) return QStringLiteral("Aguardando voce atender...");
    if (m_external) return QStringLiteral("Entrar (externo)");
    return QStringLiteral("Entrar no ramal ") + ramal();
}

void ConnectScreen::setExternal(bool external)
{
    if (external == m_external) return;
    m_external = external;
    emit modeChanged();
    // The label depends on the mode but has its own notify signal; without this it would keep the
    // old text.
    emit actionLabelChanged();
}

void ConnectScreen::setExternalNumber(const QString &number)
{
    if (number == m_externalNumber) return;
    m_externalNumber = number;
    emit externalNumberChanged();
}

void ConnectScreen::setWaiting(bool waiting)
{
    if (waiting == m_waiting) return;
    m_waiting = waiting;
    emit stateChanged();
    emit actionLabelChanged();
}

void ConnectScreen::setCancelled(bool cancelled)
{
    if (cancelled == m_cancelled) return;
    m_cancelled = cancelled;
    emit stateChanged();
}

void ConnectScreen::connect()
{
    m_action.start([this] { return logIn(); }, QStringLiteral("Falha ao conectar: "),
                   ActionRunner::Report::Line, ActionRunner::Wording::RefusalAlone);
}

QCoro::Task<> ConnectScreen::logIn()
{
    const auto alive = this->alive();
    // Cleared for each attempt: a flag left from the last cancel would end the new wait after its
    // first pause and make cancel() do nothing.
    setCancelled(false);
    // Fixed for the whole attempt, so the message at the end names the phone that was called even
    // if the mode changes during the wait.
    const bool external = m_external;
    if (external) {
        const QString number = m_externalNumber.trimmed();
        if (number.isEmpty()) throw ApiException(QStringLiteral("Informe o numero externo (destino)."));
        if (!m_auth.agentNumber) throw IncompleteSession("o perfil nao tem numero de agente");
        co_await m_api.agentLoginExternal(*m_auth.agentNumber, number);
    } else {
        if (!m_auth.ramal) throw IncompleteSession("o perfil nao tem ramal");
        co_await m_api.agentLogin(*m_auth.ramal);
    }
    if (!alive) co_return;
    if (!m_auth.agentNumber) throw IncompleteSession("o perfil nao tem numero de agente");
    setWaiting(true);
    const bool loggedIn = co_await awaitLoggedIn(*m_auth.agentNumber);
    if (!alive) co_return;
    setWaiting(false);
    // Looked at before loggedIn, so a cancel wins over a login that succeeded at the same moment.
    if (m_ringingStops) {
        // Cancelled: the button stays disabled until the logout and hang-up are done.
        QCoro::Task<> stopping = std::move(*m_ringingStops);
        m_ringingStops.reset();
        co_await stopping;
        if (alive) m_action.setError(QStringLiteral("Login cancelado. Toque em Entrar para tentar de novo."));
        co_return;
    }
    if (loggedIn) {
        if (Screen *console = makeHomeScreen(m_config, m_api, m_auth)) replaceWith(console);
        co_return;
    }
    // Reached when the wait ran out with no login and no cancel.
    throw ApiException(
        QStringLiteral("Login nao concluido. Atenda ") +
        (external ? QStringLiteral("o numero externo") : QStringLiteral("o ramal ") + ramal()) +
        QStringLiteral(" e digite sua senha (PIN) para entrar."));
}

QCoro::Task<bool> ConnectScreen::awaitLoggedIn(QString agent)
{
    const auto alive = this->alive();
    WaitClock &clock = WaitClock::current();
    // The end is fixed once, so slow queries use up the wait instead of extending it.
    const qint64 deadline = clock.now() + kWaitMs;
    while (clock.now() < deadline) {
        // The pause comes before the first query, giving the agent time to answer. Cutting
        // m_waitCut ends it early.
        co_await clock.pause(kPollMs, &m_waitCut);
        // The order matters: alive is tested first, so m_cancelled is not read from a screen that
        // is gone.
        if (!alive || m_cancelled) co_return false;
        try {
            // A hanging query must not hold the wait past its end: it gets what is left of the
            // wait (at least one poll interval, for the look taken after the last pause).
            const auto left = std::chrono::milliseconds(std::max<qint64>(deadline - clock.now(), kPollMs));
            // The API's default still caps the limit: early in the wait nearly 75 seconds are
            // left, far more than one query may need.
            const NorviApi::Timeout limit = std::min(left, m_api.defaultTimeout());
            const QString status = co_await m_api.getAgentLiveStatus(agent, limit);
            // A cancel during the query outranks its answer, even one that says logged in.
            if (!alive || m_cancelled) co_return false;
            if (NorviApi::isLoggedInStatus(status)) co_return true;
        } catch (const std::exception &) {
            // a single failed query is not shown; the next one may succeed
        }
    }
    co_return false;
}

void ConnectScreen::cancel()
{
    // Works only during the wait, and once per attempt, so the logout is not sent twice.
    if (!m_waiting || m_cancelled) return;
    setCancelled(true);
    setWaiting(false);
    // The task must be in place before the cut: logIn() may resume right inside cut() and, finding
    // m_ringingStops empty, would report a login that was not completed instead of a cancel.
    m_ringingStops.emplace(stopRinging());
    m_waitCut.cut();
}

QCoro::Task<> ConnectScreen::stopRinging()
{
    // Copied: both are sent even if the screen goes meanwhile, the phone must stop ringing.
    const QString extension = ramal();
    NorviApi &api = m_api;
    try {
        co_await api.agentLogout(extension);
    } catch (const std::exception &) {
    }
    // A separate try, so the hang-up is sent even when the logout failed.
    try {
        co_await api.hangupAgentCall(extension);
    } catch (const std::exception &) {
    }
}

void ConnectScreen::trocarAgente()
{
    m_action.start([this] { return switchAgent(); }, QStringLiteral("Falha ao trocar agente: "),
                   ActionRunner::Report::Line, ActionRunner::Wording::RefusalAlone);
}

QCoro::Task<> ConnectScreen::switchAgent()
{
    const auto alive = this->alive();
    // A failure keeps the agent here: the session is still stored.
    co_await m_config.clearSession();
    // If the screen went away during the clearing, the session is still deleted but no screen is
    // replaced.
    if (alive) replaceWith(new LoginScreen(m_config, m_api));
}
