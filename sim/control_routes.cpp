/*
 * Lets a test drive the simulation over HTTP: each route turns a small JSON body into calls on the
 * call centre, the ECCP engine, the request log or the backend faults, then answers with the
 * resulting state. The handlers hold references to those objects, which must therefore outlive the
 * router. Bodies go through bodyOf and agents through agentOf, so most members can be left out and
 * fall back to a default.
 */
#include "control_routes.h"

#include "rest_routes.h"
#include "sim_json.h"

namespace {

// "campaign" (outbound with forms), "inbound" (with a form), "survey" (outbound, no form) or "queue".
std::optional<qint64> campaignForKind(const QString &kind)
{
    // These ids must match the campaigns built in demoCampaigns: 11 inbound, 12 outbound with
    // forms, 13 the survey. An empty kind means 12.
    if (kind.isEmpty() || kind == QStringLiteral("campaign")) return 12;
    if (kind == QStringLiteral("inbound")) return 11;
    if (kind == QStringLiteral("survey")) return 13;
    if (kind == QStringLiteral("queue")) return std::nullopt;
    throw SimError(400, QStringLiteral("kind desconhecido: %1").arg(kind));
}

QString agentOf(const Json &body)
{
    const QString agent = memberText(body, "agent");
    // 9001 is the first demo agent and belongs to all three demo campaigns, so the fallback fits
    // every kind.
    return agent.isEmpty() ? QStringLiteral("9001") : agent;
}

Json bodyOf(const RestRequest &r)
{
    // A blank body is read as an empty object instead of being parsed, since empty text isn't
    // valid JSON. That lets a POST without a body run on defaults alone.
    return r.body.trimmed().isEmpty() ? Json::object() : r.jsonBody();
}

} // namespace

void addControlRoutes(RestRouter &router, CallCenter &center, EccpEngine &engine, RequestLog &log,
                      BackendFaults &faults)
{
    // The call and disposition counts include seeded records, which GET /calls and GET
    // /dispositions leave out, so they can be higher than the lengths of those lists.
    router.add("GET", "/state", [&center, &engine, &faults](const RestRequest &) {
        Json agents = Json::array();
        for (const SimAgent &a : center.agents())
            agents.push_back(agentStateJson(center, a));
        const auto fault = faults.current();
        return RestAnswer::data({{"agents", agents},
                                 {"calls", center.calls().size()},
                                 {"dispositions", center.dispositions().size()},
                                 {"eccp_clients", engine.clientCount()},
                                 {"eccp_paused", engine.answersPaused()},
                                 {"backend_fault", fault.has_value()}});
    });

    router.add("POST", "/ring", [&center](const RestRequest &r) {
        const Json body = bodyOf(r);
        // Read first even when campaign_id will replace it, so an unknown kind is refused with 400
        // either way.
        std::optional<qint64> campaign = campaignForKind(memberText(body, "kind"));
        // An explicit campaign_id wins over kind, and null selects the plain queue. The id may be
        // a number or its text, such as 12 or "12".
        if (const Json *id = jsonMember(body, "campaign_id"))
            campaign = id->is_null() ? std::nullopt : parseInteger(jsonText(*id));
        const int durationMs = int(jsonOptionalInteger(body, "duration_ms").value_or(0));
        const std::optional<QString> name = jsonOptionalText(body, "contact_name");
        // The contact the dialer would dial next (an outbound campaign skips it when blocked).
        const std::optional<QString> phone = jsonOptionalText(body, "phone");
        return RestAnswer::data(
            callJson(center, center.ring(agentOf(body), campaign, durationMs, name, phone)));
    });

    router.add("POST", "/hangup", [&center](const RestRequest &r) {
        const Json body = bodyOf(r);
        const SimCall *call = center.currentCall(agentOf(body));
        if (!call) return RestAnswer::error(409, QStringLiteral("Agente sem chamada."));
        // The id is copied before the call is ended, so nothing reads through the pointer once
        // endCall has run.
        const qint64 id = call->id;
        center.endCall(id, QStringLiteral("customer"));
        return RestAnswer::data({{"call_id", id}});
    });

    router.add("POST", "/login", [&center](const RestRequest &r) {
        const Json body = bodyOf(r);
        const SimAgent *agent = center.agent(agentOf(body));
        if (!agent) return RestAnswer::error(404, QStringLiteral("Agente desconhecido."));
        // Login goes by extension, not agent number, so the agent is looked up first to get its
        // ramal.
        center.loginOnExtension(agent->ramal);
        return RestAnswer::data(agentStateJson(center, *agent));
    });

    router.add("POST", "/logout", [&center](const RestRequest &r) {
        const Json body = bodyOf(r);
        center.logoutAgent(agentOf(body), QStringLiteral("supervisor"));
        return RestAnswer::data(agentStateJson(center, *center.agent(agentOf(body))));
    });

    router.add("POST", "/eccp", [&engine](const RestRequest &r) {
        const Json body = bodyOf(r);
        // Only JSON true pauses; any other value, including 1 or "true", resumes. Leaving the
        // member out keeps the current state, so a request can disconnect clients without touching
        // the pause.
        if (const Json *paused = jsonMember(body, "paused")) engine.setAnswersPaused(*paused == Json(true));
        if (const Json *drop = jsonMember(body, "disconnect"); drop && *drop == Json(true))
            engine.disconnectAll();
        // Read after both actions, so the answer reports the engine's state as it now stands, not
        // the values requested.
        return RestAnswer::data({{"paused", engine.answersPaused()}, {"clients", engine.clientCount()}});
    });

    router.add("POST", "/backend", [&faults](const RestRequest &r) {
        const Json body = bodyOf(r);
        // Built afresh for each request, so a member left out takes its default and doesn't carry
        // over from an earlier fault.
        BackendFault fault;
        fault.delayMs = int(jsonOptionalInteger(body, "delay_ms").value_or(0));
        fault.errorStatus = int(jsonOptionalInteger(body, "error_status").value_or(0));
        fault.errorMessage = jsonOptionalText(body, "error_message").value_or(QString());
        fault.pathPrefix = jsonOptionalText(body, "path").value_or(QString());
        fault.remaining = int(jsonOptionalInteger(body, "count").value_or(-1));
        // With neither a delay nor an error status there is nothing to simulate, so such a body,
        // even an empty one, clears the fault just as DELETE does. A path or count alone has no
        // effect.
        if (fault.delayMs == 0 && fault.errorStatus == 0)
            faults.clear();
        else
            faults.set(fault);
        return RestAnswer::data({{"delay_ms", fault.delayMs}, {"error_status", fault.errorStatus}});
    });
    router.add("DELETE", "/backend", [&faults](const RestRequest &) {
        faults.clear();
        return RestAnswer::data({{"cleared", true}});
    });

    router.add("GET", "/requests", [&log](const RestRequest &r) {
        // A missing or non-numeric "since" is read as 0.
        return RestAnswer::data(log.since(parseInteger(r.query.value(QStringLiteral("since"))).value_or(0)));
    });
    router.add("DELETE", "/requests", [&log](const RestRequest &) {
        log.clear();
        return RestAnswer::data({{"cleared", true}});
    });

    router.add("GET", "/dispositions", [&center](const RestRequest &) {
        Json list = Json::array();
        for (const SimDisposition &d : center.dispositions())
            if (!d.seeded) list.push_back(dispositionJson(d)); // only what was saved during the run
        return RestAnswer::data(list);
    });

    router.add("GET", "/calls", [&center](const RestRequest &) {
        Json list = Json::array();
        for (const SimCall &c : center.calls())
            if (!c.seeded) list.push_back(callJson(center, c)); // only what rang during the run
        return RestAnswer::data(list);
    });
}
