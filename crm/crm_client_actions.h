// The customer registration's client: the company on show registered as a CRM client linked to
// the call, the client it has (registered now or before), its admin page, and e-mail templates
// sent to it.
#pragma once

#include "action_runner.h"
#include "crm_client.h"
#include "crm_company.h"
#include "norvi_api.h"
#include "screen_part.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <memory>
#include <optional>

class CrmClientActions : public ScreenPart
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the customer registration")
    Q_PROPERTY(bool hasClient READ hasClient NOTIFY clientChanged)
    Q_PROPERTY(QString existingText READ existingText NOTIFY clientChanged)
    Q_PROPERTY(QString clientText READ clientText NOTIFY clientChanged)
    Q_PROPERTY(QString clientLink READ clientLinkText NOTIFY clientChanged)

public:
    // Acts as `agent` for the call `callId` from `phone` in `campaign`. Registering and e-mailing are
    // the page's `actions`: one at a time, the page busy meanwhile, failures told with their prefix.
    // The template is asked and the admin page opened on the window of the screen the part belongs
    // to: a part of no screen does neither.
    CrmClientActions(NorviApi &api, QString agent, std::optional<qint64> callId, std::optional<QString> phone,
                     std::optional<qint64> campaign, ActionRunner &actions, QObject *parent);

    // The company on show and the digits it was found for, or none (a lookup runs or found
    // nothing): what cadastrar registers. The client shown belonged to the previous one and goes.
    void setCompany(const std::optional<CrmCompany> &company, const QString &cnpj);
    // The company's e-mail already belongs to `client`.
    void showExisting(const CrmClient &client);

    std::optional<qint64> clientId() const { return m_clientId; }
    std::optional<QString> clientName() const { return m_clientName; }
    std::optional<QString> adminBase() const { return m_adminBase; }
    bool existing() const { return m_existing; }
    bool hasClient() const { return m_clientId.has_value(); }
    QString existingText() const;
    QString clientText() const;
    // The client's page in the CRM's admin area; none unless the admin base makes a web address.
    std::optional<QString> clientLink() const;
    QString clientLinkText() const { return clientLink().value_or(QString()); }
    const QStringList &templates() const { return m_templates; }

    Q_INVOKABLE void cadastrar();
    Q_INVOKABLE void enviarEmail();
    Q_INVOKABLE void abrirWhmcs();

signals:
    void clientChanged();

private:
    // What a registration sends for the company on show.
    struct Company
    {
        QString cnpj;
        std::optional<QString> email;
        std::optional<QString> phone;
    };

    // A registration still running when another company is shown finds `company` is no longer
    // the one on show, and drops its answer.
    QCoro::Task<> registerClient(std::shared_ptr<const Company> company);
    QCoro::Task<> sendEmail();

    NorviApi &m_api;
    const QString m_agent;
    const std::optional<qint64> m_callId;
    const std::optional<QString> m_phone;
    const std::optional<qint64> m_campaign;
    ActionRunner &m_actions;
    std::shared_ptr<const Company> m_company;
    std::optional<qint64> m_clientId;
    std::optional<QString> m_clientName;
    // Kept until an answer carries another one.
    std::optional<QString> m_adminBase;
    bool m_existing = false;
    QStringList m_templates;
};
