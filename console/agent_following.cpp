/*
 * Keeps the console informed of the agent's call from one of two sources. start() tries an ECCP
 * connection and hands its statuses to onEccpStatus(); when that attempt throws, startPolling()
 * reads the backend on a timer instead. Both sources use refreshCall(), which passes what it read
 * on as callRead. stop() is final: m_stopped also keeps a connection attempt still under way from
 * being put to use.
 */
#include "agent_following.h"

#include "call_panel.h"
#include "screen.h"
#include "wait_clock.h"

#include <QUrl>

AgentFollowing::AgentFollowing(AppConfig &config, NorviApi &api, QString agent, const CallPanel &panel,
                               QObject *parent)
    : ScreenPart(parent), m_config(config), m_api(api), m_agent(std::move(agent)), m_panel(panel)
{
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (!m_callReads.isLoading()) run(refreshCall());
    });
}

AgentFollowing::~AgentFollowing()
{
    stop();
}

QCoro::Task<> AgentFollowing::start()
{
    const auto alive = this->alive();
    QPointer<EccpClient> client;
    try {
        if (!m_config.hasEccpAccount()) throw std::runtime_error("sem conta ECCP");
        const QString host = QUrl(m_config.baseUrl().value_or(QString())).host();
        if (host.isEmpty()) throw std::runtime_error("host invalido");
        client = new EccpClient(host, m_config, this);
        co_await client->connect();
        // alive is tested first, since m_stopped may be read only while this object exists. A
        // stop() during the wait found m_eccp still null, so the new client has to be disposed of
        // here.
        if (!alive || m_stopped) {
            if (client) client->dispose();
            co_return;
        }
        client->watchAgent(m_agent);
        connect(client, &EccpClient::statusStream, this, &AgentFollowing::onEccpStatus);
        m_eccp = client;
        m_realtime = true;
        emit changed();
    } catch (const std::exception &) {
        // Null when the throw came before the client was made, as with no account or an empty
        // host.
        if (client) {
            client->dispose();
            client->deleteLater();
        }
        if (!alive) co_return;
        startPolling();
    }
}

void AgentFollowing::startPolling()
{
    if (m_stopped || m_leaving) return;
    WaitClock::current().start(m_pollTimer, kPoll);
    run(refreshCall());
}

QCoro::Task<> AgentFollowing::refreshCall()
{
    // A failure is not shown: the next poll or the next call tries again. The console is kept in
    // memory while this runs, so it can be asked whether it is still on show.
    co_await m_callReads.load([this] { return m_api.getCurrentCall(m_agent); },
                              [this](CurrentCall answer) {
                                  if (!onScreen()) return;
                                  emit callRead(answer.hasCall ? std::optional<CurrentCall>(answer)
                                                               : std::nullopt);
                              });
}

void AgentFollowing::onEccpStatus(const EccpAgentStatus &status)
{
    if (!onScreen() || m_leaving) return;
    if (NorviApi::isLoggedInStatus(status.status)) {
        m_seenLoggedIn = true;
        m_loggedOutCount = 0;
        setPaused(status.status.toLower().contains(QStringLiteral("paus")));
        if (status.call) {
            // An empty optional differs from any id, so the first call rings; further statuses
            // with the same id are ignored.
            if (status.call->callid != m_lastEccpCallId) {
                m_lastEccpCallId = status.call->callid;
                emit callRinging();
                run(refreshCall());
            }
        } else if (m_panel.hasCall() || m_lastEccpCallId) {
            // Also reached for a call the panel holds but ECCP never named. Forgetting the id lets
            // the same one ring again later.
            m_lastEccpCallId.reset();
            emit callEnded();
        }
        return;
    }
    if (!m_seenLoggedIn) return;
    // One logged-out status is not enough, and a logged-in one in between sets the count back to
    // 0.
    if (++m_loggedOutCount >= 2) emit loggedOut();
}

void AgentFollowing::stop()
{
    m_stopped = true;
    if (m_eccp) {
        // Cut off before dispose(), so nothing emitted while closing reaches this object.
        disconnect(m_eccp, nullptr, this, nullptr);
        m_eccp->dispose();
        m_eccp->deleteLater();
    }
    m_eccp = nullptr;
    m_pollTimer.stop();
}

void AgentFollowing::setPaused(bool paused)
{
    if (paused == m_paused) return;
    m_paused = paused;
    emit changed();
}

QString AgentFollowing::hint() const
{
    return m_realtime ? QStringLiteral("Tempo real (ECCP)") : QStringLiteral("Atualizacao por API");
}
