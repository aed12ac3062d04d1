// Follows the agent for the console: in real time over ECCP when an account is set and the
// engine answers, else by polling the backend. Says when a call is read, when ECCP sees the
// call end, and when the agent was logged out of the call center.
#pragma once

#include "app_config.h"
#include "eccp_client.h"
#include "load_tracker.h"
#include "models.h"
#include "norvi_api.h"
#include "screen_part.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <optional>

class CallPanel;

class AgentFollowing : public ScreenPart
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the console")
    Q_PROPERTY(bool realtime READ realtime NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kPoll{2000};

    // Follows `agent`; `panel` tells whether a call is on screen. Nothing is reported once the
    // screen `parent` belongs to left.
    AgentFollowing(AppConfig &config, NorviApi &api, QString agent, const CallPanel &panel, QObject *parent);
    ~AgentFollowing() override;

    // Connects to ECCP, or starts polling when it cannot.
    QCoro::Task<> start();
    // One read of the agent's current call, reported through callRead unless a newer read started
    // meanwhile: an answer overtaken on a slow backend never puts back a call a newer one cleared.
    QCoro::Task<> refreshCall();
    void onEccpStatus(const EccpAgentStatus &status);
    // From now on statuses are ignored (the console is on its way out).
    void leave() { m_leaving = true; }
    // Closes the ECCP connection and stops polling, for good.
    void stop();

    // The pause as the agent's actions or the engine last set it.
    void setPaused(bool paused);

    bool realtime() const { return m_realtime; }
    bool paused() const { return m_paused; }
    QString hint() const;
    bool leaving() const { return m_leaving; }
    EccpClient *eccp() const { return m_eccp; }

signals:
    void changed();
    // A fresh read of the current call; none when the agent has no call.
    void callRead(const std::optional<CurrentCall> &call);
    // ECCP reports a new call: the window comes to the front before the call is read.
    void callRinging();
    // ECCP reports the agent without the call on screen.
    void callEnded();
    // ECCP reported the agent logged out twice in a row after having seen it logged in.
    void loggedOut();

private:
    void startPolling();

    AppConfig &m_config;
    NorviApi &m_api;
    const QString m_agent;
    const CallPanel &m_panel;

    QPointer<EccpClient> m_eccp;
    QTimer m_pollTimer;
    // The reads of the call: the newest wins, and a poll that finds one running skips its turn.
    LoadTracker m_callReads{QString(), this};
    bool m_realtime = false;
    bool m_paused = false;
    bool m_stopped = false;
    bool m_leaving = false;
    std::optional<QString> m_lastEccpCallId;
    bool m_seenLoggedIn = false;
    int m_loggedOutCount = 0;
};
