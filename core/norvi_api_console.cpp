// Backend operations of the agent console.
#include "norvi_api.h"

QCoro::Task<CurrentCall> NorviApi::getCurrentCall(QString agent)
{
    const Json answer = co_await get(QStringLiteral("/cclive/") + agent + QStringLiteral("/currentcall"));
    co_return CurrentCall::fromJson(objectPayload(answer));
}

QCoro::Task<QList<FormField>> NorviApi::getFormFields(qint64 formId)
{
    const Json answer = co_await get(QStringLiteral("/ccforms/") + QString::number(formId));
    QList<FormField> fields;
    // A form without usable data is not an error: missing "data", a "data" that is not an object,
    // or absent "fields" gives an empty list. Only a list or a field of the wrong shape throws, so
    // one bad field discards the whole result.
    const Json *data = jsonMember(answer, "data");
    if (!data || !data->is_object()) co_return fields;
    const Json *list = jsonPresent(*data, "fields");
    if (!list) co_return fields;
    if (!list->is_array()) throw DecodeError("lista de campos em formato inesperado");
    for (const Json &field : *list) {
        if (!field.is_object()) throw DecodeError("campo do formulario em formato inesperado");
        fields.append(FormField::fromJson(field));
    }
    co_return fields;
}

QCoro::Task<> NorviApi::saveDisposition(qint64 campaignId, qint64 callId, bool incoming, bool endCall,
                                        QMap<qint64, QString> form)
{
    Json body = Json::object();
    if (!form.isEmpty()) {
        Json values = Json::object();
        // JSON object keys must be strings, so the numeric field ids are converted: {12: "yes"} is
        // sent as "form": {"12": "yes"}.
        for (auto it = form.cbegin(); it != form.cend(); ++it)
            values[std::to_string(it.key())] = jsonString(it.value());
        body["form"] = std::move(values);
    }
    // Both flags are sent only when set. False is expressed by leaving the key out.
    if (endCall) body["end_call"] = true;
    if (incoming) body["calltype"] = "incoming";
    // The first arg fills %1 and the second %2, so campaign 7 and call 90 give
    // /campaigns/7/contacts/90/disposition.
    co_await post(QStringLiteral("/campaigns/%1/contacts/%2/disposition").arg(campaignId).arg(callId),
                  std::move(body));
}

QCoro::Task<std::optional<CurrentCall>> NorviApi::getPendingTab(QString agent)
{
    const Json answer = co_await get(QStringLiteral("/cclive/") + agent + QStringLiteral("/pendingtab"));
    const Json *data = jsonPresent(answer, "data");
    // The payload may sit under "data" or be the answer itself. The reference stays valid because
    // answer lives until the coroutine ends.
    const Json &payload = data ? *data : answer;
    const Json *pending = jsonMember(payload, "pending");
    // Only a real boolean true counts, so "pending": 1 yields no call. The type test must come
    // before get<bool>, which throws on other types.
    if (!payload.is_object() || !pending || !pending->is_boolean() || !pending->get<bool>())
        co_return std::nullopt;
    co_return CurrentCall::fromJson(payload);
}
