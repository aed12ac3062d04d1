// Backend operations of the call history: the list, transcription, requeue and the address of a
// call's recording.
#include "norvi_api.h"

namespace {
QString queryValue(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

QCoro::Task<QList<Json>> NorviApi::getAgentHistory(QString agent, QString phone)
{
    QString path = QStringLiteral("/cchistory?agent=") + queryValue(agent) + QStringLiteral("&limit=100");
    if (!phone.isEmpty()) path += QStringLiteral("&phone=") + queryValue(phone);
    const Json answer = co_await get(path);
    QList<Json> calls;
    for (const Json &call : listPayload(answer, "calls"))
        calls.append(call);
    co_return calls;
}

QCoro::Task<Json> NorviApi::transcribeCall(qint64 callId, QString agent)
{
    Json body = {{"call_id", callId}};
    if (!agent.isEmpty()) body["agent"] = agent.toStdString();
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

QString NorviApi::recordingUrl(qint64 callId, const QString &agent) const
{
    // The player fetches it with no headers of ours, so the key travels in the query.
    return m_config.apiBase() + QStringLiteral("/cchistory/recording?call_id=") + QString::number(callId) +
           QStringLiteral("&agent=") + queryValue(agent) + QStringLiteral("&apikey=") +
           queryValue(m_config.apiKey().value_or(QString()));
}
