/*
 * Turns the typed CNPJ into a company card in one chain: consultar guards the button, lookUp
 * checks the digits, lookup empties the card and reads the CRM, and checkEmail asks whether the
 * company's e-mail already has a client. detailChanged tells the rest of the page about each step
 * and refills the row model. The sequence of m_reads ties an e-mail answer to the lookup it came
 * from.
 */
#include "company_lookup.h"

#include "cnpj.h"
#include "phone_number.h"

CompanyLookup::CompanyLookup(NorviApi &api, QString agent, std::optional<qint64> campaign,
                             ActionRunner &actions, QObject *parent)
    : ScreenPart(parent), m_api(api), m_agent(std::move(agent)), m_campaign(campaign), m_actions(actions)
{
    // Connected first, so the row model is already refilled when slots connected later run.
    connect(this, &CompanyLookup::detailChanged, this, [this] { m_detailRows.setRows(rows()); });
}

void CompanyLookup::setCnpj(const QString &text)
{
    if (text == m_cnpj) return;
    m_cnpj = text;
    emit cnpjChanged();
}

QString CompanyLookup::companyTitle() const
{
    return m_detail ? m_detail->title() : QStringLiteral("Empresa");
}

QString CompanyLookup::companySubtitle() const
{
    return m_detail ? m_detail->subtitle() : QString();
}

QVariantList CompanyLookup::rows() const
{
    if (!m_detail) return {};
    return RowsModel::labelValueRows(m_detail->rows());
}

void CompanyLookup::consultar()
{
    if (!onScreen() || m_reads.isReading() || m_actions.isBusy()) return;
    lookUp();
}

void CompanyLookup::lookUp()
{
    const QString digits = asciiDigits(m_cnpj);
    // A CNPJ is 14 digits: a longer one is a typing slip, not a company.
    if (digits.size() != 14) {
        toast(QStringLiteral("CNPJ inválido (14 dígitos)."));
        return;
    }
    // A CNPJ whose check digits match clears the warning an earlier one left.
    setWarning(cnpjCheckDigitsMatch(digits) ? QString()
                                            : QStringLiteral("Dígitos verificadores do CNPJ não conferem."));
    run(lookup(digits));
}

QCoro::Task<> CompanyLookup::lookup(QString digits)
{
    // Emptied before the read, so a failed or empty answer leaves no earlier company on the card
    // or ready to be registered.
    m_detail.reset();
    m_detailCnpj.clear();
    emit detailChanged();
    const bool answered =
        co_await m_reads.load([this, &digits] { return m_api.crmCnpjDetalhe(m_agent, digits, m_campaign); },
                              [this, &digits](const Json &result) {
                                  m_detail = CrmCompany::fromAnswer(result);
                                  if (!m_detail) {
                                      m_actions.setError(QStringLiteral("CNPJ não encontrado na Receita."));
                                      return;
                                  }
                                  // Set before detailChanged, because the page's slot reads the
                                  // detail and its digits together.
                                  m_detailCnpj = digits;
                                  // The field shows the company the card shows, whatever was
                                  // typed meanwhile.
                                  if (asciiDigits(m_cnpj) != digits) setCnpj(digits);
                                  emit detailChanged();
                              });
    if (!answered || !m_detail) co_return;
    const std::optional<QString> email = m_detail->value("email");
    if (!email) co_return;
    co_await checkEmail(*email, m_reads.sequence());
}

QCoro::Task<> CompanyLookup::checkEmail(QString email, int lookup)
{
    // Taken before the wait: afterwards this part may be gone, so alive is tested before m_reads
    // is touched.
    const auto alive = this->alive();
    CrmClient client;
    try {
        client = CrmClient::fromEmailCheck(co_await m_api.crmEmailCheck(m_agent, email, m_campaign));
    } catch (const std::exception &) {
        co_return; // the card still offers the registration
    }
    // An answer for an earlier company must not attach its client to the one shown now.
    if (!alive || lookup != m_reads.sequence() || client.kind != CrmClient::Kind::Existing) co_return;
    emit existingClientFound(client);
}

void CompanyLookup::setWarning(const QString &text)
{
    if (text == m_cnpjWarning) return;
    m_cnpjWarning = text;
    emit cnpjWarningChanged();
}
