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

// Judges the TLS handshakes of one reply. A certificate the system trusts passes as always; one it
// does not passes only when it is exactly the certificate trusted for the reply's host:port, and
// then only the errors of that certificate's own chain are ignored.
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
    TrustedCertificates m_trusted;
    std::optional<UntrustedCertificate> m_refusal;
    QMetaObject::Connection m_connection;
};
