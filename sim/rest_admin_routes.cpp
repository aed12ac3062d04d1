// Administration: campaign settings, the do-not-call list and the DID of an extension.
#include "rest_routes.h"
#include "sim_json.h"

namespace {

// Stops the request by throwing a SimError 400 when the text is not an integer, so the routes can
// use the result directly. `what` opens the message, as in "Registro invalido: abc".
qint64 idArg(const QString &text, const QString &what)
{
    const auto id = parseInteger(text);
    if (!id) throw SimError(400, QStringLiteral("%1 invalido: %2").arg(what, text));
    return *id;
}

// A missing ext and an empty one look the same here, since value() gives an empty string for both,
// and both are refused with 400.
QString extensionArg(const RestRequest &r)
{
    const QString ext = r.query.value(QStringLiteral("ext"));
    if (ext.isEmpty()) throw SimError(400, QStringLiteral("Informe o ramal (ext)."));
    return ext;
}

// An empty caller id or DID goes out as null, so the client can tell "not set" from a number
// without comparing strings.
Json didJson(const QString &extension, const SimExtensionDid &setting)
{
    Json json = {{"ext", text(extension)}};
    json["outboundcid"] = setting.outboundCid.isEmpty() ? Json(nullptr) : Json(text(setting.outboundCid));
    json["did"] = setting.did.isEmpty() ? Json(nullptr) : Json(text(setting.did));
    json["inbound"] = setting.inbound;
    json["last_apply"] = setting.lastApply;
    return json;
}

} // namespace

void addAdminRoutes(RestRouter &router, CallCenter &center)
{
    router.add("PUT", "/campaigns/{}", [&center](const RestRequest &r) {
        const qint64 id = idArg(r.arg(0), QStringLiteral("Campanha"));
        center.updateCampaign(id, r.jsonBody());
        // Looked up again after the update, so the answer shows what is stored and not what was
        // sent.
        return RestAnswer::data(campaignJson(*center.campaign(id), true));
    });

    router.add("GET", "/dnc", [&center](const RestRequest &) {
        Json list = Json::array();
        for (const Json &entry : center.dncEntries())
            list.push_back(entry);
        return RestAnswer::data(list);
    });

    router.add("POST", "/dnc", [&center](const RestRequest &r) {
        const Json body = r.jsonBody();
        const QString number = memberText(body, "number");
        // The trim serves this check alone: blockNumber() gets the number as memberText() returned
        // it.
        if (number.trimmed().isEmpty()) return RestAnswer::error(400, QStringLiteral("Informe o numero."));
        // call_id may be left out and then becomes nullopt, but a present one must be a JSON
        // integer: 12 passes, "12" in quotes is refused.
        const Json *call = jsonPresent(body, "call_id");
        if (call && !call->is_number_integer())
            return RestAnswer::error(400, QStringLiteral("call_id invalido."));
        const std::optional<qint64> callId = call ? std::optional<qint64>(call->get<qint64>()) : std::nullopt;
        return RestAnswer::data({{"id", center.blockNumber(number, callId)}});
    });

    router.add("DELETE", "/dnc/{}", [&center](const RestRequest &r) {
        center.unblockNumber(idArg(r.arg(0), QStringLiteral("Registro")));
        return RestAnswer::data({{"removed", true}});
    });

    router.add("GET", "/ramaldid", [&center](const RestRequest &r) {
        const QString ext = extensionArg(r);
        return RestAnswer::data(didJson(ext, center.extensionDid(ext)));
    });

    router.add("POST", "/ramaldid", [&center](const RestRequest &r) {
        const Json body = r.jsonBody();
        const QString ext = memberText(body, "ext");
        if (ext.isEmpty()) return RestAnswer::error(400, QStringLiteral("Informe o ramal (ext)."));
        // Handed on with the JSON type it came with, or as null when the body has no such member.
        const Json *apply = jsonMember(body, "apply");
        center.setExtensionDid(ext, memberText(body, "did"), apply ? *apply : Json(nullptr));
        return RestAnswer::data(didJson(ext, center.extensionDid(ext)));
    });

    router.add("DELETE", "/ramaldid", [&center](const RestRequest &r) {
        const QString ext = extensionArg(r);
        // From a query the value can only be text: apply=1 is passed on as the string "1", while
        // the POST route would pass a number 1.
        const QString apply = r.query.value(QStringLiteral("apply"));
        center.clearExtensionDid(ext, apply.isEmpty() ? Json(nullptr) : Json(text(apply)));
        return RestAnswer::data(didJson(ext, center.extensionDid(ext)));
    });
}
