/*
 * Carries the backend's HTTP traffic: JSON calls, file downloads and open-ended streams. The four
 * verbs share one path, which sends the request, gathers the whole answer in memory and then
 * decodes it. Downloads write chunks to the caller's device as they arrive, while streams hand the
 * running reply to the caller. Each exchange runs under a GuardedReply with limits of its own, and
 * the certificates come from the configuration at the time of the request.
 */
#include "norvi_api.h"

#include "rest_decode.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>

NorviApi::NorviApi(AppConfig &config) : m_config(config) {}

QUrl NorviApi::uri(const QString &path) const
{
    return QUrl(m_config.apiBase() + path);
}

QNetworkRequest NorviApi::keyedRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    // Sent even when empty; a null value would drop the header.
    QByteArray key = m_config.apiKey().value_or(QString()).toUtf8();
    if (key.isNull()) key = QByteArray("");
    request.setRawHeader("X-API-Key", key);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    return request;
}

QCoro::Task<HttpAnswer> NorviApi::send(QByteArray method, QString path, std::optional<Json> body,
                                       bool withHeaders, Timeout timeout)
{
    const QUrl url = uri(path);
    const QNetworkRequest request = withHeaders ? keyedRequest(url) : QNetworkRequest(url);
    // No body and a JSON null differ: nullopt gives no payload, while Json(nullptr) gives the four
    // bytes "null".
    const std::optional<QByteArray> payload = body ? std::optional(jsonBytes(*body)) : std::nullopt;
    ReplyLimits limits;
    limits.overall = timeout.value_or(m_defaultTimeout);
    limits.maxBytes = kMaxAnswerBytes;
    GuardedReply guarded(m_http, request, method, payload, m_config.trustedCertificates(), limits,
                         withHeaders);
    QByteArray received;
    // The lambda refers to these locals across the co_await; they stay valid because they live in
    // the coroutine's frame.
    QObject::connect(guarded.reply(), &QNetworkReply::readyRead, guarded.reply(),
                     [&guarded, &received] { received += guarded.read(); });
    co_await qCoro(guarded.reply()).waitForFinished();
    // Bytes that came after the last readyRead may still be waiting in the reply.
    received += guarded.read();
    co_return guarded.answer(std::move(received));
}

QCoro::Task<Json> NorviApi::frame(QByteArray method, QString path, std::optional<Json> body, Timeout timeout)
{
    const HttpAnswer answer =
        co_await send(std::move(method), std::move(path), std::move(body), true, timeout);
    co_return decode(answer);
}

QCoro::Task<Json> NorviApi::get(QString path, Timeout timeout)
{
    co_return co_await frame("GET", std::move(path), std::nullopt, timeout);
}

QCoro::Task<Json> NorviApi::post(QString path, Json body, Timeout timeout)
{
    co_return co_await frame("POST", std::move(path), std::move(body), timeout);
}

QCoro::Task<Json> NorviApi::put(QString path, Json body, Timeout timeout)
{
    co_return co_await frame("PUT", std::move(path), std::move(body), timeout);
}

QCoro::Task<Json> NorviApi::del(QString path, Timeout timeout)
{
    co_return co_await frame("DELETE", std::move(path), std::nullopt, timeout);
}

// `sink` must stay open and alive until the task ends. The request does not go through
// keyedRequest, so the API key is not put on it.
QCoro::Task<HttpAnswer> NorviApi::download(QUrl url, QIODevice *sink, Progress progress, Timeout timeout,
                                           qint64 maxBytes)
{
    ReplyLimits limits;
    // Without a `timeout` no overall limit is set here, so a long download is bounded by the idle
    // limit, which is the default time-out.
    limits.overall = timeout;
    limits.idle = m_defaultTimeout;
    limits.maxBytes = maxBytes;
    GuardedReply guarded(m_http, QNetworkRequest(url), "GET", std::nullopt, m_config.trustedCertificates(),
                         limits, false);
    QNetworkReply *reply = guarded.reply();
    bool sinkFailed = false;
    // Progress comes from what was written and the announced length (-1 when none): Qt's own
    // progress signal is throttled and reports the final size as the total of a chunked stream.
    const auto drain = [reply, &guarded, sink, &sinkFailed, &progress] {
        const QByteArray chunk = guarded.read();
        if (chunk.isEmpty()) return;
        // An exception must not leave a slot that Qt calls, so a short write is only noted here
        // and thrown after the wait.
        if (sink->write(chunk) != chunk.size()) sinkFailed = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (progress) progress(guarded.received(), length.isValid() ? length.toLongLong() : -1);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    co_await qCoro(reply).waitForFinished();
    if (!guarded.stoppedByGuard()) drain();
    if (sinkFailed) throw NetworkError("falha ao gravar o arquivo");
    co_return guarded.answer({});
}

std::unique_ptr<GuardedReply> NorviApi::openStream(const QString &path, qint64 from)
{
    QNetworkRequest request = keyedRequest(uri(path));
    request.setRawHeader("Accept", "*/*");
    // An offset of 1000 asks for "bytes=1000-", everything from there on; 0 asks for the whole
    // resource. HTTP lets a server ignore Range and answer 200 from the first byte, so the status
    // tells where the bytes begin.
    if (from > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(from) + '-');
    // No time-out here: the reader stops taking bytes while the agent pauses, and bounds its own
    // waits for data.
    ReplyLimits limits;
    return std::make_unique<GuardedReply>(m_http, request, "GET", std::nullopt,
                                          m_config.trustedCertificates(), limits, true);
}

QString NorviApi::bodyText(const HttpAnswer &answer, bool *ok)
{
    return restBodyText(answer, ok);
}

Json NorviApi::decode(const HttpAnswer &answer)
{
    return restDecode(answer);
}

Json NorviApi::objectPayload(const Json &decoded)
{
    return restObjectPayload(decoded);
}

// `decoded` is handed on as an rvalue, so the caller must not rely on its content afterwards.
Json NorviApi::listPayload(Json &&decoded, const char *member)
{
    return restListPayload(std::move(decoded), member);
}
