// Backend operations of the call follow-up screens: scheduling a callback, adding a contact to a
// campaign, and the extra information kept on a call.
#include "norvi_api.h"

namespace {
// Makes the text one path segment: a slash becomes "%2F", so "a/b" cannot add a level to the
// route.
QString segment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

// The texts are taken by value because the coroutine keeps them in its own frame; references could
// dangle if the caller's strings went away while the request is waiting.
QCoro::Task<> NorviApi::scheduleCall(QString agent, std::optional<qint64> callId, QString date, QString time,
                                     bool sameAgent, std::optional<QString> phone, QString name)
{
    // The window opens and closes on the same date. With time "14:30:00" it runs from 14:30:00 to
    // 23:59:59 of that day. Date and time are passed on as given, so the caller must supply the
    // format the header names.
    Json window = Json::object();
    window["date_init"] = date.toStdString();
    window["date_end"] = date.toStdString();
    window["time_init"] = time.toStdString();
    window["time_end"] = "23:59:59";
    Json body = Json::object();
    body["action"] = "schedule";
    body["schedule"] = std::move(window);
    body["sameagent"] = sameAgent ? 1 : 0;
    // An absent phone and an empty one are treated alike: the member is left out, not sent as an
    // empty text.
    if (phone && !phone->isEmpty()) body["newphone"] = phone->toStdString();
    if (!name.isEmpty()) body["newcontactname"] = name.toStdString();
    // Only absence is tested, so a call id of 0 would still be sent.
    if (callId) body["call_id"] = *callId;
    const QString path = QStringLiteral("/cclive/") + segment(agent);
    co_await post(path, std::move(body));
}

QCoro::Task<> NorviApi::addCampaignContact(qint64 campaignId, QString name, QString phone)
{
    Json contact = Json::object();
    contact["phone"] = phone.toStdString();
    // The inner pair starts with a text, so the braces build an object, {"nome": "Ana"}, and not a
    // list.
    if (!name.isEmpty()) contact["fields"] = Json{{"nome", name.toStdString()}};
    Json body = Json::object();
    // The route takes a list of contacts even for one. Json::array states that outright, where
    // bare braces leave the choice between list and object to the library's rules.
    body["contacts"] = Json::array({std::move(contact)});
    const QString path =
        QStringLiteral("/campaigns/") + QString::number(campaignId) + QStringLiteral("/contacts");
    co_await post(path, std::move(body));
}

QCoro::Task<QList<CallInfoItem>> NorviApi::getCallInfo(qint64 callId)
{
    const QString path = QStringLiteral("/ccinfo?call_id=") + QString::number(callId);
    const Json list = listPayload(co_await get(path));
    QList<CallInfoItem> items;
    items.reserve(qsizetype(list.size()));
    for (const Json &item : list)
        items.append(CallInfoItem::fromJson(item));
    co_return items;
}

QCoro::Task<> NorviApi::addCallInfo(qint64 callId, QString campo, QString valor)
{
    // Both texts go out as they are, empty ones included; nothing is checked here before the
    // request.
    Json body = Json::object();
    body["call_id"] = callId;
    body["campo"] = campo.toStdString();
    body["valor"] = valor.toStdString();
    const QString path = QStringLiteral("/ccinfo");
    co_await post(path, std::move(body));
}

QCoro::Task<> NorviApi::removeCallInfo(qint64 id)
{
    const QString path = QStringLiteral("/ccinfo/") + QString::number(id);
    co_await del(path);
}
