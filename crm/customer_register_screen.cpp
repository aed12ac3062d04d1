#include "customer_register_screen.h"

#include "phone_number.h"

CustomerRegisterScreen::CustomerRegisterScreen(NorviApi &api, QString agent, std::optional<qint64> callId,
                                               std::optional<QString> cnpj, std::optional<QString> phone,
                                               std::optional<qint64> campaign)
    : m_api(api), m_agent(std::move(agent)), m_callId(callId), m_phone(std::move(phone)), m_campaign(campaign)
{
    m_lookup.setCnpj(asciiDigits(cnpj.value_or(QString())));
    // One red line for the page: a read clears it as it starts and tells its failure there.
    m_actions.alsoTell(m_search.reads());
    m_actions.alsoTell(m_lookup.reads());
    connect(&m_lookup.reads(), &LoadTracker::stateChanged, this, &CustomerRegisterScreen::busyChanged);
    connect(&m_actions, &ActionRunner::busyChanged, this, &CustomerRegisterScreen::busyChanged);
    connect(&m_actions, &ActionRunner::errorChanged, this, &CustomerRegisterScreen::errorChanged);
    // A picked match is looked up at once, even while another lookup runs: the newest wins.
    connect(&m_search, &CompanySearch::picked, this, [this](const QString &cnpj) {
        m_lookup.setCnpj(cnpj);
        m_lookup.lookUp();
    });
    // A registration registers the company on show; its e-mail check may name its client.
    connect(&m_lookup, &CompanyLookup::detailChanged, this,
            [this] { m_client.setCompany(m_lookup.detail(), m_lookup.detailCnpj()); });
    connect(&m_lookup, &CompanyLookup::existingClientFound, &m_client, &CrmClientActions::showExisting);
}

void CustomerRegisterScreen::entered()
{
    if (m_lookup.cnpj().size() >= 14) m_lookup.lookUp();
}
