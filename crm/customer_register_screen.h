// Customer registration: companies searched and looked up by CNPJ through the backend's CRM
// endpoint, registered as CRM clients linked to the call, opened in the CRM's admin page and
// sent e-mail templates. The screen holds what the console handed over and the page's one red
// line and busy; its parts (search, lookup, client) hold the rest, and it feeds one's result to
// the next.
#pragma once

#include "action_runner.h"
#include "company_lookup.h"
#include "company_search.h"
#include "crm_client_actions.h"
#include "norvi_api.h"
#include "screen.h"

#include <optional>

class CustomerRegisterScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(CompanySearch *search READ search CONSTANT)
    Q_PROPERTY(CompanyLookup *lookup READ lookup CONSTANT)
    Q_PROPERTY(CrmClientActions *client READ client CONSTANT)

public:
    CustomerRegisterScreen(NorviApi &api, QString agent, std::optional<qint64> callId,
                           std::optional<QString> cnpj, std::optional<QString> phone,
                           std::optional<qint64> campaign);
    QString page() const override { return QStringLiteral("CustomerRegisterPage"); }
    void entered() override;

    // What the console handed over.
    const QString &agent() const { return m_agent; }
    std::optional<qint64> callId() const { return m_callId; }
    const std::optional<QString> &phone() const { return m_phone; }
    std::optional<qint64> campaign() const { return m_campaign; }

    CompanySearch *search() { return &m_search; }
    CompanyLookup *lookup() { return &m_lookup; }
    CrmClientActions *client() { return &m_client; }

    // A lookup or an action on the client runs.
    bool busy() const { return m_actions.isBusy() || m_lookup.lookingUp(); }
    // The red line: the last search's, lookup's or action's failure.
    QString error() const { return m_actions.error(); }

    Q_INVOKABLE void close() { leave(); }

signals:
    void busyChanged();
    void errorChanged();

private:
    NorviApi &m_api;
    const QString m_agent;
    const std::optional<qint64> m_callId;
    const std::optional<QString> m_phone;
    const std::optional<qint64> m_campaign;
    // Registering the client and sending it an e-mail; the red line of the whole page.
    ActionRunner m_actions{this};
    CompanySearch m_search{m_api, m_agent, m_callId, m_campaign, this};
    CompanyLookup m_lookup{m_api, m_agent, m_campaign, m_actions, this};
    CrmClientActions m_client{m_api, m_agent, m_callId, m_phone, m_campaign, m_actions, this};
};
