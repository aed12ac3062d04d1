// Backend operations of the administration screens: the do-not-call list and the DID tied to an
// extension.
#include "norvi_api.h"

namespace {

// Percent-encodes everything except letters, digits and "-._~", so a value holding "&", "=" or "#"
// stays one query value: "a&b" becomes "a%26b". The result is plain ASCII, which is why reading it
// as Latin-1 loses nothing.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QCoro::Task<QList<DncEntry>> NorviApi::getDnc()
{
    const Json list = listPayload(co_await get(QStringLiteral("/dnc")));
    QList<DncEntry> entries;
    entries.reserve(qsizetype(list.size()));
    for (const Json &item : list)
        entries.append(DncEntry::fromJson(item));
    co_return entries;
}

QCoro::Task<> NorviApi::blockDnc(QString number, std::optional<qint64> callId)
{
    Json body = Json::object();
    body["number"] = jsonString(number);
    if (callId) body["call_id"] = *callId;
    // The reply is dropped: returning normally is the only sign of success, and a refusal leaves
    // this call as the exception thrown by the frame.
    co_await post(QStringLiteral("/dnc"), std::move(body));
}

QCoro::Task<> NorviApi::removeDnc(qint64 id)
{
    co_await del(QStringLiteral("/dnc/") + QString::number(id));
}

QCoro::Task<Json> NorviApi::getRamalDid(QString extension)
{
    const Json answer = co_await get(QStringLiteral("/ramaldid?ext=") + encoded(extension));
    const Json *data = jsonPresent(answer, "data");
    // `data` points into `answer`, which ends with this coroutine, so the object is copied out
    // rather than referred to.
    co_return data ? *data : answer;
}

QCoro::Task<> NorviApi::setRamalDid(QString extension, QString did)
{
    Json body = Json::object();
    body["ext"] = jsonString(extension);
    body["did"] = jsonString(did);
    body["apply"] = 1;
    co_await post(QStringLiteral("/ramaldid"), std::move(body));
}

QCoro::Task<> NorviApi::clearRamalDid(QString extension)
{
    // `del` takes no body, so the extension and the "apply" flag, which setRamalDid sends as JSON
    // members, travel in the query here.
    co_await del(QStringLiteral("/ramaldid?ext=") + encoded(extension) + QStringLiteral("&apply=1"));
}
