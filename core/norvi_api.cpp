#include "norvi_api.h"

#include "certificate_trust.h"
#include "network_failure.h"
#include "rest_decode.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace {

// Transport and proxy failures; the other reply errors only restate the HTTP status.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError) ||
           (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError);
}

// Aborts a reply when its time-out passes; remembers that it did. With `idle`, the time-out counts
// from the last bytes received rather than from the start.
class ReplyDeadline
{
public:
    ReplyDeadline(QNetworkReply *reply, NorviApi::Timeout timeout, bool idle = false)
    {
        if (!timeout) return;
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, reply, [this, reply] {
            m_expired = true;
            reply->abort();
        });
        if (idle) {
            const auto restart = [this] { m_timer.start(); };
            QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_timer, restart);
            QObject::connect(reply, &QNetworkReply::readyRead, &m_timer, restart);
        }
        m_timer.start(*timeout);
    }
    bool expired() const { return m_expired; }

private:
    QTimer m_timer;
    bool m_expired = false;
};

HttpAnswer finish(QNetworkReply *reply, const TlsGuard &tls, QByteArray body, qint64 received)
{
    if (tls.refusal()) throw *tls.refusal();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply->error()))
        throw NetworkError(networkErrorText(reply->error()));
    // Qt does not always flag a connection closed before the announced length as an error.
    // A compressed body's length counts the compressed bytes, so only a plain one is judged.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool plain = reply->rawHeader("Content-Encoding").isEmpty();
    if (plain && announced.isValid() && received < announced.toLongLong())
        throw NetworkError("conexao encerrada pelo servidor antes do fim da resposta");
    return HttpAnswer{status.toInt(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                      std::move(body)};
}

} // namespace

NorviApi::NorviApi(AppConfig &config) : m_config(config) {}

QUrl NorviApi::uri(const QString &path) const
{
    return QUrl(m_config.apiBase() + path);
}

QCoro::Task<HttpAnswer> NorviApi::send(QByteArray method, QString path, std::optional<Json> body,
                                       bool withHeaders, Timeout timeout)
{
    QNetworkRequest request(uri(path));
    if (withHeaders) {
        // Sent even when empty; a null value would drop the header.
        QByteArray key = m_config.apiKey().value_or(QString()).toUtf8();
        if (key.isNull()) key = QByteArray("");
        request.setRawHeader("X-API-Key", key);
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Accept", "application/json");
    }
    const QByteArray payload = body ? jsonBytes(*body) : QByteArray();
    QNetworkReply *reply =
        body ? m_http.sendCustomRequest(request, method, payload) : m_http.sendCustomRequest(request, method);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    const std::chrono::milliseconds limit = timeout.value_or(m_defaultTimeout);
    ReplyDeadline deadline(reply, limit);
    TlsGuard tls(reply, m_config.trustedCertificates());
    co_await qCoro(reply).waitForFinished();
    if (deadline.expired()) throw NetworkError(noAnswerText(limit, method));
    QByteArray received = reply->readAll();
    const qint64 size = received.size();
    co_return finish(reply, tls, std::move(received), size);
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

QCoro::Task<HttpAnswer> NorviApi::download(QUrl url, QIODevice *sink, Progress progress, Timeout timeout)
{
    QNetworkReply *reply = m_http.get(QNetworkRequest(url));
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    ReplyDeadline deadline(reply, timeout);
    ReplyDeadline idle(reply, m_defaultTimeout, true);
    TlsGuard tls(reply, m_config.trustedCertificates());
    bool sinkFailed = false;
    qint64 received = 0;
    // Progress comes from what was written and the announced length (-1 when none): Qt's own
    // progress signal is throttled and reports the final size as the total of a chunked stream.
    const auto drain = [reply, sink, &sinkFailed, &received, &progress] {
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty()) return;
        if (sink->write(chunk) != chunk.size()) sinkFailed = true;
        received += chunk.size();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (progress) progress(received, length.isValid() ? length.toLongLong() : -1);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    co_await qCoro(reply).waitForFinished();
    if (deadline.expired()) throw NetworkError(noAnswerText(*timeout, "GET"));
    if (idle.expired())
        throw NetworkError(received > 0 ? stalledText(m_defaultTimeout)
                                        : noAnswerText(m_defaultTimeout, "GET"));
    drain();
    if (sinkFailed) throw NetworkError("falha ao gravar o arquivo");
    co_return finish(reply, tls, {}, received);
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

Json NorviApi::listPayload(const Json &decoded, const char *member)
{
    return restListPayload(decoded, member);
}
