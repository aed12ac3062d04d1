// Backend operations of the call history: the list, transcription, requeue and the address of a
// call's recording.
#include "norvi_api.h"

namespace {
// Encoding matters for phones above all: a bare "+" in a query is commonly read as a blank, so
// "+55 11" is sent as "%2B55%2011".
QString queryValue(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

QCoro::Task<QList<Json>> NorviApi::getAgentHistory(QString agent, QString phone)
{
    QString path = QStringLiteral("/cchistory?agent=") + queryValue(agent) + QStringLiteral("&limit=100");
    if (!phone.isEmpty()) path += QStringLiteral("&phone=") + queryValue(phone);
    Json list = listPayload(co_await get(path), "calls");
    QList<Json> calls;
    calls.reserve(qsizetype(list.size()));
    // Moves each call out of `list`, which is therefore not const and is spent after the loop.
    for (Json &call : list)
        calls.append(std::move(call));
    co_return calls;
}

QCoro::Task<Json> NorviApi::transcribeCall(qint64 callId, QString agent)
{
    // A list of pairs that each start with a text becomes an object, here {"call_id": 5} for call
    // 5.
    Json body = {{"call_id", callId}};
    if (!agent.isEmpty()) body["agent"] = agent.toStdString();
    // Three minutes in place of the default 30 seconds, for this request alone; with the default,
    // a longer transcription would end as a time-out.
    const Timeout timeout = kTranscribeTimeout;
    const QString path = QStringLiteral("/transcribe");
    const Json answer = co_await post(path, std::move(body), timeout);
    co_return objectPayload(answer);
}

QCoro::Task<Json> NorviApi::requeueCall(qint64 callId, QString agent)
{
    Json body = {{"call_id", callId}, {"agent", agent.toStdString()}, {"sameagent", 1}};
    const QString path = QStringLiteral("/cchistory/requeue");
    const Json answer = co_await post(path, std::move(body));
    co_return objectPayload(answer);
}

QString NorviApi::recordingPath(qint64 callId, const QString &agent) const
{
    // Backends that read the key of this route from the query alone still get it there.
    return QStringLiteral("/cchistory/recording?call_id=") + QString::number(callId) +
           QStringLiteral("&agent=") + queryValue(agent) + QStringLiteral("&apikey=") +
           queryValue(m_config.apiKey().value_or(QString()));
}

RecordingSource NorviApi::recording(qint64 callId, const QString &agent)
{
    const QString path = recordingPath(callId, agent);
    // The path is built once and reused for each opening, with only `from` changing, so a key
    // changed later needs a new source. The weak pointer expires when the client is destroyed; the
    // source then gives null, which RecordingFeed::fetch reports as a failed fetch. Locking it
    // keeps only the shared pointer cell alive, not the client, so the source must be called on
    // the thread that destroys the client.
    return [client = std::weak_ptr(m_self), path](qint64 from) -> std::unique_ptr<GuardedReply> {
        const auto alive = client.lock();
        return alive ? (*alive)->openStream(path, from) : nullptr;
    };
}
