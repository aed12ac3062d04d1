#include "certificate_trust.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>

QString certificateHostKey(const QUrl &url)
{
    const QString host = url.host().toLower();
    const int port = url.port(url.scheme() == QStringLiteral("http") ? 80 : 443);
    const QString shown = host.contains(u':') ? u'[' + host + u']' : host;
    return shown + u':' + QString::number(port);
}

QString certificateFingerprint(const QSslCertificate &certificate)
{
    if (certificate.isNull()) return {};
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

TlsGuard::TlsGuard(QNetworkReply *reply, TrustedCertificates trusted) : m_trusted(std::move(trusted))
{
    m_errors = QObject::connect(
        reply, &QNetworkReply::sslErrors, reply, [this, reply](const QList<QSslError> &errors) {
            const QSslConfiguration tls = reply->sslConfiguration();
            const QList<QSslCertificate> chain = tls.peerCertificateChain();
            const QSslCertificate leaf = tls.peerCertificate();
            const QString key = certificateHostKey(reply->url());
            const QString seen = certificateFingerprint(leaf);
            const auto pinned = m_trusted.constFind(key);
            if (!seen.isEmpty() && pinned != m_trusted.constEnd() && *pinned == seen) {
                // The server proved it holds the trusted certificate's key: what the system says about
                // that certificate and the chain sent with it no longer matters; anything else still does.
                QList<QSslError> own;
                for (const QSslError &error : errors)
                    if (!error.certificate().isNull() &&
                        (error.certificate() == leaf || chain.contains(error.certificate())))
                        own.append(error);
                reply->ignoreSslErrors(own);
                return;
            }
            m_refusal.emplace(key, seen, pinned != m_trusted.constEnd());
        });
    // A handshake the system accepted still ends here when the host has a pinned certificate and
    // showed another; nothing has been sent yet.
    m_encrypted = QObject::connect(reply, &QNetworkReply::encrypted, reply, [this, reply] {
        if (refusePinMismatch(reply)) reply->abort();
    });
    // A connection kept from an earlier request has no handshake of its own: its answer is judged
    // by the certificate it was made with before anyone reads it.
    m_finished = QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
        if (!m_refusal && reply->url().scheme() == QStringLiteral("https")) refusePinMismatch(reply);
    });
}

bool TlsGuard::refusePinMismatch(QNetworkReply *reply)
{
    const QString key = certificateHostKey(reply->url());
    const auto pinned = m_trusted.constFind(key);
    if (pinned == m_trusted.constEnd()) return false;
    const QString seen = certificateFingerprint(reply->sslConfiguration().peerCertificate());
    if (seen == *pinned) return false;
    m_refusal.emplace(key, seen, true);
    return true;
}

TlsGuard::~TlsGuard()
{
    QObject::disconnect(m_errors);
    QObject::disconnect(m_encrypted);
    QObject::disconnect(m_finished);
}
