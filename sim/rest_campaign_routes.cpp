// Campaigns, their scripts and forms, dispositions and the agent's report.
#include "agent_report.h"
#include "rest_routes.h"
#include "sim_json.h"

namespace {

// Malformed text ends here as a 400, before a lookup is tried. A well-formed id that matches
// nothing is left to the route, which answers 404 for forms and campaigns.
qint64 idArg(const QString &text, const QString &what)
{
    const auto id = parseInteger(text);
    if (!id) throw SimError(400, QStringLiteral("%1 invalido: %2").arg(what, text));
    return *id;
}

// Without the key the date is today. A key that is present must hold a real date in this form: an
// empty value or 2023-02-30 gives a 400 instead of falling back to today.
QDate dateArg(const RestRequest &r, const QString &key)
{
    if (!r.query.contains(key)) return QDate::currentDate();
    const QDate date = QDate::fromString(r.query.value(key), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw SimError(400, QStringLiteral("Data invalida em %1: %2").arg(key, r.query.value(key)));
    return date;
}

} // namespace

void addCampaignRoutes(RestRouter &router, CallCenter &center)
{
    router.add("GET", "/ccforms/{}", [&center](const RestRequest &r) {
        const SimForm *form = center.form(idArg(r.arg(0), QStringLiteral("Formulario")));
        if (!form)
            return RestAnswer::error(404, QStringLiteral("Formulario %1 nao encontrado.").arg(r.arg(0)));
        return RestAnswer::data({{"id", form->id}, {"name", text(form->name)}, {"fields", form->fields}});
    });

    router.add("POST", "/campaigns/{}/contacts/{}/disposition", [&center](const RestRequest &r) {
        const Json body = r.jsonBody();
        const Json *form = jsonPresent(body, "form");
        const Json *endCall = jsonPresent(body, "end_call");
        // The call is ended only by a JSON true in end_call; a 1 or the text "true" compares
        // unequal and counts as false. A missing form is passed as null.
        center.saveDisposition(idArg(r.arg(0), QStringLiteral("Campanha")),
                               idArg(r.arg(1), QStringLiteral("Chamada")), form ? *form : Json(nullptr),
                               endCall && *endCall == Json(true), memberText(body, "calltype"));
        // The call id goes back as text, just as it stood in the path.
        return RestAnswer::data({{"call_id", text(r.arg(1))}, {"saved", true}});
    });

    router.add("GET", "/mycampaigns", [&center](const RestRequest &r) {
        const QString agent = r.query.value(QStringLiteral("agent"));
        if (agent.isEmpty()) return RestAnswer::error(400, QStringLiteral("Informe o agente."));
        Json list = Json::array();
        // An agent who is in no campaign, or is unknown, gets an empty list and not an error.
        for (const SimCampaign &c : center.campaigns())
            if (c.agents.contains(agent)) list.push_back(campaignJson(c, false));
        return RestAnswer::data({{"agent", text(agent)}, {"campaigns", list}});
    });

    router.add("GET", "/campaigns/{}", [&center](const RestRequest &r) {
        const SimCampaign *c = center.campaign(idArg(r.arg(0), QStringLiteral("Campanha")));
        if (!c) return RestAnswer::error(404, QStringLiteral("Campanha %1 nao encontrada.").arg(r.arg(0)));
        return RestAnswer::data(campaignJson(*c, true));
    });

    router.add("GET", "/agentreport", [&center](const RestRequest &r) {
        const QString agent = r.query.value(QStringLiteral("agent"));
        // A missing agent parameter ends here too, as a lookup of the empty name.
        if (!center.agent(agent))
            return RestAnswer::error(404, QStringLiteral("Agente %1 nao encontrado.").arg(agent));
        const QDate from = dateArg(r, QStringLiteral("from"));
        const QDate to = dateArg(r, QStringLiteral("to"));
        // Equal dates are allowed and ask for a single day. As a missing date means today, sending
        // just a `from` of tomorrow is refused here.
        if (to < from)
            return RestAnswer::error(400, QStringLiteral("Periodo invalido: fim antes do inicio."));
        return RestAnswer::data(agentReport(center, agent, from, to));
    });
}
