// The agent's live state: current call, pending disposition, pauses, transfer and logout.
#include "rest_routes.h"
#include "sim_json.h"

// Registers the routes for one agent's live state, plus the list of breaks. Each handler keeps a
// reference to center, so center must outlive the router.
void addLiveRoutes(RestRouter &router, CallCenter &center)
{
    // Throws instead of returning an error answer, because RestRouter::dispatch turns the SimError
    // into the 404. The handlers below capture this lambda by value, since the local one is gone
    // by the time a request arrives.
    auto requireAgent = [&center](const QString &number) -> const SimAgent & {
        const SimAgent *agent = center.agent(number);
        if (!agent) throw SimError(404, QStringLiteral("Agente %1 nao encontrado.").arg(number));
        return *agent;
    };

    router.add("GET", "/cclive/{}/currentcall", [&center, requireAgent](const RestRequest &r) {
        requireAgent(r.arg(0));
        const SimCall *call = center.currentCall(r.arg(0));
        if (!call) return RestAnswer::data({{"active", false}});
        return RestAnswer::data({{"active", true}, {"call", callJson(center, *call)}});
    });

    router.add("GET", "/cclive/{}/pendingtab", [&center, requireAgent](const RestRequest &r) {
        requireAgent(r.arg(0));
        const SimCall *call = center.pendingCall(r.arg(0));
        if (!call) return RestAnswer::data({{"pending", false}});
        Json data = {{"pending", true}};
        // Merges the call's members next to "pending", so here they sit at the top level of the
        // data, while currentcall nests them under "call".
        data.update(callJson(center, *call));
        return RestAnswer::data(data);
    });

    router.add("GET", "/ccbreaks", [&center](const RestRequest &) {
        Json list = Json::array();
        for (const SimBreak &b : center.breaks())
            list.push_back(
                {{"id", b.id},
                 {"name", text(b.name)},
                 {"description", b.description.isEmpty() ? Json(nullptr) : Json(text(b.description))}});
        return RestAnswer::data(list);
    });

    router.add("POST", "/cclive/{}", [&center, requireAgent](const RestRequest &r) {
        const QString agent = r.arg(0);
        requireAgent(agent);
        const Json body = r.jsonBody();
        const QString action = memberText(body, "action");
        if (action == QStringLiteral("pause")) {
            // The test is on the optional and not on its value, so a break id of 0 still counts as
            // given and is passed on.
            const auto breakId = jsonOptionalInteger(body, "pause_type");
            if (!breakId)
                return RestAnswer::error(400, QStringLiteral("Informe o tipo de pausa (pause_type)."));
            center.pause(agent, *breakId);
        } else if (action == QStringLiteral("unpause")) {
            center.unpause(agent);
        } else if (action == QStringLiteral("transfer") || action == QStringLiteral("atxfer")) {
            // Both transfer kinds share this call; the last argument is true only for "atxfer".
            center.transfer(agent, memberText(body, "extension"), action == QStringLiteral("atxfer"));
        } else if (action == QStringLiteral("schedule")) {
            // Returns the callback's own answer, so the common answer at the end is skipped for
            // "schedule".
            return scheduleCallback(center, agent, body);
        } else if (action == QStringLiteral("logout")) {
            center.logoutAgent(agent, QStringLiteral("console"));
        } else {
            return RestAnswer::error(400, QStringLiteral("Acao desconhecida: %1").arg(action));
        }
        // Looks the agent up again after the action, so the status is the one the action left
        // behind. The dereference relies on requireAgent having found this number above.
        return RestAnswer::data({{"agent", text(agent)},
                                 {"action", text(action)},
                                 {"status", text(center.statusText(*center.agent(agent)))}});
    });
}
