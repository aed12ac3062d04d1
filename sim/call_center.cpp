/*
 * Keeps the simulated agents, calls and dispositions and applies the rules by which they change. A
 * login starts as a ringing phone and completes on a timer; only then can the agent pause or take
 * a call through ring(). Agent and call refer to each other by call id and agent number, and
 * endCall() undoes that link whether a customer, transfer, hangup or logout ends the call.
 * Refusals are thrown as SimError before any state changes, and engine events go out through
 * emitEvent(). Timers carry ids instead of references and check the state again when they fire.
 */
#include "call_center.h"

#include <QRegularExpression>
#include <QTimer>

QString agentChannel(const QString &number)
{
    return QStringLiteral("Agent/") + number;
}

QString engineTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

CallCenter::CallCenter(const SimOptions &options, QObject *parent)
    : QObject(parent), m_options(options), m_users(demoUsers(options)), m_campaigns(demoCampaigns()),
      m_forms(demoForms()), m_breaks(demoBreaks()), m_customers(options.seed), m_dnc(demoDnc()),
      m_dids(demoExtensionDids())
{
    m_nextDncId = 100;
    for (const SimUser &user : m_users) {
        // A user whose agent does not exist gets no entry, so agentFor() refuses that number. An
        // inactive agent does get one and is turned away in loginOnExtension().
        if (!user.agentNumber || !user.agentExists) continue;
        SimAgent agent;
        agent.number = *user.agentNumber;
        agent.ramal = user.ramal.value_or(QString());
        agent.name = user.agentName.value_or(user.username);
        m_agents.insert(agent.number, agent);
    }
    seedPastDays();
}

// Both values must match exactly, including case. Null stands for an unknown name and a wrong
// password alike.
const SimUser *CallCenter::authenticate(const QString &username, const QString &password) const
{
    for (const SimUser &user : m_users)
        if (user.username == username && user.password == password) return &user;
    return nullptr;
}

const SimCampaign *CallCenter::campaign(qint64 id) const
{
    for (const SimCampaign &c : m_campaigns)
        if (c.id == id) return &c;
    return nullptr;
}

const SimForm *CallCenter::form(qint64 id) const
{
    for (const SimForm &f : m_forms)
        if (f.id == id) return &f;
    return nullptr;
}

const SimAgent *CallCenter::agent(const QString &number) const
{
    const auto it = m_agents.constFind(number);
    return it == m_agents.cend() ? nullptr : &*it;
}

// The prefix matches in any case and is cut off by its six characters: "agent/9001" and "9001"
// both find agent 9001.
const SimAgent *CallCenter::agentOfChannel(const QString &channel) const
{
    QString number = channel;
    if (number.startsWith(QStringLiteral("Agent/"), Qt::CaseInsensitive)) number = number.mid(6);
    return agent(number);
}

// The throwing counterpart of agent(): it returns the stored agent itself, so that changes made
// through the reference persist, or refuses with 404.
SimAgent &CallCenter::agentFor(const QString &number)
{
    const auto it = m_agents.find(number);
    if (it == m_agents.end()) throw SimError(404, QStringLiteral("Agente %1 nao encontrado.").arg(number));
    return *it;
}

// An agent still waiting for the PIN is refused here too, because loggedIn is set only when the
// login finishes.
SimAgent &CallCenter::loggedInAgent(const QString &number)
{
    SimAgent &agent = agentFor(number);
    if (!agent.loggedIn) throw SimError(409, QStringLiteral("Agente %1 nao esta logado.").arg(number));
    return agent;
}

void CallCenter::emitEvent(const QString &name, const QList<QPair<QString, QString>> &fields)
{
    QString body;
    // Values are escaped because names and phone numbers may hold characters such as & or <. Keys
    // are written as they are and must be valid element names.
    for (const auto &[key, value] : fields)
        body += u'<' + key + u'>' + value.toHtmlEscaped() + QStringLiteral("</") + key + u'>';
    // Both values go into a single arg() call, so a "%1" inside the body is not taken for a
    // placeholder.
    emit engineEvent(QStringLiteral("<event><%1>%2</%1></event>").arg(name, body));
}

QString CallCenter::nextChannel(const QString &prefix)
{
    // All prefixes share one counter, written as eight hex digits: after 0x2a the next suffix is
    // 0000002b.
    return QStringLiteral("%1-%2").arg(prefix).arg(++m_channelSeq, 8, 16, QChar(u'0'));
}

void CallCenter::loginOnExtension(const QString &ramal)
{
    for (const SimUser &user : m_users) {
        // A user without an extension never equals one and is passed over. The first user with
        // this extension and an agent number decides the result, be it a login or a refusal.
        if (user.ramal != ramal || !user.agentNumber) continue;
        if (!user.agentExists || !user.agentActive)
            throw SimError(409,
                           user.reason.value_or(QStringLiteral("Agente do ramal %1 inativo.").arg(ramal)));
        startLogin(agentFor(*user.agentNumber), false, ramal);
        return;
    }
    throw SimError(404, QStringLiteral("Nenhum agente associado ao ramal %1.").arg(ramal));
}

void CallCenter::loginExternal(const QString &agentNumber, const QString &external)
{
    QString number = external;
    // Separators go before the check, and the reduced number becomes the login target: "(12)
    // 345-678" is dialed as 12345678.
    number.remove(QRegularExpression(QStringLiteral("[\\s().-]")));
    static const QRegularExpression dialable(QStringLiteral("^\\+?[0-9]{3,20}$"));
    if (!dialable.match(number).hasMatch())
        throw SimError(400, QStringLiteral("Numero externo invalido: %1").arg(external));
    startLogin(agentFor(agentNumber), true, number);
}

void CallCenter::startLogin(SimAgent &agent, bool external, const QString &target)
{
    if (agent.loggedIn) return; // already in the queue: the console sees it at its first status query
    agent.loggingIn = true;
    agent.external = external;
    agent.loginTarget = target;
    agent.loginChannel =
        external ? nextChannel(QStringLiteral("SIP/trunk")) : nextChannel(QStringLiteral("SIP/") + target);
    // nextChannel() has just advanced the counter, so this id ends in the same sequence number as
    // the channel, here in decimal.
    agent.loginUniqueId = QStringLiteral("%1.%2").arg(QDateTime::currentSecsSinceEpoch()).arg(m_channelSeq);
    // Tells overlapping logins apart. If attempt 1 is cancelled and attempt 2 starts within the
    // PIN wait, the timer of attempt 1 finds the number 2 and does nothing, so the second login
    // gets its full wait.
    const quint64 attempt = ++agent.loginAttempt;
    const QString number = agent.number;
    QTimer::singleShot(m_options.pinWaitMs, this, [this, number, attempt] { finishLogin(number, attempt); });
}

void CallCenter::finishLogin(const QString &number, quint64 attempt)
{
    SimAgent &agent = m_agents[number];
    if (!agent.loggingIn || agent.loginAttempt != attempt) return; // cancelled meanwhile
    agent.loggingIn = false;
    agent.loggedIn = true;
    // Only the channel data is dropped. loginTarget stays, because channels() shows it as the
    // extension for the calls of an external agent.
    agent.loginChannel.clear();
    agent.loginUniqueId.clear();
    // The session is stored without an end. logoutAgent() fills it in, and until then the report
    // counts the session up to now.
    agent.sessions.append({QDateTime::currentDateTime(), {}});
    emitEvent(QStringLiteral("agentloggedin"), {{QStringLiteral("agent"), agentChannel(number)},
                                                {QStringLiteral("extension"), agent.loginTarget}});
}

// False means that no agent of this extension was logging in or logged in. A cancelled login sends
// no event, as its start was not announced either.
bool CallCenter::logoutByExtension(const QString &ramal)
{
    for (SimAgent &agent : m_agents) {
        if (agent.ramal != ramal) continue;
        if (agent.loggingIn) {
            // The timer still fires, but finishLogin() sees the cleared flag and leaves the agent
            // logged out.
            agent.loggingIn = false;
            agent.loginChannel.clear();
            return true;
        }
        if (agent.loggedIn) {
            logoutAgent(agent.number, QStringLiteral("extension"));
            return true;
        }
    }
    return false;
}

void CallCenter::logoutAgent(const QString &agentNumber, const QString &why)
{
    SimAgent &agent = agentFor(agentNumber);
    agent.loggingIn = false;
    if (!agent.loggedIn) return;
    // The call ends before the agent leaves, so clients receive agentunlinked ahead of
    // agentloggedout.
    if (agent.callId) endCall(*agent.callId, QStringLiteral("logout"));
    closeBreak(agent);
    agent.pauseBreak.reset();
    agent.loggedIn = false;
    if (!agent.sessions.isEmpty()) agent.sessions.last().end = QDateTime::currentDateTime();
    emitEvent(QStringLiteral("agentloggedout"),
              {{QStringLiteral("agent"), agentChannel(agentNumber)}, {QStringLiteral("reason"), why}});
}

// Leaves a break that already has an end untouched, so logoutAgent() can call this whether or not
// the agent is paused.
void CallCenter::closeBreak(SimAgent &agent)
{
    if (!agent.breaks.isEmpty() && !agent.breaks.last().span.end.isValid())
        agent.breaks.last().span.end = QDateTime::currentDateTime();
}

void CallCenter::pause(const QString &agentNumber, qint64 breakId)
{
    SimAgent &agent = loggedInAgent(agentNumber);
    const auto it =
        std::find_if(m_breaks.cbegin(), m_breaks.cend(), [&](const SimBreak &b) { return b.id == breakId; });
    if (it == m_breaks.cend()) throw SimError(400, QStringLiteral("Tipo de pausa %1 invalido.").arg(breakId));
    // Being on a call does not prevent a pause. The agent is then available again only when both
    // the call and the pause are over.
    if (agent.pauseBreak) throw SimError(409, QStringLiteral("Agente %1 ja esta em pausa.").arg(agentNumber));
    agent.pauseBreak = breakId;
    agent.breaks.append({breakId, {QDateTime::currentDateTime(), {}}});
    emitEvent(QStringLiteral("pausestart"),
              {{QStringLiteral("agent_number"), agentChannel(agentNumber)},
               {QStringLiteral("pause_class"), QStringLiteral("break")},
               {QStringLiteral("pause_type"), QString::number(breakId)},
               {QStringLiteral("pause_name"), it->name},
               {QStringLiteral("pause_start"), engineTime(QDateTime::currentDateTime())}});
}

// A campaign call that is still up does not hold the agent back; an ended one with an unsaved form
// does. Every check comes before closeBreak(), so a refused request leaves the break running.
void CallCenter::unpause(const QString &agentNumber)
{
    SimAgent &agent = loggedInAgent(agentNumber);
    if (!agent.pauseBreak)
        throw SimError(409, QStringLiteral("Agente %1 nao esta em pausa.").arg(agentNumber));
    // Like the real queue, the agent goes back to work only with every disposition saved.
    if (const SimCall *pending = pendingCall(agentNumber); pending && !pending->up())
        throw SimError(
            409, QStringLiteral("Tabulacao pendente da chamada %1. Salve o formulario antes de despausar.")
                     .arg(pending->id));
    closeBreak(agent);
    // Copied before the reset, since the event below still names the break.
    const qint64 breakId = *agent.pauseBreak;
    agent.pauseBreak.reset();
    emitEvent(QStringLiteral("pauseend"),
              {{QStringLiteral("agent_number"), agentChannel(agentNumber)},
               {QStringLiteral("pause_class"), QStringLiteral("break")},
               {QStringLiteral("pause_type"), QString::number(breakId)},
               {QStringLiteral("pause_end"), engineTime(QDateTime::currentDateTime())}});
}

void CallCenter::transfer(const QString &agentNumber, const QString &destination, bool attended)
{
    SimAgent &agent = loggedInAgent(agentNumber);
    if (!agent.callId) throw SimError(409, QStringLiteral("Agente %1 sem chamada ativa.").arg(agentNumber));
    // Two to twenty digits, stars or hashes: "*70" passes, "7" and "70a" do not.
    static const QRegularExpression extension(QStringLiteral("^[0-9*#]{2,20}$"));
    if (!extension.match(destination).hasMatch())
        throw SimError(400, QStringLiteral("Destino de transferencia invalido: %1").arg(destination));
    // Copied because endCall() clears agent.callId, and because the delayed transfer must apply to
    // this call even if the agent has another one by then.
    const qint64 callId = *agent.callId;
    if (!attended) {
        endCall(callId, QStringLiteral("transferred"));
        return;
    }
    // The agent talks to the destination first; the call leaves the agent a moment later.
    QTimer::singleShot(2000, this, [this, callId] {
        // The customer may have hung up during the wait. contains() comes first because operator[]
        // would insert an empty call for an unknown id.
        if (m_calls.contains(callId) && m_calls[callId].up()) endCall(callId, QStringLiteral("transferred"));
    });
}

QString CallCenter::statusText(const SimAgent &agent) const
{
    if (!agent.loggedIn) return QStringLiteral("offline");
    // Tested before the call, so an agent who pauses during a call reads as paused.
    if (agent.pauseBreak) return QStringLiteral("paused");
    if (agent.callId) return QStringLiteral("oncall");
    return QStringLiteral("online");
}

// Null covers an unknown agent as well as one without a call.
const SimCall *CallCenter::currentCall(const QString &agentNumber) const
{
    const SimAgent *a = agent(agentNumber);
    if (!a || !a->callId) return nullptr;
    const auto it = m_calls.constFind(*a->callId);
    return it == m_calls.cend() ? nullptr : &*it;
}

// The result may be a call that is still up, which is why unpause() tests up() itself.
const SimCall *CallCenter::pendingCall(const QString &agentNumber) const
{
    // The map is sorted by id and ring() hands out rising ids, so walking backwards meets the
    // latest call first. The iterator steps back before it is read because cend() points past the
    // last element.
    for (auto it = m_calls.cend(); it != m_calls.cbegin();) {
        const SimCall &call = *--it;
        // Plain queue calls have no campaign and therefore no form to wait for.
        if (call.agent != agentNumber || !call.campaignId || call.dispositionSaved) continue;
        const SimCampaign *c = campaign(*call.campaignId);
        if (c && !c->formIds.isEmpty()) return &call;
    }
    return nullptr;
}

bool CallCenter::isAvailable(const SimAgent &agent) const
{
    return agent.loggedIn && !agent.pauseBreak && !agent.callId;
}

const SimCall &CallCenter::ring(const QString &agentNumber, std::optional<qint64> campaignId, int durationMs,
                                std::optional<QString> contactName, std::optional<QString> phone)
{
    SimAgent &agent = loggedInAgent(agentNumber);
    if (!isAvailable(agent))
        throw SimError(
            409, QStringLiteral("Agente %1 nao esta disponivel (%2).").arg(agentNumber, statusText(agent)));
    const SimCampaign *c = campaignId ? campaign(*campaignId) : nullptr;
    // A null campaign has two meanings: without an id it is a plain queue call, with an id it is
    // an unknown campaign and refused.
    if (campaignId && !c) throw SimError(404, QStringLiteral("Campanha %1 nao encontrada.").arg(*campaignId));

    SimCall call;
    call.id = m_nextCallId++;
    call.agent = agentNumber;
    call.campaignId = campaignId;
    call.callType = (!c || c->inbound) ? QStringLiteral("incoming") : QStringLiteral("outgoing");
    const bool dialed = c && !c->inbound;
    call.customer = m_customers.next(dialed);
    // Set before the do-not-call check so that a given number is tested as well. For an incoming
    // call it stays as given, since the check applies only to dialed ones.
    if (phone) call.customer.phone = *phone;
    // The dialer skips the numbers that asked not to be called; bounded, the list is finite.
    for (int draw = 0; dialed && isBlocked(call.customer.phone) && draw < 1000; ++draw)
        call.customer = m_customers.next(true);
    // Must follow the draws, as each one replaces the whole customer and would discard the name.
    if (contactName) call.customer.name = *contactName;
    call.channel = agent.external ? nextChannel(QStringLiteral("SIP/trunk"))
                                  : nextChannel(QStringLiteral("SIP/") + agent.ramal);
    call.uniqueId = QStringLiteral("%1.%2").arg(QDateTime::currentSecsSinceEpoch()).arg(m_channelSeq);
    call.span.start = QDateTime::currentDateTime();
    m_calls.insert(call.id, call);
    // Call and agent are linked before agentlinked goes out, so a directly connected listener
    // already finds the call through currentCall().
    agent.callId = call.id;
    // A duration of zero or less sets no timer, and the call stays up until something else ends
    // it.
    if (durationMs > 0) {
        const qint64 id = call.id;
        QTimer::singleShot(durationMs, this, [this, id] {
            if (m_calls.contains(id) && m_calls[id].up()) endCall(id, QStringLiteral("customer"));
        });
    }
    emitEvent(QStringLiteral("agentlinked"),
              {{QStringLiteral("agent_number"), agentChannel(agentNumber)},
               {QStringLiteral("calltype"), call.callType},
               {QStringLiteral("call_id"), QString::number(call.id)},
               {QStringLiteral("campaign_id"), c ? QString::number(c->id) : QString()},
               {QStringLiteral("phone"), call.customer.phone},
               {QStringLiteral("queue"), QStringLiteral("8000")},
               {QStringLiteral("datetime_linkstart"), engineTime(call.span.start)}});
    // Returns the stored call; a reference to the local one would dangle.
    return m_calls[call.id];
}

void CallCenter::endCall(qint64 callId, const QString &reason)
{
    const auto it = m_calls.find(callId);
    // A call that is unknown or already over is ignored, so the first end time and reason stand
    // and agentunlinked is sent once per call.
    if (it == m_calls.end() || !it->up()) return;
    it->span.end = QDateTime::currentDateTime();
    it->endReason = reason;
    const auto agentIt = m_agents.find(it->agent);
    // Cleared only while the agent still points at this call, so that a link to another call
    // survives.
    if (agentIt != m_agents.end() && agentIt->callId == callId) agentIt->callId.reset();
    emitEvent(QStringLiteral("agentunlinked"),
              {{QStringLiteral("agent_number"), agentChannel(it->agent)},
               {QStringLiteral("call_id"), QString::number(callId)},
               {QStringLiteral("phone"), it->customer.phone},
               {QStringLiteral("datetime_linkend"), engineTime(it->span.end)}});
}

QList<SimChannel> CallCenter::channels() const
{
    QList<SimChannel> list;
    for (const SimAgent &agent : m_agents) {
        if (agent.loggingIn)
            list.append({agent.loginChannel, agent.loginUniqueId,
                         agent.external ? agent.loginTarget : agent.ramal,
                         QStringLiteral("Login agente %1").arg(agent.number), QStringLiteral("Ringing"),
                         QDateTime::currentDateTime()});
    }
    for (const SimCall &call : m_calls) {
        if (!call.up()) continue;
        const SimAgent *a = agent(call.agent);
        // An external agent's call shows the number given at login, other calls show the agent's
        // extension, and an unknown agent leaves the field empty.
        const QString exten = a && a->external ? a->loginTarget : (a ? a->ramal : QString());
        list.append(
            {call.channel, call.uniqueId, exten, call.customer.phone, QStringLiteral("Up"), call.span.start});
    }
    return list;
}

// Accepts either the unique id or the channel name, as listed by channels(), and looks at waiting
// logins before calls.
void CallCenter::hangupChannel(const QString &idOrName)
{
    for (SimAgent &agent : m_agents) {
        if (agent.loggingIn && (agent.loginUniqueId == idOrName || agent.loginChannel == idOrName)) {
            agent.loggingIn = false; // the phone was hung up before the PIN: no login
            agent.loginChannel.clear();
            return;
        }
    }
    for (const SimCall &call : m_calls) {
        if (call.up() && (call.uniqueId == idOrName || call.channel == idOrName)) {
            endCall(call.id, QStringLiteral("agent"));
            return;
        }
    }
    throw SimError(404, QStringLiteral("Canal %1 nao encontrado.").arg(idOrName));
}

void CallCenter::saveDisposition(qint64 campaignId, qint64 callId, const Json &form, bool endCallNow,
                                 const QString &callType)
{
    if (!campaign(campaignId))
        throw SimError(404, QStringLiteral("Campanha %1 nao encontrada.").arg(campaignId));
    const auto it = m_calls.find(callId);
    // The call's campaign is optional: a plain queue call equals no campaign id and is refused
    // like a call of another campaign.
    if (it == m_calls.end() || it->campaignId != campaignId)
        throw SimError(404,
                       QStringLiteral("Chamada %1 nao pertence a campanha %2.").arg(callId).arg(campaignId));
    if (!form.is_null() && !form.is_object())
        throw SimError(400, QStringLiteral("O campo form deve ser um objeto."));
    SimDisposition saved;
    saved.callId = callId;
    saved.campaignId = campaignId;
    // Taken from the call, so the report credits the agent who handled it.
    saved.agent = it->agent;
    saved.form = form.is_object() ? form : Json::object();
    saved.endCall = endCallNow;
    saved.callType = callType;
    saved.at = QDateTime::currentDateTime();
    m_dispositions.append(saved);
    // A body without a form and without end_call is the save of a form with no inputs.
    if (form.is_object() || !endCallNow) it->dispositionSaved = true;
    // Runs after dispositionSaved is set, so a listener of agentunlinked that asks pendingCall()
    // does not get a call whose form came with this request.
    if (endCallNow) {
        it->endCallRequested = true;
        endCall(callId, QStringLiteral("agent"));
    }
}
