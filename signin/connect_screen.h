// Logs the signed-in agent into the call center's queue: on the profile's extension or on an
// external number. The backend rings that phone; once the agent answers and types the PIN the
// live status shows the agent logged in and the console takes over.
#pragma once

#include "action_runner.h"
#include "app_config.h"
#include "models.h"
#include "norvi_api.h"
#include "screen.h"
#include "wait_clock.h"

#include <QCoroTask>
#include <optional>

class ConnectScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen stack")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString agentTitle READ agentTitle CONSTANT)
    Q_PROPERTY(QString profileText READ profileText CONSTANT)
    Q_PROPERTY(QString extensionNote READ extensionNote CONSTANT)
    Q_PROPERTY(bool external READ external WRITE setExternal NOTIFY modeChanged)
    Q_PROPERTY(
        QString externalNumber READ externalNumber WRITE setExternalNumber NOTIFY externalNumberChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY stateChanged)
    Q_PROPERTY(bool cancelled READ cancelled NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY modeChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY actionLabelChanged)

public:
    static constexpr int kPollMs = 2000;
    static constexpr int kWaitMs = 75000;

    ConnectScreen(AppConfig &config, NorviApi &api, AuthResult auth);
    QString page() const override { return QStringLiteral("ConnectPage"); }

    const AuthResult &auth() const { return m_auth; }
    QString title() const;
    QString agentTitle() const;
    QString profileText() const;
    QString extensionNote() const;
    QString waitingText() const;
    QString actionLabel() const;

    bool external() const { return m_external; }
    void setExternal(bool external);
    QString externalNumber() const { return m_externalNumber; }
    void setExternalNumber(const QString &number);
    bool busy() const { return m_action.isBusy(); }
    bool waiting() const { return m_waiting; }
    bool cancelled() const { return m_cancelled; }
    QString error() const { return m_action.error(); }

    // The main button; ignored while busy.
    Q_INVOKABLE void connect();
    // "Cancelar e tentar de novo" during the wait: logs out and hangs up the profile's extension.
    Q_INVOKABLE void cancel();
    // "Trocar agente": deletes the saved session and goes to the login screen.
    Q_INVOKABLE void trocarAgente();

signals:
    void modeChanged();
    void externalNumberChanged();
    void stateChanged();
    void actionLabelChanged();

private:
    QCoro::Task<> logIn();
    QCoro::Task<bool> awaitLoggedIn(QString agent);
    QCoro::Task<> stopRinging();
    QCoro::Task<> switchAgent();
    QString ramal() const { return m_auth.ramal.value_or(QString()); }
    void setWaiting(bool waiting);
    void setCancelled(bool cancelled);

    AppConfig &m_config;
    NorviApi &m_api;
    const AuthResult m_auth;
    bool m_external = false;
    QString m_externalNumber;
    // The login and its wait, one at a time; "Trocar agente" waits for it too.
    ActionRunner m_action{this};
    bool m_waiting = false;
    bool m_cancelled = false;
    // Cut by a cancel: the wait stops at once instead of after its pause.
    PauseCut m_waitCut;
    // The cancel's logout and hang-up, sent at once; the login ends when they are done.
    std::optional<QCoro::Task<>> m_ringingStops;
};
