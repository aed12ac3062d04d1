// The CRM endpoint: one path, an action and its parameters (a GET query or a POST body). Companies
// come from a made-up registry; clients and sent e-mails are kept in the "crm_clients" and
// "crm_emails" collections, which the control endpoint lists. The admin page the console opens
// is served here too, under /whmcs/admin.
#include "demo_data.h"
#include "rest_routes.h"
#include "sim_json.h"

#include <memory>

namespace {

const QString kClients = QStringLiteral("crm_clients");
const QString kEmails = QStringLiteral("crm_emails");

// Lets a number typed with dots, slashes or brackets be compared with one stored as bare digits.
// The result stays text, so leading zeros survive.
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit()) digits.append(c);
    return digits;
}

// Expects 14 bare digits, cut as 2, 3, 3, 4 and 2: 12345678000195 becomes 12.345.678/0001-95.
QString formatted(const QString &cnpj)
{
    return cnpj.left(2) + u'.' + cnpj.mid(2, 3) + u'.' + cnpj.mid(5, 3) + u'/' + cnpj.mid(8, 4) + u'-' +
           cnpj.mid(12);
}

// The request's parameters, whichever way they came.
struct CrmParams
{
    QMap<QString, QString> query;
    Json body;
    // Decides which of the two sources value() reads. For a GET the body is an empty object and
    // the query is used; for a POST the query is ignored.
    bool post = false;

    QString value(const char *key) const
    {
        return post ? memberText(body, key) : query.value(QString::fromLatin1(key)).trimmed();
    }
};

Json companyJson(const SimCompany &c)
{
    // Used where a missing value should show as null. The other members are sent as text even when
    // empty.
    const auto optional = [](const QString &value) {
        return value.isEmpty() ? Json(nullptr) : Json(text(value));
    };
    return {{"cnpj", text(c.cnpj)},
            {"razao_social", text(c.razaoSocial)},
            {"nome_fantasia", optional(c.nomeFantasia)},
            {"situacao", text(c.situacao)},
            {"email", text(c.email)},
            {"telefone", text(c.telefone)},
            {"cidade", text(c.cidade)},
            {"uf", text(c.uf)},
            {"logradouro", text(c.logradouro)},
            {"numero", text(c.numero)},
            {"bairro", text(c.bairro)},
            {"cep", text(c.cep)}};
}

// One instance serves the CRM actions and the admin page. It keeps the list of companies itself,
// unchanged after construction, but holds just a reference to the call center, where clients and
// e-mails are stored, so the center must outlive it.
class Crm
{
public:
    // Needs at least one demo company, as first() on an empty list is invalid. The client is
    // created here, so building a second Crm on the same center would add it again.
    explicit Crm(CallCenter &center) : m_center(center), m_companies(demoCompanies())
    {
        // The first company is a client already, so the lookup shows an existing client.
        const SimCompany &known = m_companies.first();
        clients().create({{"email", text(known.email)},
                          {"cnpj", text(known.cnpj)},
                          {"companyname", text(known.razaoSocial)},
                          {"phonenumber", text(known.telefone)}});
    }

    // The checks run in a fixed order: agent (400), then campaign (404 if unknown, 403 if its CRM
    // is off), then the action. The campaign is optional, and leaving it out skips the CRM check.
    // A campaign that is not a number gets the same 404 as an unknown one.
    RestAnswer handle(const RestRequest &r, bool post)
    {
        CrmParams p{r.query, post ? r.jsonBody() : Json::object(), post};
        if (p.value("agent").isEmpty()) return RestAnswer::error(400, QStringLiteral("Informe o agente."));
        const QString campaign = p.value("campaign");
        if (!campaign.isEmpty()) {
            const auto id = parseInteger(campaign);
            const SimCampaign *found = id ? m_center.campaign(*id) : nullptr;
            if (!found) return RestAnswer::error(404, QStringLiteral("Campanha nao encontrada."));
            if (!found->crmEnabled)
                return RestAnswer::error(403, QStringLiteral("CRM desativado nesta campanha."));
        }
        const QString action = p.value("action");
        // Built from the host named in the request, so the link leads back to the address the
        // console already uses.
        const QString admin = QStringLiteral("http://") + r.host + QStringLiteral("/whmcs/admin");
        // The verb is part of the match: a GET with send_email fits none of these lines and ends
        // as an unknown action.
        if (!post && action == QLatin1String("cnpj_consulta")) return consulta(p);
        if (!post && action == QLatin1String("cnpj_detalhe")) return detalhe(p);
        if (!post && action == QLatin1String("cnpj_email_check")) return emailCheck(p, admin);
        if (post && action == QLatin1String("cnpj_cadastrar")) return cadastrar(p, admin);
        if (!post && action == QLatin1String("templates"))
            return RestAnswer::data(
                {{"templates", {"Boas-vindas", "Segunda via de boleto", "Dados de acesso"}}});
        if (post && action == QLatin1String("send_email")) return sendEmail(p);
        return RestAnswer::error(400, QStringLiteral("Acao desconhecida: ") + action);
    }

    // Fills `html` where the other handlers return JSON data. A missing userid, one that is not a
    // number and one without a client all lead to the same 404 page.
    RestAnswer adminPage(const RestRequest &r)
    {
        const auto id = parseInteger(r.query.value(QStringLiteral("userid")));
        const Json *client = id ? clients().find(*id) : nullptr;
        RestAnswer answer;
        if (!client) {
            answer.status = 404;
            answer.html = "<!doctype html><title>WHMCS</title><p>Cliente nao encontrado.</p>";
            return answer;
        }
        // Names are stored as plain text, so they are escaped before they go into the page;
        // otherwise an ampersand or angle bracket would be read as HTML.
        const QString name = jsonOptionalText(*client, "companyname").value_or(QString()).toHtmlEscaped();
        // The first arg() fills both places marked %1. The name goes in last, so a "%1" inside it
        // is not replaced by the id.
        answer.html = QStringLiteral("<!doctype html><title>Cliente #%1</title><h1>Cliente #%1</h1><p>%2</p>")
                          .arg(*id)
                          .arg(name)
                          .toUtf8();
        return answer;
    }

private:
    CollectionStore &clients() { return m_center.collections()[kClients]; }

    // Returns the first client whose e-mail matches, in whatever letter case, or null. An empty
    // e-mail matches nobody, so clients stored without one are not found by it.
    const Json *clientByEmail(const QString &email)
    {
        if (email.isEmpty()) return nullptr;
        const Json list = clients().list();
        for (const Json &client : list)
            if (memberText(client, "email").compare(email, Qt::CaseInsensitive) == 0)
                return clients().find(jsonOptionalInteger(client, "id").value_or(0));
        return nullptr;
    }

    // Compares the whole number as bare digits, so callers pass their input through digitsOf()
    // first. The pointer refers to m_companies, which is not changed after construction.
    const SimCompany *company(const QString &digits) const
    {
        for (const SimCompany &c : m_companies)
            if (c.cnpj == digits) return &c;
        return nullptr;
    }

    // Matches on a part of the value: the digits 5678 find each company whose number contains
    // them. Punctuation in the search text is dropped for cnpj and telefone but kept for email.
    RestAnswer consulta(const CrmParams &p)
    {
        const QString tipo = p.value("tipo");
        const QString q = p.value("q");
        const QString qDigits = digitsOf(q);
        Json matches = Json::array();
        for (const SimCompany &c : m_companies) {
            bool hit = false;
            // Every string contains the empty string, so without the isEmpty() tests a blank
            // search would list all companies.
            if (tipo == QLatin1String("cnpj"))
                hit = !qDigits.isEmpty() && c.cnpj.contains(qDigits);
            else if (tipo == QLatin1String("email"))
                hit = !q.isEmpty() && c.email.contains(q, Qt::CaseInsensitive);
            else if (tipo == QLatin1String("telefone"))
                hit = !qDigits.isEmpty() && digitsOf(c.telefone).contains(qDigits);
            else
                return RestAnswer::error(400, QStringLiteral("Tipo de busca invalido: ") + tipo);
            if (!hit) continue;
            // "onde" depends on the company's registry e-mail: it is "WHMCS" if a client has that
            // e-mail, else "Receita".
            matches.push_back({{"razao_social", text(c.razaoSocial)},
                               {"nome_fantasia", text(c.nomeFantasia)},
                               {"cnpj", text(c.cnpj)},
                               {"cnpj_fmt", text(formatted(c.cnpj))},
                               {"onde", clientByEmail(c.email) ? "WHMCS" : "Receita"}});
        }
        return RestAnswer::data({{"matches", matches}});
    }

    // An unknown CNPJ is a normal answer with a null "detalhe", not an error.
    RestAnswer detalhe(const CrmParams &p)
    {
        const SimCompany *c = company(digitsOf(p.value("cnpj")));
        return RestAnswer::data({{"detalhe", c ? companyJson(*c) : Json(nullptr)}});
    }

    RestAnswer emailCheck(const CrmParams &p, const QString &admin)
    {
        const Json *client = clientByEmail(p.value("email"));
        if (!client) return RestAnswer::data({{"exists", false}});
        return RestAnswer::data({{"exists", true},
                                 {"clientid", jsonOptionalInteger(*client, "id").value_or(0)},
                                 {"nome", text(memberText(*client, "companyname"))},
                                 {"admin", text(admin)}});
    }

    // Refusals go out as data with "ok" false, not through RestAnswer::error(), so a caller has to
    // look at "ok". The company name is taken from the registry, while e-mail and phone come from
    // the request.
    RestAnswer cadastrar(const CrmParams &p, const QString &admin)
    {
        const SimCompany *c = company(digitsOf(p.value("cnpj")));
        if (!c) return RestAnswer::data({{"ok", false}, {"error", "CNPJ nao encontrado na Receita."}});
        const QString email = p.value("email");
        // Has to come before create(), so that an e-mail already in use returns the existing
        // client's id and adds no second record.
        if (const Json *client = clientByEmail(email))
            return RestAnswer::data({{"ok", false},
                                     {"exists", true},
                                     {"clientid", jsonOptionalInteger(*client, "id").value_or(0)},
                                     {"admin", text(admin)}});
        Json record = {{"email", text(email)},
                       {"cnpj", text(c->cnpj)},
                       {"companyname", text(c->razaoSocial)},
                       {"phonenumber", text(p.value("phonenumber"))},
                       {"agent", text(p.value("agent"))}};
        // Both are copied with the JSON type they were sent in, and left out of the record when
        // missing.
        if (const Json *call = jsonPresent(p.body, "callid")) record["callid"] = *call;
        if (const Json *campaign = jsonPresent(p.body, "campaign")) record["campaign"] = *campaign;
        // The id is taken from what create() returns, as `record` has none.
        const Json stored = clients().create(record);
        return RestAnswer::data({{"ok", true},
                                 {"clientid", stored["id"]},
                                 {"nome", text(c->razaoSocial)},
                                 {"empresa", text(c->razaoSocial)},
                                 {"admin", text(admin)}});
    }

    // A clientid that is not a JSON integer is a 400, so "5" in quotes fails. An unknown client or
    // an empty template is reported as "ok" false instead.
    RestAnswer sendEmail(const CrmParams &p)
    {
        const Json *id = jsonPresent(p.body, "clientid");
        if (!id || !id->is_number_integer())
            return RestAnswer::error(400, QStringLiteral("clientid invalido."));
        if (!clients().find(id->get<qint64>()))
            return RestAnswer::data({{"ok", false}, {"error", "Cliente nao encontrado."}});
        const QString name = p.value("template");
        if (name.isEmpty()) return RestAnswer::data({{"ok", false}, {"error", "Informe o template."}});
        // No mail leaves the simulator: the e-mail exists just as this record.
        m_center.collections()[kEmails].create(
            {{"clientid", *id}, {"template", text(name)}, {"agent", text(p.value("agent"))}});
        return RestAnswer::data({{"ok", true}});
    }

    CallCenter &m_center;
    QList<SimCompany> m_companies;
};

} // namespace

void addCrmRoutes(RestRouter &router, CallCenter &center)
{
    // Each handler holds a share of the pointer, so the Crm lives on after this function returns,
    // for as long as a route needs it.
    auto crm = std::make_shared<Crm>(center);
    router.add("GET", "/crm", [crm](const RestRequest &r) { return crm->handle(r, false); });
    router.add("POST", "/crm", [crm](const RestRequest &r) { return crm->handle(r, true); });
    router.add("GET", "/whmcs/admin/clientssummary.php",
               [crm](const RestRequest &r) { return crm->adminPage(r); });
}
