/*
 * Runs the console from entry to exit. start() loads the form defaults and figures and tries the
 * ECCP connection; if that fails, a timer polls the backend instead. Both routes meet in
 * refreshCall, which updates the call through setCall and loads its form, while ECCP status events
 * also drive the pause state and detect a logout. Coroutines overlap on the same members, so they
 * test an alive token after waiting. Leaving the screen goes through dispose, which stops the
 * timers and the client and stores an unsaved draft.
 */
#include "home_screen.h"

#include "customer_details_screen.h"
#include "eccp_client.h"
#include "notices.h"
#include "routes.h"
#include "screen_stack.h"
#include "window_util.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace {

// The floor of 1 keeps a tiny scale from giving 0, which would make a repeating timer fire on
// every pass of the event loop: 2000 ms at 0.0001 is 0.2, cut to 0, raised to 1.
int scaled(int ms)
{
    return std::max(1, int(ms * HomeScreen::intervalScale()));
}

} // namespace

// Members are initialised in declaration order, so m_auth must stay declared before m_agent, which
// reads it; the auth parameter has been moved from by then.
HomeScreen::HomeScreen(AppConfig &config, NorviApi &api, AuthResult auth)
    : m_config(config), m_api(api), m_auth(std::move(auth)), m_agent(m_auth.agentNumber.value_or(QString()))
{
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { run(refreshCall()); });
    m_draftTimer.setSingleShot(true);
    connect(&m_draftTimer, &QTimer::timeout, this, [this] { run(storeDraft()); });
    m_figures = new DayFigures(m_api, m_agent, *this);
    m_script = new CallScript(m_api, *this, [this] { return pickCampaign(); });
    connect(&m_perfTimer, &QTimer::timeout, this, [this] { run(m_figures->load()); });
    connect(this, &Screen::shownChanged, this, [this] {
        if (!isShown()) dispose();
    });
    // The can... properties combine busy, call and form state, so a change in any of these must
    // make the page read them again.
    for (auto changed : {&HomeScreen::stateChanged, &HomeScreen::callChanged, &HomeScreen::formChanged})
        connect(this, changed, this, &HomeScreen::actionsChanged);
}

HomeScreen::~HomeScreen()
{
    dispose();
}

double &HomeScreen::intervalScale()
{
    static double scale = 1.0;
    return scale;
}

void HomeScreen::start()
{
    // Entering again does nothing once started, and a call made before the screen is shown leaves
    // m_started false so a later one can still work.
    if (m_started || !isShown()) return;
    m_started = true;
    m_textScale = m_config.dashScale();
    emit textScaleChanged();
    run(loadDefaults());
    run(startRealtime());
    run(m_figures->load());
    m_perfTimer.start(scaled(DayFigures::kRefreshMs));
}

// ---- following the agent ----

QCoro::Task<> HomeScreen::startRealtime()
{
    const auto alive = this->alive();
    // The pointer turns null if the client is deleted during the connect, hence the tests before
    // it is disposed of below.
    QPointer<EccpClient> client;
    try {
        // Thrown so that a missing account or host takes the same path as a failed connection: the
        // catch below, which starts polling.
        if (!m_config.hasEccpAccount()) throw std::runtime_error("sem conta ECCP");
        const QString host = QUrl(m_config.baseUrl().value_or(QString())).host();
        if (host.isEmpty()) throw std::runtime_error("host invalido");
        client = new EccpClient(host, m_config, this);
        client->setIntervalScale(intervalScale());
        co_await client->connect();
        if (!alive) {
            if (client) client->dispose();
            co_return;
        }
        client->watchAgent(m_agent);
        connect(client, &EccpClient::statusStream, this, &HomeScreen::onEccpStatus);
        m_eccp = client;
        m_realtime = true;
        emit stateChanged();
    } catch (const std::exception &) {
        if (client) {
            client->dispose();
            client->deleteLater();
        }
        if (!alive) co_return;
        startPolling();
    }
    if (alive) co_await checkPending(false);
}

void HomeScreen::startPolling()
{
    // A connection attempt can fail after the console was closed or the agent logged out; without
    // this test the timer would start again.
    if (m_disposed || m_leaving) return;
    m_pollTimer.start(scaled(kPollMs));
    run(refreshCall());
}

QCoro::Task<> HomeScreen::refreshCall()
{
    const auto alive = this->alive();
    try {
        const CurrentCall answer = co_await m_api.getCurrentCall(m_agent);
        if (!alive) co_return;
        setCall(answer.hasCall ? std::optional<CurrentCall>(answer) : std::nullopt);
        // The form is loaded only when the call differs from the one it belongs to, otherwise
        // every 2-second poll would wipe what the agent typed. When there is no call the form
        // stays, so it can be completed after the call ends.
        if (answer.hasCall && hasFormIds(answer) && (!m_formCall || m_formCall->callId != answer.callId))
            co_await loadFormFor(answer);
    } catch (const std::exception &) {
        // the next poll or the next call tries again
    }
}

void HomeScreen::onEccpStatus(const EccpAgentStatus &status)
{
    if (!isShown() || m_leaving) return;
    if (NorviApi::isLoggedInStatus(status.status)) {
        m_seenLoggedIn = true;
        m_loggedOutCount = 0;
        setPaused(status.status.toLower().contains(QStringLiteral("paus")));
        if (status.call) {
            // Status events can repeat the same call, so the last id is remembered and the window
            // comes forward once per call. It is kept apart from m_call, which changes only when
            // refreshCall gets its answer.
            if (status.call->callid != m_lastEccpCallId) {
                m_lastEccpCallId = status.call->callid;
                popWindowToFront();
                run(refreshCall());
            }
        } else if (m_call || m_lastEccpCallId) {
            // The call has ended: the panel is cleared, and the backend is asked whether its
            // disposition is still pending.
            m_lastEccpCallId.reset();
            setCall(std::nullopt);
            run(checkPending(false));
        }
        return;
    }
    // Logged-out statuses do not count until the agent has been seen logged in.
    if (!m_seenLoggedIn) return;
    // Two logged-out statuses in a row are needed, as a logged-in one resets the count: out, in,
    // out gives 1, 0, 1 and stays; out, out reaches 2 and leaves.
    if (++m_loggedOutCount >= 2) handleLoggedOut();
}

void HomeScreen::handleLoggedOut()
{
    if (m_leaving || !isShown()) return;
    // Set first, so further status events and a late startPolling are turned away. The toast
    // precedes the replacement because toast() is silent once the screen is not shown.
    m_leaving = true;
    stopFollowing();
    popWindowToFront();
    toast(QStringLiteral("Voce foi desconectado do callcenter."));
    if (Screen *next = makeConnectScreen(m_config, m_api, m_auth)) replaceWith(next);
}

void HomeScreen::stopFollowing()
{
    if (m_eccp) {
        disconnect(m_eccp, nullptr, this, nullptr);
        m_eccp->dispose();
        // Deletion is deferred because this can run inside the client's own statusStream signal,
        // by way of onEccpStatus and handleLoggedOut.
        m_eccp->deleteLater();
    }
    m_eccp = nullptr;
    m_pollTimer.stop();
}

void HomeScreen::dispose()
{
    // Both the shownChanged handler and the destructor come here, so the second pass must do
    // nothing.
    if (m_disposed) return;
    m_disposed = true;
    stopFollowing();
    m_perfTimer.stop();
    if (m_script->isOpen()) WindowControl::instance().setSize(kConsoleWindow);
    if (m_draftTimer.isActive()) {
        m_draftTimer.stop();
        run(storeDraft()); // keep what was typed last
    }
}

void HomeScreen::toast(const QString &message, int ms)
{
    if (isShown()) notices().toast(message, ms);
}

// ---- state shown ----

void HomeScreen::setBusy(bool busy)
{
    if (busy == m_busy) return;
    m_busy = busy;
    emit stateChanged();
}

void HomeScreen::setPaused(bool paused)
{
    if (paused == m_paused) return;
    m_paused = paused;
    emit stateChanged();
}

void HomeScreen::setPauseBanner(const QString &text)
{
    if (text == m_pauseBanner) return;
    m_pauseBanner = text;
    emit stateChanged();
}

void HomeScreen::setCall(std::optional<CurrentCall> call)
{
    // Compared before m_call is overwritten. A poll that returns the same call id updates the
    // panel but does not announce the call again.
    const bool arrived = call && (!m_call || m_call->callId != call->callId);
    m_call = std::move(call);
    m_callWatch.follow(m_call);
    emit callChanged();
    emit stateChanged();
    if (arrived) emit callArrived(callAnnouncement());
}

QString HomeScreen::agentTitle() const
{
    return m_auth.agentName.value_or(m_auth.username);
}

QString HomeScreen::agentLine() const
{
    return QStringLiteral("Ramal ") + m_auth.ramal.value_or(QString()) + QStringLiteral(" · Ag ") + m_agent;
}

QString HomeScreen::statusKind() const
{
    // A call outranks a pause: with both set, the kind is "call". statusWord tests in the same
    // order, so the two agree.
    if (m_call) return QStringLiteral("call");
    if (m_paused) return QStringLiteral("paused");
    return QStringLiteral("available");
}

QString HomeScreen::statusWord() const
{
    if (m_call) return QStringLiteral("EM CHAMADA");
    if (m_paused) return QStringLiteral("EM PAUSA");
    return QStringLiteral("DISPONIVEL");
}

QString HomeScreen::realtimeHint() const
{
    return m_realtime ? QStringLiteral("Tempo real (ECCP)") : QStringLiteral("Atualizacao por API");
}

void HomeScreen::toggleScriptPanel()
{
    if (m_busy) return;
    run(m_script->toggle(m_call ? m_call->campaignId : std::nullopt,
                         m_call ? m_call->campaign : std::nullopt));
}
