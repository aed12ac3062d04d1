// Backend operations of the WhatsApp sender: what the backend offers for a campaign (inboxes,
// canned responses, macros) and the message itself. The backend talks to the messaging service.
#include "norvi_api.h"

namespace {

// Decodes a list into any record type that has a static fromJson, keeping the order. It runs to
// its end without suspending, so the callers may pass a temporary list.
template <class Record> QList<Record> records(const Json &list)
{
    QList<Record> decoded;
    decoded.reserve(qsizetype(list.size()));
    for (const Json &item : list)
        decoded.append(Record::fromJson(item));
    return decoded;
}

} // namespace

// The result brings its own "?", so it must come straight after a path that has no query yet:
// campaign 7 gives "/whatsapp/inboxes?campaign_id=7", while campaign 0 leaves the path bare.
QString NorviApi::waQ(std::optional<qint64> campaign)
{
    if (!campaign || *campaign < 1) return {};
    return QStringLiteral("?campaign_id=") + QString::number(*campaign);
}

QCoro::Task<QList<WaInbox>> NorviApi::getWaInboxes(std::optional<qint64> campaign)
{
    const QString path = QStringLiteral("/whatsapp/inboxes") + waQ(campaign);
    // The request finishes first, then the list is unwrapped and decoded, so a failed request
    // throws before any record is built. The canned responses and macros below follow the same
    // order.
    co_return records<WaInbox>(listPayload(co_await get(path), "inboxes"));
}

QCoro::Task<QList<WaCanned>> NorviApi::getWaCanned(std::optional<qint64> campaign)
{
    const QString path = QStringLiteral("/whatsapp/canned") + waQ(campaign);
    co_return records<WaCanned>(listPayload(co_await get(path), "canned"));
}

QCoro::Task<QList<IdName>> NorviApi::getWaMacros(std::optional<qint64> campaign)
{
    const QString path = QStringLiteral("/whatsapp/macros") + waQ(campaign);
    co_return records<IdName>(listPayload(co_await get(path), "macros"));
}

QCoro::Task<std::optional<QString>> NorviApi::sendWhatsapp(std::optional<qint64> campaign, qint64 inboxId,
                                                           std::optional<qint64> macroId, QString message,
                                                           std::optional<QString> name, QString phone)
{
    Json body = Json::object();
    body["phone"] = phone.toStdString();
    body["message"] = message.toStdString();
    // Phone, message and inbox are sent in every case and unchecked; only the members below depend
    // on their values.
    body["inbox_id"] = inboxId;
    if (name && !name->isEmpty()) body["name"] = name->toStdString();
    // Zero and negative ids count as no choice, so a macro id of 0 is left out like an absent one.
    if (macroId && *macroId > 0) body["macro_id"] = *macroId;
    if (campaign && *campaign > 0) body["campaign_id"] = *campaign;
    const QString path = QStringLiteral("/whatsapp/send");
    // A refused message throws here. Past this line the backend has accepted the request, so an
    // empty result means that no link was given, not that sending failed; retrying on it could
    // send the message twice.
    const Json answer = co_await post(path, std::move(body));
    // A link at the top of the answer wins over one inside "data". A null link counts as absent,
    // so the search goes on to the next place.
    if (const Json *link = jsonPresent(answer, "link")) co_return jsonText(*link);
    if (const Json *data = jsonPresent(answer, "data"))
        if (const Json *link = jsonPresent(*data, "link")) co_return jsonText(*link);
    co_return std::nullopt;
}
