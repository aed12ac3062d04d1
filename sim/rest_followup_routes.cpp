// Call follow-up: callbacks scheduled by the agent, contacts added to a campaign, and the extra
// information kept on a call. Each is kept in a collection of the call center.
#include "rest_routes.h"
#include "sim_json.h"

#include <QDate>
#include <QTime>

namespace {

// The value is turned into text before parsing, so 12 and "12" both work. A missing member and an
// unreadable one are both a 400, with different messages.
qint64 callIdMember(const Json &body)
{
    const Json *member = jsonPresent(body, "call_id");
    if (!member) throw SimError(400, QStringLiteral("Informe a chamada (call_id)."));
    const auto value = parseInteger(jsonText(*member));
    if (!value) throw SimError(400, QStringLiteral("Chamada invalida: %1").arg(jsonText(*member)));
    return *value;
}

// Throws a 404 instead of returning null, so callers need no check. The reference points into the
// center's calls: use it within the request and do not keep it.
const SimCall &knownCall(const CallCenter &center, qint64 id)
{
    const auto it = center.calls().constFind(id);
    if (it == center.calls().cend())
        throw SimError(404, QStringLiteral("Chamada %1 nao encontrada.").arg(id));
    return *it;
}

// A missing value becomes an empty string, which fails the date test like other bad text. A day
// that does not exist, such as 2023-02-30, fails too. The text is returned unchanged, so it is
// stored as it was sent.
QString checkedDate(const Json &schedule, const char *key)
{
    const QString value = jsonOptionalText(schedule, key).value_or(QString());
    if (!QDate::fromString(value, QStringLiteral("yyyy-MM-dd")).isValid())
        throw SimError(400, QStringLiteral("Data invalida em %1: %2").arg(QString::fromLatin1(key), value));
    return value;
}

// Seconds are required: 14:30:00 passes and 14:30 is refused.
QString checkedTime(const Json &schedule, const char *key)
{
    const QString value = jsonOptionalText(schedule, key).value_or(QString());
    if (!QTime::fromString(value, QStringLiteral("HH:mm:ss")).isValid())
        throw SimError(400,
                       QStringLiteral("Horario invalido em %1: %2").arg(QString::fromLatin1(key), value));
    return value;
}

// What the engine itself notes on every call: the agent cannot remove it (it has no id).
Json originItem(const CallCenter &center, const SimCall &call)
{
    // A call without a campaign, and one whose campaign is not found, both count as the general
    // queue.
    const SimCampaign *campaign = call.campaignId ? center.campaign(*call.campaignId) : nullptr;
    return {{"campo", "Origem"}, {"valor", campaign ? text(campaign->name) : std::string("Fila geral")}};
}

} // namespace

// Bad input leaves by a thrown SimError, and create() is the last step, so a refused request
// stores nothing.
RestAnswer scheduleCallback(CallCenter &center, const QString &agent, const Json &body)
{
    const Json *schedule = jsonPresent(body, "schedule");
    if (!schedule || !schedule->is_object())
        throw SimError(400, QStringLiteral("Informe o periodo do agendamento (schedule)."));
    const QString dateInit = checkedDate(*schedule, "date_init");
    const QString dateEnd = checkedDate(*schedule, "date_end");
    const QString timeInit = checkedTime(*schedule, "time_init");
    const QString timeEnd = checkedTime(*schedule, "time_end");
    const SimCall *call = nullptr;
    // The call is optional, but a call_id that is given must be valid and known, or the request
    // fails even if it also carries a phone.
    if (jsonPresent(body, "call_id")) call = &knownCall(center, callIdMember(body));
    // What the agent typed wins; the customer's phone from the call is the fallback. With neither,
    // there is nobody to call and the request is refused. The name falls back in the same way but
    // may stay empty.
    QString phone = memberText(body, "newphone");
    if (phone.isEmpty() && call) phone = call->customer.phone;
    if (phone.isEmpty()) throw SimError(400, QStringLiteral("Informe o telefone (newphone)."));
    QString name = memberText(body, "newcontactname");
    if (name.isEmpty() && call) name = call->customer.name;
    const QString sameAgent = memberText(body, "sameagent");

    Json callback = Json::object();
    callback["agent"] = text(agent);
    callback["call_id"] = call ? Json(call->id) : Json(nullptr);
    // The campaign comes from the call and not from the body, so a callback without a call has
    // null for both ids.
    callback["campaign_id"] = call && call->campaignId ? Json(*call->campaignId) : Json(nullptr);
    callback["phone"] = text(phone);
    callback["contact_name"] = text(name);
    callback["date_init"] = text(dateInit);
    callback["date_end"] = text(dateEnd);
    callback["time_init"] = text(timeInit);
    callback["time_end"] = text(timeEnd);
    // Any text other than these two, "True" included, is stored as false.
    callback["sameagent"] = sameAgent == QStringLiteral("1") || sameAgent == QStringLiteral("true");
    return RestAnswer::data(center.collections()[QStringLiteral("callbacks")].create(callback));
}

void addFollowUpRoutes(RestRouter &router, CallCenter &center)
{
    router.add("POST", "/campaigns/{}/contacts", [&center](const RestRequest &r) {
        const auto id = parseInteger(r.arg(0));
        if (!id) throw SimError(400, QStringLiteral("Campanha invalida: %1").arg(r.arg(0)));
        // Checked before the body is read, so an unknown campaign gives a 404 whatever the
        // contacts look like.
        if (!center.campaign(*id))
            return RestAnswer::error(404, QStringLiteral("Campanha %1 nao encontrada.").arg(*id));
        const Json body = r.jsonBody();
        const Json *contacts = jsonPresent(body, "contacts");
        if (!contacts || !contacts->is_array() || contacts->empty())
            return RestAnswer::error(400, QStringLiteral("Informe os contatos (contacts)."));
        // All or nothing: every contact is checked before any is stored.
        for (const Json &contact : *contacts) {
            // is_object() comes first, so memberText() is reached only with a JSON object.
            if (!contact.is_object() || memberText(contact, "phone").isEmpty())
                return RestAnswer::error(400, QStringLiteral("Contato sem telefone (phone)."));
            const Json *fields = jsonPresent(contact, "fields");
            if (fields && !fields->is_object())
                return RestAnswer::error(400,
                                         QStringLiteral("Campos do contato devem ser um objeto (fields)."));
        }
        Json ids = Json::array();
        // The first loop has already vetted phone and fields, so nothing is refused halfway.
        // Missing fields are stored as an empty object.
        for (const Json &contact : *contacts) {
            const Json *fields = jsonPresent(contact, "fields");
            Json record = {{"campaign_id", *id},
                           {"phone", text(memberText(contact, "phone"))},
                           {"fields", fields ? *fields : Json::object()}};
            // The ids are added in the order of the contacts, so the second id belongs to the
            // second contact.
            ids.push_back(center.collections()[QStringLiteral("contacts")].create(record)["id"]);
        }
        return RestAnswer::data({{"campaign_id", *id}, {"added", ids.size()}, {"ids", ids}});
    });

    router.add("GET", "/ccinfo", [&center](const RestRequest &r) {
        const auto callId = parseInteger(r.query.value(QStringLiteral("call_id")));
        if (!callId) return RestAnswer::error(400, QStringLiteral("Informe a chamada (call_id)."));
        const SimCall &call = knownCall(center, *callId);
        // Json::array() makes this a list with one object in it, to which the stored items are
        // added. The origin therefore comes first, even for a call with no notes.
        Json items = Json::array({originItem(center, call)});
        // jsonOptionalInteger() gives an optional, and an empty one equals no number, so a record
        // without a readable call_id is skipped.
        const Json stored = center.collections()[QStringLiteral("ccinfo")].list(
            [&](const Json &item) { return jsonOptionalInteger(item, "call_id") == *callId; });
        for (const Json &item : stored)
            items.push_back(item);
        return RestAnswer::data(items);
    });

    router.add("POST", "/ccinfo", [&center](const RestRequest &r) {
        const Json body = r.jsonBody();
        // Looking up the call first keeps notes from being stored for a call that does not exist.
        const SimCall &call = knownCall(center, callIdMember(body));
        const QString campo = memberText(body, "campo");
        if (campo.isEmpty()) return RestAnswer::error(400, QStringLiteral("Informe o campo."));
        const Json *valor = jsonPresent(body, "valor");
        // The value is kept as text: a number 5 is stored as "5", and a missing valor as an empty
        // string.
        Json record = {{"call_id", call.id},
                       {"campo", text(campo)},
                       {"valor", valor ? text(jsonText(*valor)) : std::string()}};
        return RestAnswer::data(center.collections()[QStringLiteral("ccinfo")].create(record));
    });

    router.add("DELETE", "/ccinfo/{}", [&center](const RestRequest &r) {
        const auto id = parseInteger(r.arg(0));
        if (!id) return RestAnswer::error(400, QStringLiteral("Informacao invalida: %1").arg(r.arg(0)));
        // The result of remove() tells whether there was such a record, so deleting the same id
        // twice gives a 404 the second time.
        if (!center.collections()[QStringLiteral("ccinfo")].remove(*id))
            return RestAnswer::error(404, QStringLiteral("Informacao %1 nao encontrada.").arg(*id));
        return RestAnswer::data({{"id", *id}, {"removed", true}});
    });
}
