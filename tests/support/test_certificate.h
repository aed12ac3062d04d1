// A self-signed TLS certificate made at test time, for HTTPS servers on loopback that the
// system does not trust.
#pragma once

#include <QByteArray>
#include <QString>

struct TestCertificate
{
    QByteArray certificatePem;
    QByteArray keyPem;
    // SHA-256 of the certificate, upper-case hex pairs separated by ":".
    QString fingerprint;

    // A fresh P-256 key and a certificate for `commonName`, valid from an hour ago for a day; with
    // `ipAddress`, also named for that address, so that a client trusting it sees nothing wrong.
    static TestCertificate make(const QString &commonName = QStringLiteral("norvi-teste"),
                                const QString &ipAddress = {});
};
