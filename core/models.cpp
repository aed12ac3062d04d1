/*
 * Decodes backend JSON into the shared records and writes two of them back. Decoding is lenient: a
 * missing or null member mostly becomes an empty optional or a default, and the one throw made
 * here is for a "groups" that is not an array. Call data may come under several names, so
 * firstText takes the names in order of preference.
 */
#include "models.h"

namespace {

// The first of `keys` present and not null, in text form.
std::optional<QString> firstText(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (const Json *member = jsonPresent(object, key)) return jsonText(*member);
    return std::nullopt;
}

bool isTrue(const Json &object, const char *key)
{
    // Only a JSON boolean counts: 1, "true" or a missing member all give false.
    const Json *member = jsonMember(object, key);
    return member && member->is_boolean() && member->get<bool>();
}

bool isFalse(const Json &object, const char *key)
{
    // Not the opposite of isTrue: a missing member fails both, so a flag can default to on.
    const Json *member = jsonMember(object, key);
    return member && member->is_boolean() && !member->get<bool>();
}

} // namespace

AuthResult AuthResult::fromJson(const Json &m)
{
    AuthResult r;
    r.username = jsonOptionalText(m, "username").value_or(QString());
    r.description = jsonOptionalText(m, "description");
    r.ramal = jsonOptionalText(m, "ramal");
    // A blank extension is no extension: nothing may be logged in or hung up on "".
    if (r.ramal && r.ramal->trimmed().isEmpty()) r.ramal.reset();
    // Missing or null leaves the list empty; a bare string throws.
    if (const Json *groups = jsonPresent(m, "groups")) {
        if (!groups->is_array()) throw DecodeError("grupos do perfil em formato inesperado");
        for (const Json &g : *groups)
            r.groups.append(jsonText(g));
    }
    r.agentNumber = jsonOptionalText(m, "agent_number");
    r.agentExists = isTrue(m, "agent_exists");
    r.agentActive = isTrue(m, "agent_active");
    r.agentName = jsonOptionalText(m, "agent_name");
    r.reason = jsonOptionalText(m, "reason");
    return r;
}

Json AuthResult::toJson() const
{
    Json groupList = Json::array();
    for (const QString &g : groups)
        groupList.push_back(jsonString(g));
    Json o = Json::object();
    o["username"] = jsonString(username);
    // Absent optionals still get a member, so the object has the same nine names each time.
    o["description"] = jsonOrNull(description);
    o["ramal"] = jsonOrNull(ramal);
    o["groups"] = std::move(groupList);
    o["agent_number"] = jsonOrNull(agentNumber);
    o["agent_exists"] = agentExists;
    o["agent_active"] = agentActive;
    o["agent_name"] = jsonOrNull(agentName);
    o["reason"] = jsonOrNull(reason);
    return o;
}

CurrentCall CurrentCall::fromJson(const Json &m)
{
    const Json *nested = jsonMember(m, "call");
    // Accepts {"call": {"call_id": 7}} and {"call_id": 7} alike; a null "call" falls back to the
    // outer object.
    const Json &c = nested && nested->is_object() ? *nested : m;

    CurrentCall r;
    // "number" or "callerid" alone fills phone below but does not make a call.
    if (c.is_object() && !c.empty())
        r.hasCall = jsonPresent(c, "call_id") || jsonPresent(c, "phone") || jsonPresent(c, "callnumber");
    // Read from the outer object, and it can only switch the call on: false does not undo an id
    // found above.
    if (isTrue(m, "active")) r.hasCall = true;

    r.callId = jsonOptionalInteger(c, "call_id");
    r.campaignId = jsonOptionalInteger(c, "campaign_id");
    if (const Json *ids = jsonMember(c, "form_ids"); ids && ids->is_array()) {
        for (const Json &id : *ids) {
            // Unparsable ids become -1 and are dropped with zero and negatives: "12", 0, "x"
            // leaves 12.
            const qint64 value = parseInteger(jsonText(id)).value_or(-1);
            if (value > 0) r.formIds.append(value);
        }
    }
    r.callerId = jsonOptionalText(c, "callerid");
    r.phone = firstText(c, {"phone", "callnumber", "number", "callerid"});
    r.contactName = firstText(c, {"contact_name", "name", "contact"});
    r.campaign = firstText(c, {"campaign", "campaign_name"});
    // On unless the backend sends an explicit false.
    r.whatsappEnabled = !isFalse(c, "whatsapp_enabled");
    r.crmEnabled = !isFalse(c, "crm_enabled");
    if (const Json *fields = jsonMember(c, "fields"); fields && fields->is_object()) r.fields = *fields;
    r.callType = jsonOptionalText(c, "calltype");
    return r;
}

IdName IdName::fromJson(const Json &m)
{
    IdName r;
    r.id = jsonOptionalInteger(m, "id").value_or(0);
    r.name = firstText(m, {"name", "label"}).value_or(QString());
    return r;
}

Json IdName::toJson() const
{
    Json o = Json::object();
    o["id"] = id;
    o["name"] = jsonString(name);
    return o;
}
