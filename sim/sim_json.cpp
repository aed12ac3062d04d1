/*
 * Turns the simulator's records into the JSON objects that the routes answer with. The functions
 * change nothing: they read a record and, where a call or agent needs more, ask the CallCenter for
 * the campaign or the status text. Optional values that are absent are written as null, so a
 * reader finds the same keys whatever the state; only campaignJson has a shorter form.
 */
#include "sim_json.h"

Json idList(const QList<qint64> &ids)
{
    // Starts as an array, because a default Json is null and an empty list would then come out as
    // null instead of [].
    Json list = Json::array();
    for (qint64 id : ids)
        list.push_back(id);
    return list;
}

Json callJson(const CallCenter &center, const SimCall &call)
{
    // Stays null both for a call without a campaign and for an id the center does not know, so
    // "campaign_id" is null in the second case too.
    const SimCampaign *campaign = call.campaignId ? center.campaign(*call.campaignId) : nullptr;
    // Without a campaign, "form_ids" is [] and both feature flags are true. While the call is up,
    // "end", "end_reason" and "end_ms" are null, so the end of the span is read only once the call
    // is over. "callerid" and "phone" carry the same number.
    return {{"call_id", call.id},
            {"campaign_id", campaign ? Json(campaign->id) : Json(nullptr)},
            {"campaign", campaign ? Json(text(campaign->name)) : Json(nullptr)},
            {"form_ids", idList(campaign ? campaign->formIds : QList<qint64>())},
            {"callerid", text(call.customer.phone)},
            {"phone", text(call.customer.phone)},
            {"contact_name", text(call.customer.name)},
            {"calltype", text(call.callType)},
            {"whatsapp_enabled", campaign ? campaign->waEnabled : true},
            {"crm_enabled", campaign ? campaign->crmEnabled : true},
            {"fields", call.customer.fields},
            {"agent", text(call.agent)},
            {"queue", "8000"},
            {"start", text(engineTime(call.span.start))},
            {"end", call.up() ? Json(nullptr) : Json(text(engineTime(call.span.end)))},
            {"end_reason", call.up() ? Json(nullptr) : Json(text(call.endReason))},
            {"start_ms", call.span.start.toMSecsSinceEpoch()},
            {"end_ms", call.up() ? Json(nullptr) : Json(call.span.end.toMSecsSinceEpoch())},
            {"disposition_saved", call.dispositionSaved}};
}

Json agentStateJson(const CallCenter &center, const SimAgent &agent)
{
    // The external flag and the login target are filled in from the moment the login starts: with
    // loggingIn true and loggedIn false they already show. They are null only when both flags are
    // false.
    return {
        {"agent", text(agent.number)},
        {"name", text(agent.name)},
        {"extension", text(agent.ramal)},
        {"status", text(center.statusText(agent))},
        {"logging_in", agent.loggingIn},
        {"external", agent.loggedIn || agent.loggingIn ? Json(agent.external) : Json(nullptr)},
        {"login_target", agent.loggedIn || agent.loggingIn ? Json(text(agent.loginTarget)) : Json(nullptr)},
        {"pause_type", agent.pauseBreak ? Json(*agent.pauseBreak) : Json(nullptr)},
        {"call_id", agent.callId ? Json(*agent.callId) : Json(nullptr)},
        {"sessions", agent.sessions.size()}};
}

Json dispositionJson(const SimDisposition &d)
{
    return {{"call_id", d.callId},         {"campaign_id", d.campaignId},
            {"agent", text(d.agent)},      {"form", d.form},
            {"end_call", d.endCall},       {"calltype", text(d.callType)},
            {"at", text(engineTime(d.at))}};
}

Json campaignJson(const SimCampaign &c, bool withScript)
{
    Json json = {{"id", c.id},
                 {"name", text(c.name)},
                 {"type", c.inbound ? "inbound" : "outbound"},
                 {"form_ids", idList(c.formIds)},
                 {"wa_enabled", c.waEnabled},
                 {"crm_enabled", c.crmEnabled}};
    // The short form leaves the remaining keys out altogether, so there a missing key means "not
    // asked for", while null in the long form means "not set".
    if (!withScript) return json;
    // The whole record: the dialer settings (absent ones as null) and the script.
    const auto optional = [](const std::optional<QString> &value) {
        return value ? Json(text(*value)) : Json(nullptr);
    };
    json["estatus"] = text(c.estatus);
    json["retries"] = optional(c.retries);
    json["daytime_init"] = optional(c.daytimeInit);
    json["daytime_end"] = optional(c.daytimeEnd);
    json["datetime_init"] = optional(c.datetimeInit);
    json["datetime_end"] = optional(c.datetimeEnd);
    json["script"] = text(c.script);
    return json;
}
