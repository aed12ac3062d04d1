// The customer registration's lookup: the CNPJ field, the company the CRM details for it (the
// result card), and the check that follows whether the company's e-mail is already a client's.
#pragma once

#include "action_runner.h"
#include "crm_client.h"
#include "crm_company.h"
#include "load_tracker.h"
#include "norvi_api.h"
#include "rows_model.h"
#include "screen_part.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <optional>

class CompanyLookup : public ScreenPart
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the customer registration")
    Q_PROPERTY(QString cnpj READ cnpj WRITE setCnpj NOTIFY cnpjChanged)
    Q_PROPERTY(QString cnpjWarning READ cnpjWarning NOTIFY cnpjWarningChanged)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY detailChanged)
    Q_PROPERTY(QString companyTitle READ companyTitle NOTIFY detailChanged)
    Q_PROPERTY(QString companySubtitle READ companySubtitle NOTIFY detailChanged)
    Q_PROPERTY(RowsModel *rows READ detailRows CONSTANT)

public:
    // Looks up as `agent` in `campaign`. `actions` are the page's: a lookup the agent asks for
    // waits for them, and a CNPJ the CRM does not know is told on their red line.
    CompanyLookup(NorviApi &api, QString agent, std::optional<qint64> campaign, ActionRunner &actions,
                  QObject *parent);

    QString cnpj() const { return m_cnpj; }
    void setCnpj(const QString &text);
    // Told beside the field when the check digits do not add up; the lookup still runs.
    QString cnpjWarning() const { return m_cnpjWarning; }
    bool lookingUp() const { return m_reads.isReading(); }
    // The lookups, for the page's red line and its busy: the newest wins.
    const LoadTracker &reads() const { return m_reads; }

    const std::optional<CrmCompany> &detail() const { return m_detail; }
    // The digits the shown detail was found for.
    const QString &detailCnpj() const { return m_detailCnpj; }
    bool hasDetail() const { return m_detail.has_value(); }
    QString companyTitle() const;
    QString companySubtitle() const;
    // The result card's rows with a value, each {label, value}.
    QVariantList rows() const;
    RowsModel *detailRows() { return &m_detailRows; }

    // The field's Enter and search button: nothing while a lookup or one of the page's actions runs.
    Q_INVOKABLE void consultar();
    // Looks up what the field holds even while another lookup runs (the newest wins); a field
    // that is not 14 digits is told and looked up no further.
    void lookUp();

signals:
    void cnpjChanged();
    void cnpjWarningChanged();
    // The card changes: emptied as a lookup starts, filled when it finds the company.
    void detailChanged();
    // The e-mail of the company on show is already the e-mail of this client.
    void existingClientFound(const CrmClient &client);

private:
    QCoro::Task<> lookup(QString digits);
    // `lookup` is the lookup the e-mail came from: a later one shows another company.
    QCoro::Task<> checkEmail(QString email, int lookup);
    void setWarning(const QString &text);

    NorviApi &m_api;
    const QString m_agent;
    const std::optional<qint64> m_campaign;
    ActionRunner &m_actions;
    LoadTracker m_reads{QStringLiteral("Falha na consulta: "), this};
    QString m_cnpj;
    QString m_cnpjWarning;
    std::optional<CrmCompany> m_detail;
    QString m_detailCnpj;
    // rows(), as the page draws them.
    RowsModel m_detailRows{{"label", "value"}, this};
};
