// The agent console: its parts (following the agent, the call panel, the disposition form, the
// day's figures, the script panel) and what ties them together: the actions, navigation to the
// screens above it, and the busy guard.
#pragma once

#include "action_runner.h"
#include "agent_following.h"
#include "app_config.h"
#include "app_identity.h"
#include "break_list.h"
#include "call_panel.h"
#include "call_script.h"
#include "day_figures.h"
#include "disposition_form.h"
#include "models.h"
#include "norvi_api.h"
#include "notices.h"
#include "screen.h"

#include <QCoroTask>
#include <QSize>
#include <QTimer>
#include <QVariant>

class HomeScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the connect screen")

    Q_PROPERTY(QString agentTitle READ agentTitle CONSTANT)
    Q_PROPERTY(QString agentLine READ agentLine CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString statusWord READ statusWord NOTIFY stateChanged)
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString pauseBanner READ pauseBanner NOTIFY stateChanged)
    // What the buttons and their shortcuts may do now: one rule for both (saving: form.canSave).
    Q_PROPERTY(bool canTransfer READ canTransfer NOTIFY actionsChanged)
    Q_PROPERTY(bool canHangUp READ canHangUp NOTIFY actionsChanged)
    // The parts, each drawn by its own component.
    Q_PROPERTY(AgentFollowing *following READ following CONSTANT)
    Q_PROPERTY(CallPanel *callPanel READ callPanel CONSTANT)
    Q_PROPERTY(DispositionForm *form READ form CONSTANT)
    Q_PROPERTY(DayFigures *figures READ figures CONSTANT)
    Q_PROPERTY(CallScript *script READ script CONSTANT)

public:
    static constexpr QSize kConsoleWindow = AppIdentity::kWindowSize;

    HomeScreen(AppConfig &config, NorviApi &api, AuthResult auth);
    ~HomeScreen() override;
    QString page() const override { return QStringLiteral("HomePage"); }

    // Follows the agent, loads the form defaults and the day's figures; once, when the stack
    // enters the console (tests may call it sooner).
    void start();
    void entered() override { start(); }

    // The agent was logged out of the call center: back to the connect screen.
    void handleLoggedOut();
    void dispose();
    void toast(const QString &message, int ms = Notices::kDefaultMs,
               Announcer::Politeness politeness = Announcer::Politeness::Polite);

    // Pause and breaks (the page's buttons and shortcuts go through the invokables: nothing while busy)
    Q_INVOKABLE void togglePause();

    // Transfer, hang-up, sign-out
    Q_INVOKABLE void transfer();
    Q_INVOKABLE void desligar();
    Q_INVOKABLE void encerrar();

    // Menu: a sheet of tiles (a "menu" dialog request) answering the chosen tile's action key.
    // Title-bar actions: nothing while an action runs.
    Q_INVOKABLE void openMenu()
    {
        if (!busy()) run(menuSheet());
    }
    QVariantList menuSections() const;
    void runMenuAction(const QString &action);
    Q_INVOKABLE void openHistory();
    Q_INVOKABLE void openReport();

    // Call follow-up screens (title bar and menu); nothing while an action runs.
    Q_INVOKABLE void openSchedule();
    Q_INVOKABLE void openAddContact();
    Q_INVOKABLE void openCallInfo();
    // The WhatsApp sender, for the chosen campaign when WhatsApp is on there.
    Q_INVOKABLE void openWhatsapp();
    // Administration screens, pushed above the console.
    void openDnc();
    void openRamalDid();
    void openCampaigns();
    // Customer registration, for the campaign the agent works in unless its CRM is switched off.
    void openCustomerRegister() { run(customerRegister()); }

    // Campaign choice: the current call's campaign, else the agent's only one, else the agent picks.
    QCoro::Task<std::optional<Json>> resolveCampaign();
    // The campaign as resolveCampaign() finds it, unless its `flag` turns the feature off there
    // (the agent then reads `offText`, UTF-8).
    QCoro::Task<std::optional<Json>> campaignOffering(const char *flag, const char *offText);
    QCoro::Task<std::optional<IdName>> pickCampaign();
    // Only the JSON value false disables; absent or null counts as enabled.
    static bool campaignFlagEnabled(const Json &choice, const char *flag);
    static std::optional<qint64> campaignChoiceId(const Json &choice);

    // Script panel: for the call's campaign, or one the agent picks; nothing while an action runs.
    Q_INVOKABLE void toggleScriptPanel();

    // Parts
    AgentFollowing *following() const { return m_following; }
    CallPanel *callPanel() const { return m_panel; }
    DispositionForm *form() const { return m_form; }
    DayFigures *figures() const { return m_figures; }
    CallScript *script() const { return m_script; }

    // State
    const QString &agent() const { return m_agent; }
    const AuthResult &auth() const { return m_auth; }
    QString agentTitle() const;
    QString agentLine() const;
    bool busy() const { return m_actions.isBusy(); }
    QString statusWord() const;
    // The agent's state as the status bar shows it.
    enum class Status { Available, Paused, OnCall };
    Q_ENUM(Status)
    Status status() const;
    QString pauseBanner() const { return m_pauseBanner; }
    bool hasCall() const { return m_panel->hasCall(); }
    const std::optional<CurrentCall> &currentCall() const { return m_panel->current(); }
    // One field of the current call, as the screens the console opens take it; none without a call.
    template <typename T> std::optional<T> ofCall(std::optional<T> CurrentCall::*field) const
    {
        const std::optional<CurrentCall> &call = currentCall();
        return call ? (*call).*field : std::nullopt;
    }
    // The current call as the screens above the console may watch it.
    const CallWatch &callWatch() const { return m_panel->watch(); }
    bool canTransfer() const { return !busy() && hasCall(); }
    bool canHangUp() const { return !busy() && hasCall(); }

signals:
    void stateChanged();
    void actionsChanged(); // canTransfer or canHangUp may differ

protected:
    void setPauseBanner(const QString &text);
    AppConfig &m_config;
    NorviApi &m_api;

private:
    QCoro::Task<> follow();
    QCoro::Task<> openCustomerDetails(CurrentCall call);
    void announceStatus();
    void onCallRead(const std::optional<CurrentCall> &call);
    QCoro::Task<> pauseDialog();
    QCoro::Task<> unpause();
    QCoro::Task<> transferDialog();
    QCoro::Task<> runDesligar();
    QCoro::Task<> runEncerrar();
    QCoro::Task<> trocarAgente();
    QCoro::Task<> menuSheet();
    QCoro::Task<> customerRegister();
    QCoro::Task<> openSide(Screen *screen);
    QCoro::Task<> whatsappForCampaign();
    // The one step that goes on after the console left: the agent asked to be logged out.
    QCoro::Task<> logOutOfCallCenter();
    // Stops following and takes no more statuses: the console is leaving.
    void leaveCallCenter();

    QTimer m_perfTimer;

    const AuthResult m_auth;
    const QString m_agent;
    bool m_started = false;
    bool m_disposed = false;
    // The status last told to a screen reader (the console starts available, said by no one).
    Status m_toldStatus = Status::Available;
    // The agent's actions: one at a time, the console busy meanwhile, failures told as notices.
    ActionRunner m_actions{this};
    QString m_pauseBanner;

    BreakList *m_breaks; // the pause picker's rows
    CallPanel *m_panel;
    AgentFollowing *m_following;
    DispositionForm *m_form;
    DayFigures *m_figures;
    CallScript *m_script;
};
