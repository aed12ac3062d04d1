// The simulated call center's state and the rules that change it. Lives on the main thread;
// the REST routes, the ECCP engine, the call generator and the control endpoint all act
// through it. Every change an engine would announce is emitted as an event document.
#pragma once

#include "collection_store.h"
#include "demo_data.h"
#include "sim_options.h"
#include "sim_records.h"

#include <QMap>
#include <QObject>
#include <stdexcept>

// A refusal with the HTTP status and the message the backend would answer.
class SimError : public std::runtime_error
{
public:
    SimError(int status, const QString &message)
        : std::runtime_error(message.toStdString()), m_status(status), m_message(message)
    {
    }
    int status() const { return m_status; }
    const QString &message() const { return m_message; }

private:
    int m_status;
    QString m_message;
};

struct SimChannel
{
    QString channel;
    QString uniqueId;
    QString exten;
    QString callerId;
    QString state;
    QDateTime since;
};

class CallCenter : public QObject
{
    Q_OBJECT
public:
    explicit CallCenter(const SimOptions &options, QObject *parent = nullptr);

    const SimOptions &options() const { return m_options; }
    const QList<SimUser> &users() const { return m_users; }
    const QList<SimCampaign> &campaigns() const { return m_campaigns; }
    const QList<SimBreak> &breaks() const { return m_breaks; }
    const QList<SimDisposition> &dispositions() const { return m_dispositions; }
    const QMap<qint64, SimCall> &calls() const { return m_calls; }
    const QMap<QString, SimAgent> &agents() const { return m_agents; }

    // What the console stored through the backend: callbacks, contacts, call information.
    SimCollections &collections() { return m_collections; }

    const SimUser *authenticate(const QString &username, const QString &password) const;
    const SimCampaign *campaign(qint64 id) const;
    const SimForm *form(qint64 id) const;
    const SimAgent *agent(const QString &number) const;
    // The agent of an "Agent/9001" channel or a bare number.
    const SimAgent *agentOfChannel(const QString &channel) const;

    // Queue login: the phone rings and the agent is logged in once the PIN wait is over.
    void loginOnExtension(const QString &ramal);
    void loginExternal(const QString &agentNumber, const QString &external);
    // Cancels a login still waiting for the PIN, or logs the agent of the extension out.
    bool logoutByExtension(const QString &ramal);
    void logoutAgent(const QString &agentNumber, const QString &why);

    void pause(const QString &agentNumber, qint64 breakId);
    void unpause(const QString &agentNumber);
    void transfer(const QString &agentNumber, const QString &destination, bool attended);

    // The engine's word for the agent: offline, online, paused or oncall.
    QString statusText(const SimAgent &agent) const;
    const SimCall *currentCall(const QString &agentNumber) const;
    // The latest campaign call with a form whose disposition was never saved.
    const SimCall *pendingCall(const QString &agentNumber) const;

    // Rings a call to a logged-in, available agent and connects it; no campaign = a plain queue call.
    // A call to the agent; `contactName` replaces the generated customer's name (demos and tests).
    // An outbound campaign never dials a blocked number: `phone` (or a generated one) that is on the
    // do-not-call list is replaced by the next contact that is not.
    const SimCall &ring(const QString &agentNumber, std::optional<qint64> campaignId, int durationMs,
                        std::optional<QString> contactName = std::nullopt,
                        std::optional<QString> phone = std::nullopt);
    bool isAvailable(const SimAgent &agent) const;
    void endCall(qint64 callId, const QString &reason);

    QList<SimChannel> channels() const;
    void hangupChannel(const QString &idOrName);

    void saveDisposition(qint64 campaignId, qint64 callId, const Json &form, bool endCall,
                         const QString &callType);

    // ---- Administration (call_center_admin.cpp) ----
    // Applies the dialer settings named in `body`; SimError(400) for a value the backend refuses.
    void updateCampaign(qint64 id, const Json &body);
    // The do-not-call list as the backend keeps it: objects, possibly without id or status.
    const QList<Json> &dncEntries() const { return m_dnc; }
    qint64 blockNumber(const QString &number, std::optional<qint64> callId);
    void unblockNumber(qint64 id);
    // Whether an entry with status "A" (any case, or none) holds the same digits.
    bool isBlocked(const QString &phone) const;
    // The extension's setting; SimError(404) for an extension nobody has.
    SimExtensionDid extensionDid(const QString &extension) const;
    void setExtensionDid(const QString &extension, const QString &did, const Json &apply);
    void clearExtensionDid(const QString &extension, const Json &apply);
    // Calls, sessions, pauses and dispositions of the days before the run, so history and report
    // have something to show from the start (history_seed.cpp).
    void seedPastDays();

signals:
    // An unsolicited engine document (without the XML declaration), for every ECCP client.
    void engineEvent(const QString &document);

private:
    SimAgent &agentFor(const QString &number);
    SimAgent &loggedInAgent(const QString &number);
    void startLogin(SimAgent &agent, bool external, const QString &target);
    void finishLogin(const QString &number, quint64 attempt);
    void closeBreak(SimAgent &agent);
    QString nextChannel(const QString &prefix);
    void emitEvent(const QString &name, const QList<QPair<QString, QString>> &fields);

    SimOptions m_options;
    QList<SimUser> m_users;
    QList<SimCampaign> m_campaigns;
    QList<SimForm> m_forms;
    QList<SimBreak> m_breaks;
    QMap<QString, SimAgent> m_agents;
    QMap<qint64, SimCall> m_calls;
    QList<SimDisposition> m_dispositions;
    CustomerGenerator m_customers;
    SimCollections m_collections;
    qint64 m_nextCallId = 1001;
    QList<Json> m_dnc;
    qint64 m_nextDncId = 1;
    QMap<QString, SimExtensionDid> m_dids;
    quint64 m_channelSeq = 0x2a;
};

// "Agent/9001" for 9001.
QString agentChannel(const QString &number);
QString engineTime(const QDateTime &time);
