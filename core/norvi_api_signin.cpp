/*
 * Checks the backend and the key, signs agents and extensions in and out, and finds and hangs up
 * an extension's channel. The two checks use `send` and judge the status themselves; the other
 * requests go through the frame, where a refused answer becomes an exception. Hanging up an
 * agent's call chains three steps: list the channels, match one to the extension, delete it by its
 * id. No state is kept between calls, so each answer reflects the backend at that moment.
 */
#include "norvi_api.h"

namespace {

// A value placed in a path as one component: a slash or query mark in it cannot change the route.
QString pathComponent(const QString &value)
{
    // A channel name such as "SIP/200-1" becomes "SIP%2F200-1" and stays one component.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Turns a missing text into an empty one, so that callers can compare and search without testing
// for absence.
QString textOrEmpty(const Json &object, const char *key)
{
    return jsonOptionalText(object, key).value_or(QString());
}

} // namespace

QCoro::Task<bool> NorviApi::ping()
{
    // Uses `send`, not `get`, so that an error status such as 503 gives false instead of an
    // exception. A network failure or time-out still throws, so callers must handle both outcomes.
    const HttpAnswer answer = co_await send("GET", QStringLiteral("/health"), std::nullopt, false);
    co_return answer.status == 200;
}

QCoro::Task<bool> NorviApi::validateApiKey()
{
    const HttpAnswer answer = co_await send("GET", QStringLiteral("/extensions"));
    // Other errors say nothing against the key: a 403 or a 500 gives true.
    co_return answer.status != 401;
}

QCoro::Task<AuthResult> NorviApi::authLogin(QString username, QString password)
{
    Json body = Json::object();
    body["username"] = jsonString(username);
    body["password"] = jsonString(password);
    const Json answer = co_await post(QStringLiteral("/auth/login"), std::move(body));
    const Json *data = jsonPresent(answer, "data");
    // A successful answer without a profile still counts as a login and yields the result decoded
    // from an empty object; a profile of another type is an error.
    if (!data) co_return AuthResult::fromJson(Json::object());
    if (!data->is_object()) throw DecodeError("perfil do agente em formato inesperado");
    co_return AuthResult::fromJson(*data);
}

QCoro::Task<> NorviApi::agentLogin(QString ramal)
{
    Json body = Json::object();
    body["ramal"] = jsonString(ramal);
    co_await post(QStringLiteral("/agentlogin"), std::move(body));
}

QCoro::Task<> NorviApi::agentLoginExternal(QString agentNumber, QString external)
{
    // Same route as agentLogin; the members "agent" and "external" in place of "ramal" tell the
    // two sign-ins apart.
    Json body = Json::object();
    body["agent"] = jsonString(agentNumber);
    body["external"] = jsonString(external);
    co_await post(QStringLiteral("/agentlogin"), std::move(body));
}

QCoro::Task<> NorviApi::agentLogout(QString ramal)
{
    co_await del(QStringLiteral("/agentlogin/") + pathComponent(ramal));
}

QCoro::Task<QString> NorviApi::getAgentLiveStatus(QString agentNumber, Timeout timeout)
{
    const QString path = QStringLiteral("/cclive/") + pathComponent(agentNumber);
    const Json answer = co_await get(path, timeout);
    const QString offline = QStringLiteral("offline");
    const Json *data = jsonMember(answer, "data");
    if (!data || !data->is_object()) co_return offline;
    const Json *status = jsonMember(*data, "status");
    // The status comes in two shapes: an object holding its own "status" text, or the text itself.
    // {"data": {"status": {"status": "paused"}}} and {"data": {"status": "paused"}} both give
    // "paused"; any other shape falls to "offline".
    if (status && status->is_object()) co_return jsonOptionalText(*status, "status").value_or(offline);
    if (status && status->is_string()) co_return jsonText(*status);
    co_return offline;
}

bool NorviApi::isLoggedInStatus(const QString &status)
{
    // Compared in lower case, so "Offline" counts as signed out. A status outside the listed ones,
    // such as "paused", counts as signed in.
    const QString lower = status.toLower();
    return !lower.isEmpty() && lower != QStringLiteral("offline") && lower != QStringLiteral("logged-out") &&
           lower != QStringLiteral("unknown");
}

QCoro::Task<Json> NorviApi::getChannels()
{
    co_return listPayload(co_await get(QStringLiteral("/channels")));
}

QCoro::Task<> NorviApi::hangupChannel(QString channelId)
{
    co_await del(QStringLiteral("/channels/") + pathComponent(channelId));
}

QCoro::Task<bool> NorviApi::hangupAgentCall(QString ramal)
{
    // Without an extension every channel lacking "exten" would match: hang up nothing.
    if (ramal.isEmpty()) co_return false;
    const Json channels = co_await getChannels();
    // The slash and hyphen pin the whole extension: for "200" the marker "/200-" is found in
    // "SIP/200-01" but not in "SIP/2001-01" or "SIP/1200-01".
    const QString marker = QLatin1Char('/') + ramal + QLatin1Char('-');
    for (const Json &channel : channels) {
        const QString name = textOrEmpty(channel, "channel");
        // Either the channel's name or its "exten" is enough for a match.
        if (!name.contains(marker) && textOrEmpty(channel, "exten") != ramal) continue;
        // The channel's name stands in when there is no "uniqueid".
        const QString id = jsonOptionalText(channel, "uniqueid").value_or(name);
        // An empty id would address the whole channel collection.
        if (id.isEmpty()) co_return false;
        co_await hangupChannel(id);
        // Stops at the first match, so one call ends at most one channel. True means the DELETE
        // was accepted; a refused one throws from the line above.
        co_return true;
    }
    co_return false;
}
