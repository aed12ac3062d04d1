/*
 * Supplies the data the simulation starts with, along with a generator of random customers for its
 * calls. The fixed sets refer to one another by plain values: campaigns list agent numbers from
 * the users and form ids from the forms, and the preset DID belongs to one user's extension.
 * Change such a value in one place and the others must follow, as must the campaign ids used by
 * the control routes. Several entries are deliberately incomplete or irregular, so readers meet
 * absent and oddly shaped data.
 */
#include "demo_data.h"

// The users are filled in by position, so the values must stay in the order in which SimUser
// declares its fields. All share the password from the options, and the first also takes its login
// name from there.
QList<SimUser> demoUsers(const SimOptions &options)
{
    const QString pw = options.password;
    QList<SimUser> users;
    users.append({options.user,
                  pw,
                  QStringLiteral("Agente de demonstracao"),
                  QStringLiteral("2001"),
                  {QStringLiteral("agentes")},
                  QStringLiteral("9001"),
                  true,
                  true,
                  QStringLiteral("Ana Demonstracao"),
                  std::nullopt});
    // Works in campaigns 11 and 13 but not 12, so the two main agents see different campaign
    // lists.
    users.append({QStringLiteral("agente.dois"),
                  pw,
                  QStringLiteral("Segundo agente"),
                  QStringLiteral("2002"),
                  {QStringLiteral("agentes")},
                  QStringLiteral("9002"),
                  true,
                  true,
                  QStringLiteral("Bruno Simulado"),
                  std::nullopt});
    // An agent in no campaign: the console's campaign lists come back empty for it.
    users.append({QStringLiteral("agente.avulso"),
                  pw,
                  QStringLiteral("Agente sem campanha"),
                  QStringLiteral("2003"),
                  {QStringLiteral("agentes")},
                  QStringLiteral("9003"),
                  true,
                  true,
                  QStringLiteral("Davi Avulso"),
                  std::nullopt});
    // Has neither an extension nor an agent number. Both are none rather than empty text, so a
    // lookup by extension can't match this user.
    users.append({QStringLiteral("sem.ramal"),
                  pw,
                  QStringLiteral("Usuario sem ramal"),
                  std::nullopt,
                  {QStringLiteral("agentes")},
                  std::nullopt,
                  false,
                  false,
                  std::nullopt,
                  std::nullopt});
    // The only user with a text in the last place, saying that agent 9004 is deactivated. It keeps
    // its extension and agent number, and differs from the working agents in the second flag.
    users.append({QStringLiteral("agente.inativo"),
                  pw,
                  QStringLiteral("Agente desativado"),
                  QStringLiteral("2004"),
                  {QStringLiteral("agentes")},
                  QStringLiteral("9004"),
                  true,
                  false,
                  QStringLiteral("Caio Exemplar"),
                  QStringLiteral("Agente 9004 desativado no callcenter. Fale com a supervisao.")});
    // Has extension 2005 and number 9005, yet both flags are false, as for the user without an
    // extension.
    users.append({QStringLiteral("sem.agente"),
                  pw,
                  QStringLiteral("Ramal sem agente"),
                  QStringLiteral("2005"),
                  {QStringLiteral("agentes")},
                  QStringLiteral("9005"),
                  false,
                  false,
                  std::nullopt,
                  std::nullopt});
    return users;
}

// The order matters as well as the ids: the settings at the end reach campaigns by index, 1 for id
// 12 and 2 for id 13.
QList<SimCampaign> demoCampaigns()
{
    const QStringList both = {QStringLiteral("9001"), QStringLiteral("9002")};
    QList<SimCampaign> campaigns;
    campaigns.append({11,
                      QStringLiteral("Receptivo SAC"),
                      true,
                      {21},
                      QStringLiteral("Bom dia! Central de atendimento, meu nome e (seu nome).\n\n"
                                     "1. Confirme o nome e a cidade do cliente.\n"
                                     "2. Pergunte o motivo do contato e registre no formulario.\n"
                                     "3. Informe o numero de protocolo antes de encerrar."),
                      true,
                      false,
                      both});
    // Lists two forms, 22 before 21, and only agent 9001. The call generator therefore never picks
    // this campaign for 9002.
    campaigns.append({12,
                      QStringLiteral("Ativo Renovacao"),
                      false,
                      {22, 21},
                      QStringLiteral("Ola, falo com o responsavel pela empresa?\n\n"
                                     "Estamos entrando em contato sobre a renovacao do seu plano.\n"
                                     "- Apresente a oferta do mes.\n"
                                     "- Se houver interesse, agende a data de retorno.\n"
                                     "- Registre o resultado no formulario."),
                      true,
                      true,
                      {QStringLiteral("9001")}});
    // No form and an empty script, so this one covers calls where the agent has nothing to fill in
    // or read out.
    campaigns.append({13, QStringLiteral("Pesquisa Satisfacao"), false, {}, QString(), false, true, both});
    // Taken only after the last append, because growing the list can move its elements and leave a
    // reference dangling.
    SimCampaign &renewal = campaigns[1];
    renewal.retries = QStringLiteral("3");
    // Times and dates use the same formats that updateCampaign accepts, so these values can be
    // sent back unchanged. The other two campaigns leave them unset.
    renewal.daytimeInit = QStringLiteral("08:00:00");
    renewal.daytimeEnd = QStringLiteral("18:00:00");
    renewal.datetimeInit = QStringLiteral("2026-01-01 00:00:00");
    renewal.datetimeEnd = QStringLiteral("2026-12-31 23:59:59");
    // The survey starts inactive; the others keep the default status of SimCampaign.
    campaigns[2].estatus = QStringLiteral("I");
    return campaigns;
}

// Under isBlocked's rules, four of the five numbers are blocked: those ending in 1, 3, 4 and 5.
// Only the one ending in 2 is free, its status being "I". The last entry has no id, so
// unblockNumber can't remove it.
QList<Json> demoDnc()
{
    // Every shape a real list holds: active, inactive, lower-case, without status, without id.
    return {
        Json::parse(R"({"id":1,"caller_id":"00988880001","date_income":"2026-01-05 10:12:00","status":"A"})"),
        Json::parse(R"({"id":2,"caller_id":"00988880002","date_income":"2026-01-06 15:40:00","status":"I"})"),
        Json::parse(
            R"({"id":"3","caller_id":"00988880003","date_income":"2026-02-01 09:00:00","status":"a"})"),
        Json::parse(R"({"id":4,"caller_id":"00988880004","date_income":"2026-02-11 17:25:00"})"),
        Json::parse(R"({"caller_id":"00988880005","status":"A"})")};
}

// Only extension 2002 starts with a DID; the other known extensions read as a blank setting. The
// inbound object has the same shape that setExtensionDid writes.
QMap<QString, SimExtensionDid> demoExtensionDids()
{
    SimExtensionDid second;
    second.outboundCid = QStringLiteral("0033000002");
    second.did = QStringLiteral("0033000002");
    second.inbound = Json::parse(R"({"destination":"2002"})");
    return {{QStringLiteral("2002"), second}};
}

// Appends the two check digits of a CNPJ. The input must be exactly twelve digits, and the second
// digit is computed over the first thirteen, so the order is fixed. For "900111220001" the sums
// are 92 and 115, the remainders 4 and 5, and the digits 7 and 6, giving "90011122000176".
QString cnpjWithCheckDigits(const QString &twelveDigits)
{
    const auto checkDigit = [](const QString &text) {
        int sum = 0;
        // Starts at 5 for twelve digits and 6 for thirteen. Counting down to 2 and restarting at 9
        // then puts weight 2 on the last digit in both cases.
        int weight = int(text.size()) - 7;
        for (const QChar c : text) {
            sum += (c.unicode() - u'0') * weight;
            weight = weight == 2 ? 9 : weight - 1;
        }
        const int rest = sum % 11;
        // Remainders 0 and 1 would give 11 and 10, which don't fit in one digit, so both become 0.
        return rest < 2 ? 0 : 11 - rest;
    };
    const QString first = twelveDigits + QChar(u'0' + checkDigit(twelveDigits));
    return first + QChar(u'0' + checkDigit(first));
}

// Each base is twelve digits, an eight-digit root and a four-digit branch, and the helper
// completes it to a valid CNPJ. The third company lacks a trade name, an e-mail and a district;
// the fourth is closed ("BAIXADA") and lacks a phone, a street number and a postal code. The last
// is a branch, 0002, rather than a first establishment.
QList<SimCompany> demoCompanies()
{
    const auto company = [](const char *base, const char *razao, const char *fantasia, const char *situacao,
                            const char *email, const char *phone, const char *city, const char *street,
                            const char *number, const char *district, const char *cep) {
        return SimCompany{cnpjWithCheckDigits(QString::fromLatin1(base)),
                          QString::fromUtf8(razao),
                          QString::fromUtf8(fantasia),
                          QString::fromUtf8(situacao),
                          QString::fromUtf8(email),
                          QString::fromUtf8(phone),
                          QString::fromUtf8(city),
                          QStringLiteral("ZZ"),
                          QString::fromUtf8(street),
                          QString::fromUtf8(number),
                          QString::fromUtf8(district),
                          QString::fromUtf8(cep)};
    };
    return {company("900111220001", "Aurora Sistemas Ltda", "Aurora TI", "ATIVA",
                    "contato@aurora.exemplo.test", "0033001001", "Vila Aurora", "Rua das Palmeiras", "120",
                    "Centro", "00100-001"),
            company("900222330001", "Campo Sereno Alimentos S.A.", "Sereno", "ATIVA",
                    "financeiro@sereno.exemplo.test", "0033002002", "Campo Sereno", "Avenida Central", "45",
                    "Jardim", "00200-002"),
            company("900333440001", "Porto Claro Transportes Ltda", "", "ATIVA", "", "0033003003",
                    "Porto Claro", "Rodovia do Porto", "km 7", "", "00300-003"),
            company("900444550001", "Serra Alta Comercio de Pecas Ltda", "Pecas Serra", "BAIXADA",
                    "pecas@serraalta.exemplo.test", "", "Serra Alta", "Rua Nova", "", "Vila Alta", ""),
            company("900555660002", "Lagoa Funda Servicos Ltda", "Lagoa Servicos", "ATIVA",
                    "adm@lagoafunda.exemplo.test", "0033005005", "Lagoa Funda", "Travessa da Lagoa", "9",
                    "Beira", "00500-005")};
}

// Form 21 serves campaigns 11 and 12, while form 22 serves only 12.
QList<SimForm> demoForms()
{
    QList<SimForm> forms;
    forms.append({21, QStringLiteral("Atendimento SAC"),
                  Json::array({
                      {{"id", 210}, {"label", "Dados do atendimento"}, {"type", "LABEL"}},
                      {{"id", 211},
                       {"label", "Motivo"},
                       {"type", "LIST"},
                       {"value", Json::array({"Duvida", "Reclamacao", "Cancelamento", "Elogio"})}},
                      {{"id", 212}, {"label", "Resumo"}, {"type", "TEXTAREA"}},
                      {{"id", 213}, {"label", "Protocolo"}, {"type", "TEXT"}},
                  })});
    // Its fields vary in shape: an id as text, "etiqueta" in place of "label", lower-case types,
    // list entries under "options" instead of "value", and a last field with no type. Making them
    // uniform would lose those cases.
    forms.append({22, QStringLiteral("Renovacao"),
                  Json::array({
                      {{"id", "220"}, {"etiqueta", "Oferta apresentada ao cliente"}, {"type", "label"}},
                      {{"id", 221},
                       {"label", "Resultado"},
                       {"type", "list"},
                       {"options", Json::array({"Renovou", "Vai pensar", "Recusou", "Numero errado"})}},
                      {{"id", 222}, {"label", "Data de retorno"}, {"type", "DATE"}},
                      {{"id", 223}, {"etiqueta", "Valor proposto"}, {"type", "NUMBER"}},
                      {{"id", 224}, {"label", "Observacoes"}},
                  })});
    return forms;
}

// The second break has an empty last text, which covers a break without a description.
QList<SimBreak> demoBreaks()
{
    return {{1, QStringLiteral("Almoco"), QStringLiteral("Intervalo de refeicao")},
            {2, QStringLiteral("Banheiro"), QString()},
            {3, QStringLiteral("Cafe"), QStringLiteral("Pausa curta")},
            {4, QStringLiteral("Treinamento"), QStringLiteral("Capacitacao com a supervisao")},
            {5, QStringLiteral("Feedback"), QStringLiteral("Conversa com o coordenador")}};
}

// Joins random consonant and vowel pairs, then capitalises the first letter: "m", "ei", "t", "a"
// gives "Meita". The count must be at least 1, because the first character is changed without a
// check for an empty name.
QString CustomerGenerator::syllableName(int syllables)
{
    static const char *const starts[] = {"b", "c", "d", "f", "g", "l", "m",
                                         "n", "p", "r", "s", "t", "v", "z"};
    static const char *const vowels[] = {"a", "e", "i", "o", "u", "ai", "ei", "ou"};
    QString name;
    for (int i = 0; i < syllables; ++i) {
        // bounded(n) returns 0 to n - 1, so the array size can be passed directly and the index
        // stays in range.
        name += QLatin1String(starts[m_random.bounded(int(std::size(starts)))]);
        name += QLatin1String(vowels[m_random.bounded(int(std::size(vowels)))]);
    }
    name[0] = name[0].toUpper();
    return name;
}

// Returns text, not a number, so leading zeros survive and the length is always the one asked for.
QString CustomerGenerator::digits(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + m_random.bounded(10));
    return text;
}

// A CNPJ-shaped number whose first check digit is off by one, so it is never a registered one.
QString CustomerGenerator::invalidCnpj()
{
    const QString body = digits(8) + QStringLiteral("0001");
    auto checkDigit = [](const QString &text) {
        int sum = 0;
        int weight = text.size() - 7; // 5..2 then 9..2, as the registry computes it
        for (const QChar c : text) {
            sum += (c.unicode() - u'0') * weight;
            weight = weight == 2 ? 9 : weight - 1;
        }
        const int rest = sum % 11;
        return rest < 2 ? 0 : 11 - rest;
    };
    const int first = checkDigit(body);
    // Computed from the correct first digit, not from the altered one that is written out below.
    const int second = checkDigit(body + QChar(u'0' + first));
    // The modulo keeps the altered digit to one character, turning 9 into 0. With the body
    // "900111220001" the correct digits are 7 and 6, so 8 and 6 are written and the result is
    // "90.011.122/0001-86".
    const QString all = body + QChar(u'0' + (first + 1) % 10) + QChar(u'0' + second);
    return all.left(2) + u'.' + all.mid(2, 3) + u'.' + all.mid(5, 3) + u'/' + all.mid(8, 4) + u'-' +
           all.mid(12);
}

// Each value uses up draws from m_random, so adding, removing or moving one changes what follows
// for the same seed. Asking for company data takes extra draws and so alters the later customers
// too.
SimCustomer CustomerGenerator::next(bool withCompanyData)
{
    static const char *const cities[] = {"Vila Aurora", "Campo Sereno", "Porto Claro", "Serra Alta",
                                         "Lagoa Funda"};
    static const char *const plans[] = {"Basico", "Essencial", "Empresarial", "Premium"};
    SimCustomer customer;
    // The first name has two or three syllables, the second always three.
    customer.name = syllableName(2 + m_random.bounded(2)) + u' ' + syllableName(3);
    // Eleven digits in all, the fixed "009" and eight random ones.
    customer.phone = QStringLiteral("009") + digits(8);
    // A reference into the customer being returned, so the assignments below fill it directly.
    Json &f = customer.fields;
    f["Nome"] = customer.name.toStdString();
    f["Cidade"] = cities[m_random.bounded(int(std::size(cities)))];
    f["Plano"] = plans[m_random.bounded(int(std::size(plans)))];
    // Gives a year from 2015 to 2025, stored as a number where the other fields are text.
    f["Cliente desde"] = 2015 + m_random.bounded(11);
    if (withCompanyData) {
        f["Empresa"] = (syllableName(3) + QStringLiteral(" Comercio Ltda")).toStdString();
        f["CNPJ"] = invalidCnpj().toStdString();
        // The month is padded to two digits: a draw of 2 gives month 3 and "2027-03-10".
        f["Vencimento"] =
            QStringLiteral("2027-%1-10").arg(1 + m_random.bounded(12), 2, 10, QChar(u'0')).toStdString();
    }
    // The field is always present, but its text is empty in about half the customers.
    f["Observacao"] = m_random.bounded(2) ? "Prefere contato pela manha" : "";
    return customer;
}
