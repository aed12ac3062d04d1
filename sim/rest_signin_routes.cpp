// Health, key check, sign-in, queue login and the PBX channels.
#include "rest_routes.h"
#include "sim_json.h"

// An absent member reads as an empty string and surrounding spaces are cut, so callers can treat
// missing and blank alike with one isEmpty() test: "  " becomes "".
QString memberText(const Json &object, const char *key)
{
    return jsonOptionalText(object, key).value_or(QString()).trimmed();
}

namespace {

Json authJson(const SimUser &u)
{
    Json groups = Json::array();
    for (const QString &g : u.groups)
        groups.push_back(text(g));
    // An unset value becomes JSON null, so its key stays in the answer; a value that is set but
    // empty stays an empty text.
    const auto opt = [](const std::optional<QString> &v) { return v ? Json(text(*v)) : Json(nullptr); };
    return {{"username", text(u.username)},
            {"description", text(u.description)},
            {"ramal", opt(u.ramal)},
            {"groups", groups},
            {"agent_number", opt(u.agentNumber)},
            {"agent_exists", u.agentExists},
            {"agent_active", u.agentActive},
            {"agent_name", opt(u.agentName)},
            {"reason", opt(u.reason)}};
}

Json channelJson(const SimChannel &c)
{
    // The duration is worked out afresh for each request, in whole seconds: a channel up since
    // 10:00:00 and asked for at 10:01:30 gives 90.
    return {{"channel", text(c.channel)}, {"uniqueid", text(c.uniqueId)},
            {"exten", text(c.exten)},     {"callerid", text(c.callerId)},
            {"state", text(c.state)},     {"duration", c.since.secsTo(QDateTime::currentDateTime())}};
}

} // namespace

void addSignInRoutes(RestRouter &router, CallCenter &center)
{
    router.add("GET", "/health", [](const RestRequest &) {
        RestAnswer answer;
        // Built by hand because "status" and "service" stand beside "ok" at the top level;
        // RestAnswer::data would nest them under "data".
        answer.body = {{"ok", true}, {"status", "up"}, {"service", "norvi-sim"}};
        return answer;
    });

    router.add("GET", "/extensions", [&center](const RestRequest &) {
        Json list = Json::array();
        // Users without a ramal are left out, which is also what permits the dereference below.
        // The description stands in as the name only when agentName is unset.
        for (const SimUser &u : center.users())
            if (u.ramal)
                list.push_back({{"extension", text(*u.ramal)},
                                {"name", text(u.agentName.value_or(u.description))},
                                {"tech", "SIP"}});
        return RestAnswer::data(list);
    });

    router.add("POST", "/auth/login", [&center](const RestRequest &r) {
        const Json body = r.jsonBody();
        // The user name is trimmed but the password is passed on as sent, so spaces around a
        // password count.
        const SimUser *user = center.authenticate(memberText(body, "username"),
                                                  jsonOptionalText(body, "password").value_or(QString()));
        if (!user) return RestAnswer::error(401, QStringLiteral("Usuario ou senha invalidos."));
        return RestAnswer::data(authJson(*user));
    });

    router.add("POST", "/agentlogin", [&center](const RestRequest &r) {
        const Json body = r.jsonBody();
        // The external number takes precedence: when a body carries both "external" and "ramal",
        // the ramal is not read.
        if (jsonPresent(body, "external")) {
            center.loginExternal(memberText(body, "agent"), memberText(body, "external"));
            return RestAnswer::data({{"agent", text(memberText(body, "agent"))}, {"ringing", "external"}});
        }
        const QString ramal = memberText(body, "ramal");
        if (ramal.isEmpty())
            return RestAnswer::error(400, QStringLiteral("Informe o ramal ou o numero externo."));
        center.loginOnExtension(ramal);
        return RestAnswer::data({{"ramal", text(ramal)}, {"ringing", "extension"}});
    });

    router.add("DELETE", "/agentlogin/{}", [&center](const RestRequest &r) {
        // A logout that finds nothing to do is no error here: the answer is still ok, with
        // "logged_out" false.
        const bool done = center.logoutByExtension(r.arg(0));
        return RestAnswer::data({{"ramal", text(r.arg(0))}, {"logged_out", done}});
    });

    router.add("GET", "/cclive/{}", [&center](const RestRequest &r) {
        const SimAgent *agent = center.agent(r.arg(0));
        if (!agent) return RestAnswer::error(404, QStringLiteral("Agente %1 nao encontrado.").arg(r.arg(0)));
        // "status" is the whole state object here, with its own "status" text inside, while the
        // POST on the same path answers with the text alone.
        return RestAnswer::data({{"agent", text(agent->number)}, {"status", agentStateJson(center, *agent)}});
    });

    router.add("GET", "/channels", [&center](const RestRequest &) {
        Json list = Json::array();
        for (const SimChannel &c : center.channels())
            list.push_back(channelJson(c));
        return RestAnswer::data(list);
    });

    router.add("DELETE", "/channels/{}", [&center](const RestRequest &r) {
        // The channel is one captured segment, so a name that contains a slash must arrive with it
        // encoded as %2F; unencoded, the path has one segment too many and matches no route.
        center.hangupChannel(r.arg(0));
        return RestAnswer::data({{"hungup", text(r.arg(0))}});
    });
}
