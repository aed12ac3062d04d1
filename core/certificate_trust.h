// Servers whose certificate the system does not trust (on-premises servers with a self-signed
// certificate): the one certificate trusted by hand for a host:port passes there, nothing else.
#pragma once

#include "api_exception.h"

#include <QMap>
#include <QMetaObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkReply;

// host:port -> SHA-256 fingerprint of the one certificate trusted there.
using TrustedCertificates = QMap<QString, QString>;

// "host:port" of an address, with the scheme's port when none is written; an IPv6 host in brackets.
QString certificateHostKey(const QUrl &url);

// SHA-256 of the certificate, upper-case hex pairs separated by ":".
QString certificateFingerprint(const QSslCertificate &certificate);

// Judges the TLS handshakes of one reply. Where a certificate is trusted by hand for the reply's
// host:port, exactly that certificate passes there and nothing else, not even one the system
// trusts; for that one only the errors of its own chain are ignored. Elsewhere a certificate the
// system trusts passes as always.
class TlsGuard
{
public:
    TlsGuard(QNetworkReply *reply, TrustedCertificates trusted);
    ~TlsGuard();
    TlsGuard(const TlsGuard &) = delete;
    TlsGuard &operator=(const TlsGuard &) = delete;

    // The certificate this reply refused, when it refused one.
    const std::optional<UntrustedCertificate> &refusal() const { return m_refusal; }

private:
    // Refuses the reply's peer when its host:port has a pinned certificate and this is not it.
    bool refusePinMismatch(QNetworkReply *reply);

    TrustedCertificates m_trusted;
    std::optional<UntrustedCertificate> m_refusal;
    QMetaObject::Connection m_errors;
    QMetaObject::Connection m_encrypted;
    QMetaObject::Connection m_finished;
};
