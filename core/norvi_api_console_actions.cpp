// Backend operations behind the console's actions: breaks, pause, transfer, sign-out, the day's figures.
#include "norvi_api.h"

namespace {

// The one route shared by pause, unpause, transfer and logout. The agent is encoded as a single
// segment: "1/2" gives "/cclive/1%2F2".
QString livePath(const QString &agent)
{
    return QStringLiteral("/cclive/") + QString::fromLatin1(QUrl::toPercentEncoding(agent));
}

// Since those operations share a route and a method, the "action" member alone tells them apart.
// Callers add their own members to the object returned.
Json actionBody(const char *action)
{
    Json body = Json::object();
    body["action"] = action;
    return body;
}

} // namespace

QCoro::Task<QList<BreakType>> NorviApi::getBreaks()
{
    const Json list = listPayload(co_await get(QStringLiteral("/ccbreaks")));
    QList<BreakType> breaks;
    for (const Json &item : list)
        breaks.append(BreakType::fromJson(item));
    co_return breaks;
}

QCoro::Task<> NorviApi::pause(QString agent, qint64 breakId)
{
    Json body = actionBody("pause");
    // Sent as a JSON number and not checked against the list from getBreaks.
    body["pause_type"] = breakId;
    co_await post(livePath(agent), std::move(body));
}

QCoro::Task<> NorviApi::unpause(QString agent)
{
    co_await post(livePath(agent), actionBody("unpause"));
}

QCoro::Task<> NorviApi::transferCall(QString agent, QString destination, bool attended)
{
    Json body = actionBody(attended ? "atxfer" : "transfer");
    body["extension"] = jsonString(destination);
    co_await post(livePath(agent), std::move(body));
}

QCoro::Task<> NorviApi::logoutAgent(QString agent)
{
    // Signs out through the live route's action, unlike agentLogout, which sends a DELETE to
    // "/agentlogin/" with the extension.
    co_await post(livePath(agent), actionBody("logout"));
}

QCoro::Task<Json> NorviApi::getAgentReport(QString agent, std::optional<QString> from,
                                           std::optional<QString> to)
{
    QString path =
        QStringLiteral("/agentreport?agent=") + QString::fromLatin1(QUrl::toPercentEncoding(agent));
    // The two bounds are independent, so either may be sent alone. A bound that is present but
    // empty is still sent, as a bare "&from=" or "&to=", so a caller wanting the default period
    // must pass nullopt.
    if (from) path += QStringLiteral("&from=") + QString::fromLatin1(QUrl::toPercentEncoding(*from));
    if (to) path += QStringLiteral("&to=") + QString::fromLatin1(QUrl::toPercentEncoding(*to));
    const Json answer = co_await get(path);
    co_return objectPayload(answer);
}
