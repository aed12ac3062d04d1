// The call center the simulator starts with: users, campaigns, forms, breaks and a generator of
// customers. Every name, number and document is made up; phones use area code 00, which no
// real line has, and CNPJs carry wrong check digits, so none can match a real company.
#pragma once

#include "sim_options.h"
#include "sim_records.h"

#include <QMap>
#include <QRandomGenerator>

QList<SimUser> demoUsers(const SimOptions &options);
QList<SimCampaign> demoCampaigns();
QList<SimForm> demoForms();
QList<Json> demoDnc();
// Extensions that start with a DID (the others have none).
QMap<QString, SimExtensionDid> demoExtensionDids();
QList<SimBreak> demoBreaks();
// The company registry behind the CRM lookups; the first company's e-mail already has a CRM client.
QList<SimCompany> demoCompanies();
// The 12 digits followed by their two check digits.
QString cnpjWithCheckDigits(const QString &twelveDigits);

class CustomerGenerator
{
public:
    explicit CustomerGenerator(quint32 seed) : m_random(seed) {}
    // Inbound callers bring less data than the contacts of an outbound list.
    SimCustomer next(bool withCompanyData);

private:
    QString syllableName(int syllables);
    QString digits(int count);
    QString invalidCnpj();

    QRandomGenerator m_random;
};
