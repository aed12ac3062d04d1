/*
 * Runs one HTTP request under limits on time, size, redirects and TLS, and turns the outcome into
 * an answer or an exception. The constructor sends the request and connects the checks; a check
 * that trips records its reason and then aborts the reply. The caller takes the body through
 * read(), which counts the bytes, and passes the collected body to answer() at the end. answer()
 * calls throwIfFailed() first, which reports a recorded reason ahead of Qt's own error.
 */
#include "guarded_reply.h"

#include "api_exception.h"
#include "network_failure.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// Transport and proxy failures, and an answer that broke the protocol (one that would inflate
// beyond reason among them); the other reply errors only restate the HTTP status.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // Depends on Qt numbering its errors in blocks. A 404, for instance, sets
    // ContentNotFoundError, which lies outside these ranges and so still counts as an answer.
    return (error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError) ||
           (error >= QNetworkReply::ProxyConnectionRefusedError &&
            error <= QNetworkReply::UnknownProxyError) ||
           error == QNetworkReply::ProtocolFailure;
}

int portOf(const QUrl &url)
{
    return url.port(url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0 ? 80 : 443);
}

} // namespace

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

QString GuardedReply::tooLargeText(qint64 maxBytes)
{
    // Division rounds down: a limit of 1.5 MB reads "1 MB", 512 KB reads "512 KB", and anything
    // under 1 KB reads "1 KB".
    const qint64 mb = maxBytes / (1024 * 1024);
    const QString limit = mb > 0
                              ? QString::number(mb) + QStringLiteral(" MB")
                              : QString::number(std::max<qint64>(1, maxBytes / 1024)) + QStringLiteral(" KB");
    return QStringLiteral("a resposta do servidor passou do limite de ") + limit;
}

GuardedReply::GuardedReply(QNetworkAccessManager &http, QNetworkRequest request, const QByteArray &method,
                           const std::optional<QByteArray> &payload, const TrustedCertificates &trusted,
                           ReplyLimits limits, bool carriesKey)
    : m_method(method), m_origin(request.url()), m_limits(limits)
{
    // Must be set before sending. Under this policy Qt holds each redirect until redirectAllowed
    // is emitted, which leaves the decision to onRedirect. Without a key, the policy already in
    // the request applies.
    if (carriesKey)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
    m_reply =
        payload ? http.sendCustomRequest(request, method, *payload) : http.sendCustomRequest(request, method);
    m_tls = std::make_unique<TlsGuard>(m_reply, trusted);

    if (carriesKey)
        m_connections.append(QObject::connect(m_reply, &QNetworkReply::redirected, m_reply,
                                              [this](const QUrl &to) { onRedirect(to); }));
    m_connections.append(QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply,
                                          [this] { checkAnnouncedLength(); }));
    // Started once and never restarted, so it caps the whole exchange however steadily data
    // arrives.
    if (m_limits.overall) {
        m_overall.setSingleShot(true);
        QObject::connect(&m_overall, &QTimer::timeout, m_reply, [this] {
            m_overallExpired = true;
            stop();
        });
        m_overall.start(*m_limits.overall);
    }
    if (m_limits.idle) {
        m_idle.setSingleShot(true);
        QObject::connect(&m_idle, &QTimer::timeout, m_reply, [this] {
            m_idleExpired = true;
            stop();
        });
        // start() without an argument reuses the interval given below. With 10 s of idle time,
        // data arriving at second 9 moves the deadline to second 19.
        const auto restart = [this] { m_idle.start(); };
        m_connections.append(QObject::connect(m_reply, &QNetworkReply::metaDataChanged, &m_idle, restart));
        m_connections.append(QObject::connect(m_reply, &QNetworkReply::readyRead, &m_idle, restart));
        m_idle.start(*m_limits.idle);
    }
}

// The connections go first because abort() emits signals at once, and their handlers use this
// object while it is being destroyed. The reply is released with deleteLater() since the
// destructor may be running inside one of its signals.
GuardedReply::~GuardedReply()
{
    for (const QMetaObject::Connection &connection : m_connections)
        QObject::disconnect(connection);
    m_overall.stop();
    m_idle.stop();
    m_tls.reset();
    if (!m_reply) return;
    if (!m_reply->isFinished()) m_reply->abort();
    m_reply->deleteLater();
}

// Callers set their flag before calling this: abort() emits finished synchronously, and code
// reacting to it must already see the reason. A finished reply is left as it is.
void GuardedReply::stop()
{
    if (m_reply && !m_reply->isFinished()) m_reply->abort();
}

void GuardedReply::onRedirect(const QUrl &target)
{
    // Each hop is compared with the URL first requested, not with the previous hop.
    if (sameOrigin(target, m_origin)) {
        emit m_reply->redirectAllowed();
        return;
    }
    m_refusedRedirect = target;
    stop();
}

void GuardedReply::checkAnnouncedLength()
{
    // A negative maxBytes means no limit. A length exactly equal to the limit passes.
    if (m_limits.maxBytes < 0) return;
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A compressed body's length counts the compressed bytes; what is read is still counted.
    if (announced.isValid() && announced.toLongLong() > m_limits.maxBytes &&
        m_reply->rawHeader("Content-Encoding").isEmpty()) {
        m_tooLarge = true;
        stop();
    }
}

QByteArray GuardedReply::read(qint64 max)
{
    if (m_tooLarge) return {};
    QByteArray chunk = max < 0 ? m_reply->readAll() : m_reply->read(max);
    m_received += chunk.size();
    // The chunk that crosses the limit is discarded, though earlier ones were already handed out:
    // with a limit of 1000 and 900 received, a chunk of 200 gives empty data. Empty data alone
    // therefore does not mean the end of the body; stoppedByGuard() tells the cases apart.
    if (m_limits.maxBytes >= 0 && m_received > m_limits.maxBytes) {
        m_tooLarge = true;
        stop();
        return {};
    }
    return chunk;
}

bool GuardedReply::stoppedByGuard() const
{
    return m_tls->refusal() || m_refusedRedirect || m_tooLarge || m_overallExpired || m_idleExpired;
}

void GuardedReply::throwIfFailed() const
{
    // The guards' reasons come before the reply's error because an aborted reply carries
    // OperationCanceledError, which isTransportError would report as a plain network failure.
    if (m_tls->refusal()) throw *m_tls->refusal();
    if (m_refusedRedirect)
        throw NetworkError(QStringLiteral("o servidor redirecionou para outro endereco (") +
                           certificateHostKey(*m_refusedRedirect) +
                           QStringLiteral("); o pedido nao foi seguido para la"));
    if (m_tooLarge) throw NetworkError(tooLargeText(m_limits.maxBytes));
    if (m_overallExpired) throw NetworkError(noAnswerText(*m_limits.overall, m_method));
    // m_received counts only what read() has taken, so this choice of message depends on the
    // caller reading data as it arrives.
    if (m_idleExpired)
        throw NetworkError(m_received > 0 ? stalledText(*m_limits.idle)
                                          : noAnswerText(*m_limits.idle, m_method));
    // Statuses such as 404 or 500 do not throw here; they reach the caller in HttpAnswer.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(m_reply->error()))
        throw NetworkError(networkErrorText(m_reply->error()));
    // A successful status with a body that could not be read (one that would inflate beyond
    // reason, say): not an answer to decode.
    const int code = status.toInt();
    if (code >= 200 && code < 300 && m_reply->error() != QNetworkReply::NoError)
        throw NetworkError(networkErrorText(m_reply->error()));
}

HttpAnswer GuardedReply::answer(QByteArray body) const
{
    throwIfFailed();
    // Qt does not always flag a connection closed before the announced length as an error.
    // A compressed body's length counts the compressed bytes, so only a plain one is judged.
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const bool plain = m_reply->rawHeader("Content-Encoding").isEmpty();
    // Needs the whole body to have gone through read() beforehand: 1000 bytes announced and 600
    // counted is taken as a cut connection.
    if (plain && announced.isValid() && m_received < announced.toLongLong())
        throw NetworkError("conexao encerrada pelo servidor antes do fim da resposta");
    return HttpAnswer{m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), std::move(body)};
}
