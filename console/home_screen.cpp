/*
 * Builds the console's parts, wires their signals together, and starts and stops them. The
 * constructor only connects; start() begins the following, the loading and the refresh timer, and
 * dispose() ends the console's work once, when the screen is no longer shown or at the latest in
 * the destructor. A call that was read goes through onCallRead() into the panel and the form.
 * Changes in the panel, the following and the action runner come together in stateChanged, which
 * refreshes the page's properties and the spoken status.
 */
#include "home_screen.h"

#include "customer_details_screen.h"
#include "notices.h"
#include "routes.h"
#include "screen_stack.h"
#include "wait_clock.h"
#include "window_util.h"

// m_agent reads m_auth and not the parameter, which has been moved from by then. This relies on
// m_auth being declared before m_agent.
HomeScreen::HomeScreen(AppConfig &config, NorviApi &api, AuthResult auth)
    : m_config(config), m_api(api), m_auth(std::move(auth)), m_agent(m_auth.agentNumber.value_or(QString()))
{
    m_breaks = new BreakList(this);
    // Made before the following, whose constructor takes a reference to the panel.
    m_panel = new CallPanel(m_config, this);
    m_following = new AgentFollowing(m_config, m_api, m_agent, *m_panel, this);
    m_form = new DispositionForm(m_config, m_api, m_agent, this);
    m_figures = new DayFigures(m_api, m_agent, this);
    m_script = new CallScript(m_api, this, [this] { return pickCampaign(); });

    connect(m_following, &AgentFollowing::callRead, this, &HomeScreen::onCallRead);
    connect(m_following, &AgentFollowing::callRinging, this, [] { popWindowToFront(); });
    connect(m_following, &AgentFollowing::callEnded, this, [this] {
        m_panel->setCall(std::nullopt);
        run(m_form->checkPending(false));
    });
    connect(m_following, &AgentFollowing::loggedOut, this, &HomeScreen::handleLoggedOut);
    // Said to a screen reader: a new call at once, with what the panel shows; the status when it
    // changes otherwise (a call's start is told by the call itself).
    connect(m_panel, &CallPanel::callArrived, this, [this](const QString &announcement) {
        if (isShown()) notices().announcer()->announce(announcement, Announcer::Politeness::Assertive);
    });
    connect(this, &HomeScreen::stateChanged, this, &HomeScreen::announceStatus);
    connect(m_panel, &CallPanel::detailsRequested, this,
            [this](const CurrentCall &call) { run(openCustomerDetails(call)); });
    connect(&m_perfTimer, &QTimer::timeout, this, [this] { run(m_figures->load()); });
    connect(this, &Screen::shownChanged, this, [this] {
        if (!isShown()) dispose();
    });
    // The status word and the call actions follow the pause and the call.
    connect(m_following, &AgentFollowing::changed, this, &HomeScreen::stateChanged);
    connect(m_panel, &CallPanel::changed, this, &HomeScreen::stateChanged);
    // canTransfer and canHangUp depend on the call and on busy, both of which are announced
    // through stateChanged, so passing it on covers them.
    connect(this, &HomeScreen::stateChanged, this, &HomeScreen::actionsChanged);
    connect(&m_actions, &ActionRunner::busyChanged, this, &HomeScreen::stateChanged);
}

HomeScreen::~HomeScreen()
{
    // The parts are child objects, which Qt deletes only after this body, so they can still be
    // stopped and flushed here.
    dispose();
}

void HomeScreen::start()
{
    // A call while the console is not shown leaves m_started false, so a later one can still start
    // it.
    if (m_started || !isShown()) return;
    m_started = true;
    m_panel->readTextScale();
    run(m_form->loadDefaults());
    run(follow());
    run(m_figures->load());
    WaitClock::current().start(m_perfTimer, DayFigures::kRefresh);
}

QCoro::Task<> HomeScreen::follow()
{
    const auto alive = this->alive();
    co_await m_following->start();
    if (alive) co_await m_form->checkPending(false); // a form left from before this console
}

void HomeScreen::onCallRead(const std::optional<CurrentCall> &call)
{
    m_panel->setCall(call);
    // Without a call the panel is emptied but the form is left as it is.
    if (call) run(m_form->follow(*call));
}

QCoro::Task<> HomeScreen::openCustomerDetails(CurrentCall call)
{
    const auto alive = this->alive();
    co_await stack().push(new CustomerDetailsScreen(std::move(call), m_config));
    if (alive) m_panel->readTextScale(); // the details screen may have changed it
}

void HomeScreen::announceStatus()
{
    const Status now = status();
    if (now == m_toldStatus) return;
    // Recorded even when nothing is said. Going from Available to OnCall is silent, but the return
    // to Available then differs from the recorded OnCall and is announced; otherwise the end of a
    // call would go unsaid.
    m_toldStatus = now;
    if (now != Status::OnCall && m_started && isShown()) notices().announcer()->announce(statusWord());
}

void HomeScreen::handleLoggedOut()
{
    if (m_following->leaving() || !isShown()) return;
    leaveCallCenter();
    popWindowToFront();
    // Said before the screen is replaced, because toast() is silent once the console is no longer
    // shown.
    toast(QStringLiteral("Voce foi desconectado do callcenter."), Notices::kDefaultMs,
          Announcer::Politeness::Assertive);
    if (Screen *next = makeConnectScreen(m_config, m_api, m_auth)) replaceWith(next);
}

void HomeScreen::leaveCallCenter()
{
    m_following->leave();
    m_following->stop();
}

void HomeScreen::dispose()
{
    // Both shownChanged and the destructor lead here, and the second pass must not resize the
    // window or flush the draft again.
    if (m_disposed) return;
    m_disposed = true;
    m_following->stop();
    m_perfTimer.stop();
    if (m_script->isOpen()) WindowControl::instance().setSize(kConsoleWindow);
    m_form->flushDraft(); // keep what was typed last
}

void HomeScreen::toast(const QString &message, int ms, Announcer::Politeness politeness)
{
    if (isShown()) notices().toast(message, ms, politeness);
}

// ---- state shown ----

void HomeScreen::setPauseBanner(const QString &text)
{
    if (text == m_pauseBanner) return;
    m_pauseBanner = text;
    emit stateChanged();
}

QString HomeScreen::agentTitle() const
{
    return m_auth.agentName.value_or(m_auth.username);
}

QString HomeScreen::agentLine() const
{
    return QStringLiteral("Ramal ") + m_auth.ramal.value_or(QString()) + QStringLiteral(" · Ag ") + m_agent;
}

HomeScreen::Status HomeScreen::status() const
{
    // A call outranks a pause: with both, the status is OnCall, and Paused shows once the call is
    // gone.
    if (hasCall()) return Status::OnCall;
    if (m_following->paused()) return Status::Paused;
    return Status::Available;
}

QString HomeScreen::statusWord() const
{
    switch (status()) {
    case Status::OnCall:
        return QStringLiteral("EM CHAMADA");
    case Status::Paused:
        return QStringLiteral("EM PAUSA");
    case Status::Available:
        break;
    }
    return QStringLiteral("DISPONIVEL");
}

void HomeScreen::toggleScriptPanel()
{
    if (busy()) return;
    // Without a call both arguments are empty, and the campaign is then asked for through
    // pickCampaign().
    run(m_script->toggle(ofCall(&CurrentCall::campaignId), ofCall(&CurrentCall::campaign)));
}
