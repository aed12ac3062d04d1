// Customer registration: companies searched and looked up by CNPJ through the backend's CRM
// endpoint, registered as CRM clients linked to the call, opened in the CRM's admin page and
// sent e-mail templates.
#pragma once

#include "action_runner.h"
#include "crm_company.h"
#include "json_text.h"
#include "load_tracker.h"
#include "norvi_api.h"
#include "rows_model.h"
#include "screen.h"

#include <optional>

class CustomerRegisterScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString searchLabel READ searchLabel NOTIFY modeChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(RowsModel *matches READ matchRows CONSTANT)
    Q_PROPERTY(QString cnpj READ cnpj WRITE setCnpj NOTIFY cnpjChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString cnpjWarning READ cnpjWarning NOTIFY errorChanged)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY detailChanged)
    Q_PROPERTY(QString companyTitle READ companyTitle NOTIFY detailChanged)
    Q_PROPERTY(QString companySubtitle READ companySubtitle NOTIFY detailChanged)
    Q_PROPERTY(RowsModel *rows READ detailRows CONSTANT)
    Q_PROPERTY(bool hasClient READ hasClient NOTIFY clientChanged)
    Q_PROPERTY(QString existingText READ existingText NOTIFY clientChanged)
    Q_PROPERTY(QString clientText READ clientText NOTIFY clientChanged)
    Q_PROPERTY(QString clientLink READ clientLinkText NOTIFY clientChanged)

public:
    static constexpr int kShownMatches = 15;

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

    QString mode() const { return m_mode; }
    // "cnpj", "email" or "telefone"; empties the matches.
    void setMode(const QString &mode);
    QString searchLabel() const;
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool searching() const { return m_searches.isReading(); }
    const QList<Json> &matches() const { return m_matches; }
    // The first matches as lines: title and subtitle.
    QVariantList shownMatches() const;
    RowsModel *matchRows() { return &m_matchRows; }
    QString cnpj() const { return m_cnpj; }
    void setCnpj(const QString &text);
    // A lookup or an action on the client runs.
    bool busy() const { return m_actions.isBusy() || m_lookups.isReading(); }
    // The red line: the last search's, lookup's or action's failure.
    QString error() const { return m_actions.error(); }
    // Told beside the field when the check digits do not add up; the lookup still runs.
    QString cnpjWarning() const { return m_cnpjWarning; }

    const std::optional<CrmCompany> &detail() const { return m_detail; }
    bool hasDetail() const { return m_detail.has_value(); }
    // The detail's value as text when present, not null and not blank; none otherwise.
    std::optional<QString> f(const char *key) const;
    QString companyTitle() const;
    QString companySubtitle() const;
    // The result card's rows with a value, each {label, value}.
    QVariantList rows() const;
    RowsModel *detailRows() { return &m_detailRows; }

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

    Q_INVOKABLE void buscar();
    Q_INVOKABLE void pickMatch(int index);
    // The field's Enter and search button: nothing while busy.
    Q_INVOKABLE void consultar();
    Q_INVOKABLE void cadastrar();
    Q_INVOKABLE void enviarEmail();
    Q_INVOKABLE void abrirWhmcs();
    Q_INVOKABLE void close() { leave(); }

signals:
    void modeChanged();
    void searchTextChanged();
    void searchingChanged();
    void matchesChanged();
    void cnpjChanged();
    void busyChanged();
    void errorChanged();
    void detailChanged();
    void clientChanged();

private:
    void startLookup();
    QCoro::Task<> search(QString text);
    QCoro::Task<> lookup(QString digits);
    // `lookup` is the lookup the e-mail came from: a later one shows another company.
    QCoro::Task<> checkEmail(QString email, int lookup);
    QCoro::Task<> registerClient(QString digits, std::optional<QString> email, std::optional<QString> phone);
    QCoro::Task<> sendEmail();
    void setMatches(QList<Json> matches);
    void setWarning(const QString &text);

    NorviApi &m_api;
    const QString m_agent;
    const std::optional<qint64> m_callId;
    const std::optional<QString> m_phone;
    const std::optional<qint64> m_campaign;
    QString m_mode = QStringLiteral("cnpj");
    QString m_searchText;
    // The newest search and lookup win; an older answer arriving late is dropped.
    LoadTracker m_searches{QStringLiteral("Falha na busca: "), this};
    LoadTracker m_lookups{QStringLiteral("Falha na consulta: "), this};
    // Registering the client and sending it an e-mail; the red line of the whole page.
    ActionRunner m_actions{this};
    QList<Json> m_matches;
    QString m_cnpj;
    QString m_cnpjWarning;
    std::optional<CrmCompany> m_detail;
    QString m_detailCnpj; // the digits the shown detail was found for
    std::optional<qint64> m_clientId;
    std::optional<QString> m_clientName;
    std::optional<QString> m_adminBase;
    bool m_existing = false;
    QStringList m_templates;
    // shownMatches() and rows(), as the page draws them.
    RowsModel m_matchRows{{"title", "subtitle"}, this};
    RowsModel m_detailRows{{"label", "value"}, this};
};
