// Backend operations of the customer registration: every one is an action of the single /crm
// endpoint, which reaches the CRM and the company registry on the console's behalf.
#include "norvi_api.h"

#include "crm_answers.h"

namespace {

// As a URI component: only letters, digits and - _ . ! ~ * ' ( ) stay as they are.
QString queryComponent(const QString &text)
{
    // Qt leaves letters, digits and - . _ ~ alone by default. The second argument adds the
    // remaining marks to that set, so "a&b (c)" becomes "a%26b%20(c)".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

QString crmQuery(const Json &request)
{
    QStringList pairs;
    // Each member becomes one key=value pair. Only values are encoded, so keys must already be
    // plain names, as the ones used here are. An object with "action" set to "templates"
    // contributes "action=templates".
    for (const auto &[key, value] : request.items())
        pairs.append(QString::fromStdString(key) + QLatin1Char('=') + queryComponent(jsonText(value)));
    return pairs.join(QLatin1Char('&'));
}

} // namespace

// The shared path of the crm operations below. It merges the fixed members with the caller's
// params, then sends them as a query string or, when post is true, as a JSON body. Either way the
// answer is unwrapped by objectPayload.
QCoro::Task<Json> NorviApi::crm(QString action, QString agent, std::optional<qint64> campaign, Json params,
                                bool post)
{
    Json request = Json::object();
    request["action"] = action.toStdString();
    request["agent"] = agent.toStdString();
    if (campaign) request["campaign"] = *campaign;
    // Params are copied last, so a param named "action", "agent" or "campaign" would replace the
    // value set above.
    for (const auto &[key, value] : params.items())
        request[key] = value;
    const Timeout timeout = m_crmTimeout;
    if (post) {
        const QString path = QStringLiteral("/crm");
        // The bool parameter hides the method of the same name, so this-> is needed to reach it.
        const Json answer = co_await this->post(path, std::move(request), timeout);
        co_return objectPayload(answer);
    }
    const QString path = QStringLiteral("/crm?") + crmQuery(request);
    const Json answer = co_await get(path, timeout);
    co_return objectPayload(answer);
}

QCoro::Task<QList<Json>> NorviApi::crmConsulta(QString agent, QString tipo, QString q,
                                               std::optional<qint64> callId, std::optional<qint64> campaign)
{
    Json params = Json::object();
    params["tipo"] = tipo.toStdString();
    params["q"] = q.toStdString();
    // The key is "callid" on this endpoint, without the underscore that "call_id" has on other
    // routes. The two spellings are not interchangeable.
    if (callId) params["callid"] = *callId;
    const QString action = QStringLiteral("cnpj_consulta");
    const Json result = co_await crm(action, agent, campaign, std::move(params));
    co_return crmMatches(result);
}

// A lookup that leaves post at its default, unlike crmCadastrar and crmSendEmail, which pass true
// explicitly.
QCoro::Task<Json> NorviApi::crmCnpjDetalhe(QString agent, QString cnpj, std::optional<qint64> campaign)
{
    Json params = Json::object();
    params["cnpj"] = cnpj.toStdString();
    const QString action = QStringLiteral("cnpj_detalhe");
    co_return co_await crm(action, agent, campaign, std::move(params));
}

QCoro::Task<Json> NorviApi::crmEmailCheck(QString agent, QString email, std::optional<qint64> campaign)
{
    Json params = Json::object();
    params["email"] = email.toStdString();
    const QString action = QStringLiteral("cnpj_email_check");
    co_return co_await crm(action, agent, campaign, std::move(params));
}

QCoro::Task<Json> NorviApi::crmCadastrar(QString agent, QString cnpj, std::optional<qint64> callId,
                                         std::optional<qint64> campaign, std::optional<QString> email,
                                         std::optional<QString> phone)
{
    Json params = Json::object();
    params["cnpj"] = cnpj.toStdString();
    if (callId) params["callid"] = *callId;
    // Email and phone are optional extras: an absent or empty value is not sent, so the backend
    // never receives a blank string for them from here.
    if (email && !email->isEmpty()) params["email"] = email->toStdString();
    if (phone && !phone->isEmpty()) params["phonenumber"] = phone->toStdString();
    const QString action = QStringLiteral("cnpj_cadastrar");
    co_return co_await crm(action, agent, campaign, std::move(params), true);
}

QCoro::Task<QStringList> NorviApi::crmTemplates(QString agent, std::optional<qint64> campaign)
{
    const QString action = QStringLiteral("templates");
    const Json result = co_await crm(action, agent, campaign, Json::object());
    // The names are extracted by crmTemplateNames, so callers do not depend on the shape of the
    // answer.
    co_return crmTemplateNames(result);
}

QCoro::Task<Json> NorviApi::crmSendEmail(QString agent, qint64 clientId, QString templateName,
                                         std::optional<qint64> campaign)
{
    Json params = Json::object();
    // The client id stays a JSON number, since this request goes out as a body and not through
    // crmQuery.
    params["clientid"] = clientId;
    params["template"] = templateName.toStdString();
    const QString action = QStringLiteral("send_email");
    co_return co_await crm(action, agent, campaign, std::move(params), true);
}
