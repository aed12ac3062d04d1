// The agent console: follows the agent and the current call (in real time over ECCP, or by
// polling the backend), shows the customer's data and the call's disposition form.
#pragma once

#include "app_config.h"
#include "app_identity.h"
#include "call_script.h"
#include "call_watch.h"
#include "day_figures.h"
#include "eccp_client.h"
#include "form_field.h"
#include "models.h"
#include "norvi_api.h"
#include "screen.h"

#include <QCoroTask>
#include <QPointer>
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
    Q_PROPERTY(bool realtime READ realtime NOTIFY stateChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY stateChanged)
    Q_PROPERTY(QString statusWord READ statusWord NOTIFY stateChanged)
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY stateChanged)
    Q_PROPERTY(QString realtimeHint READ realtimeHint NOTIFY stateChanged)
    Q_PROPERTY(QString pauseBanner READ pauseBanner NOTIFY stateChanged)
    // Call panel
    Q_PROPERTY(bool hasCall READ hasCall NOTIFY callChanged)
    Q_PROPERTY(bool callHasId READ callHasId NOTIFY callChanged)
    Q_PROPERTY(QVariantList callRows READ callRows NOTIFY callChanged)
    Q_PROPERTY(QString detailsLabel READ detailsLabel NOTIFY callChanged)
    Q_PROPERTY(QString callAnnouncement READ callAnnouncement NOTIFY callChanged)
    Q_PROPERTY(double textScale READ textScale NOTIFY textScaleChanged)
    // Disposition form
    Q_PROPERTY(bool formShown READ formShown NOTIFY formChanged)
    // What the buttons and their shortcuts may do now: one rule for both.
    Q_PROPERTY(bool canTransfer READ canTransfer NOTIFY actionsChanged)
    Q_PROPERTY(bool canHangUp READ canHangUp NOTIFY actionsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY actionsChanged)
    Q_PROPERTY(bool formLoading READ formLoading NOTIFY formChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY formChanged)
    Q_PROPERTY(QVariantList formFields READ formFieldList NOTIFY formFieldsChanged)
    Q_PROPERTY(QVariantMap formValues READ formValueMap NOTIFY formValuesChanged)
    // The day's figures strip and the script panel, each its own part.
    Q_PROPERTY(DayFigures *figures READ figures CONSTANT)
    Q_PROPERTY(CallScript *script READ script CONSTANT)

public:
    static constexpr int kPollMs = 2000;
    static constexpr int kDraftDelayMs = 400;
    static constexpr QSize kConsoleWindow = AppIdentity::kWindowSize;

    HomeScreen(AppConfig &config, NorviApi &api, AuthResult auth);
    ~HomeScreen() override;
    QString page() const override { return QStringLiteral("HomePage"); }

    // Clock seam for tests: every console interval (and the ECCP client's) is multiplied by it.
    static double &intervalScale();

    // Follows the agent, loads the form defaults and the day's figures; once, when the stack
    // enters the console (tests may call it sooner).
    void start();
    void entered() override { start(); }

    QCoro::Task<> startRealtime();
    QCoro::Task<> refreshCall();
    void onEccpStatus(const EccpAgentStatus &status);
    void handleLoggedOut();
    void dispose();
    void toast(const QString &message, int ms = 4000);

    // Call panel
    Q_INVOKABLE void copy(const QString &label, const QString &value);
    Q_INVOKABLE void openCustomerDetails();
    static bool hasComplementary(const CurrentCall &call);
    // A call the console can show a form for: campaign id, call id and a form id.
    static bool hasFormIds(const CurrentCall &call);

    // Disposition form
    QCoro::Task<> loadDefaults();
    QCoro::Task<> loadFormFor(CurrentCall call);
    Q_INVOKABLE void setFormValue(const QString &fieldId, const QString &value);
    Q_INVOKABLE void saveTabulacao();
    QCoro::Task<> saveForm();
    QCoro::Task<> checkPending(bool feedback = false);
    Q_INVOKABLE void recoverPending() { run(checkPending(true)); }

    // Pause and breaks (the page's buttons and shortcuts go through the invokables: nothing while busy)
    Q_INVOKABLE void togglePause();
    QCoro::Task<> pauseDialog();
    QCoro::Task<> unpause();

    // Transfer, hang-up, sign-out
    Q_INVOKABLE void transfer();
    Q_INVOKABLE void hangUp();
    Q_INVOKABLE void signOut();
    QCoro::Task<> transferDialog();
    QCoro::Task<> desligar();
    QCoro::Task<> encerrar();
    QCoro::Task<> trocarAgente();

    // The day's figures strip (refreshed every DayFigures::kRefreshMs while the console is up).
    DayFigures *figures() const { return m_figures; }

    // Menu: a sheet of tiles (a "menu" dialog request) answering the chosen tile's action key.
    // Title-bar actions: nothing while an action runs.
    Q_INVOKABLE void openMenu()
    {
        if (!m_busy) run(menuSheet());
    }
    QCoro::Task<> menuSheet();
    QVariantList menuSections() const;
    void runMenuAction(const QString &action);
    Q_INVOKABLE void openHistory();
    Q_INVOKABLE void openReport();

    // Call follow-up screens (title bar and menu); nothing while an action runs.
    Q_INVOKABLE void openSchedule();
    Q_INVOKABLE void openAddContact();
    Q_INVOKABLE void openCallInfo();
    // The current call as the screens above the console may watch it.
    const CallWatch &callWatch() const { return m_callWatch; }
    // The WhatsApp sender, for the chosen campaign when WhatsApp is on there.
    Q_INVOKABLE void openWhatsapp();
    // Administration screens, pushed above the console.
    void openDnc();
    void openRamalDid();
    void openCampaigns();
    // Customer registration, for the campaign the agent works in unless its CRM is switched off.
    void openCustomerRegister() { run(customerRegister()); }
    QCoro::Task<> customerRegister();

    // Campaign choice: the current call's campaign, else the agent's only one, else the agent picks.
    QCoro::Task<std::optional<Json>> resolveCampaign();
    QCoro::Task<std::optional<IdName>> pickCampaign();
    // Only the JSON value false disables; absent or null counts as enabled.
    static bool campaignFlagEnabled(const Json &choice, const char *flag);
    static std::optional<qint64> campaignChoiceId(const Json &choice);

    // Script panel: for the call's campaign, or one the agent picks; nothing while an action runs.
    Q_INVOKABLE void toggleScriptPanel();
    CallScript *script() const { return m_script; }

    // State
    const QString &agent() const { return m_agent; }
    const AuthResult &auth() const { return m_auth; }
    QString agentTitle() const;
    QString agentLine() const;
    bool busy() const { return m_busy; }
    bool realtime() const { return m_realtime; }
    bool paused() const { return m_paused; }
    QString statusWord() const;
    QString statusKind() const;
    QString realtimeHint() const;
    QString pauseBanner() const { return m_pauseBanner; }
    bool hasCall() const { return m_call.has_value(); }
    bool callHasId() const { return m_call && m_call->callId; }
    const std::optional<CurrentCall> &currentCall() const { return m_call; }
    QVariantList callRows() const;
    QString detailsLabel() const;
    QString callAnnouncement() const;
    double textScale() const { return m_textScale; }
    bool formShown() const { return m_formCall.has_value(); }
    bool formLoading() const { return m_formLoading; }
    bool saving() const { return m_saving; }
    const std::optional<CurrentCall> &formCall() const { return m_formCall; }
    bool canTransfer() const { return !m_busy && hasCall(); }
    bool canHangUp() const { return !m_busy && hasCall(); }
    bool canSave() const { return formShown() && !m_formLoading && !m_saving; }
    const QList<FormField> &formFields() const { return m_formFields; }
    const QMap<qint64, QString> &formValues() const { return m_formValues; }
    const QMap<qint64, QString> &formDefaults() const { return m_formDefaults; }
    QVariantList formFieldList() const;
    QVariantMap formValueMap() const;
    EccpClient *eccp() const { return m_eccp; }
    bool leaving() const { return m_leaving; }

signals:
    void stateChanged();
    void callChanged();
    void formChanged();       // shown, loading, saving
    void formFieldsChanged(); // a new list of fields (the page rebuilds the controls)
    void formValuesChanged(); // a value changed (the controls keep their focus)
    void textScaleChanged();
    void actionsChanged(); // any of canTransfer, canHangUp, canSave may differ
    // A new call reached the panel; the page announces it to assistive technology.
    void callArrived(const QString &announcement);

protected:
    void setBusy(bool busy);
    void setPaused(bool paused);
    void setPauseBanner(const QString &text);
    void setCall(std::optional<CurrentCall> call);
    AppConfig &m_config;
    NorviApi &m_api;

private:
    void startPolling();
    void stopFollowing();
    void scheduleDraft();
    QCoro::Task<> storeDraft();
    QCoro::Task<> dropDraft(qint64 callId);
    QCoro::Task<> restoreDraft(qint64 callId);
    QCoro::Task<> openDetails();
    QCoro::Task<> openSide(Screen *screen);
    QCoro::Task<> whatsappForCampaign();
    QCoro::Task<> logOutOfCallCenter();

    QTimer m_perfTimer;

    const AuthResult m_auth;
    const QString m_agent;
    bool m_started = false;
    bool m_disposed = false;

    QPointer<EccpClient> m_eccp;
    QTimer m_pollTimer;
    QTimer m_draftTimer;
    bool m_realtime = false;
    std::optional<QString> m_lastEccpCallId;
    bool m_seenLoggedIn = false;
    int m_loggedOutCount = 0;
    bool m_leaving = false;

    std::optional<CurrentCall> m_call;
    CallWatch m_callWatch;
    bool m_paused = false;
    bool m_busy = false;
    QString m_pauseBanner;
    double m_textScale = 1.0;

    std::optional<CurrentCall> m_formCall;
    QList<FormField> m_formFields;
    QMap<qint64, QString> m_formValues;
    QMap<qint64, QString> m_formDefaults;
    bool m_formLoading = false;
    bool m_saving = false;
    quint64 m_formGeneration = 0; // which loadFormFor the current form came from

    DayFigures *m_figures;
    CallScript *m_script;
};
