// Whether a downloaded installer is the publisher's: its SHA-256 must equal the manifest's digest
// and its Ed25519 signature must hold against the publisher's public key. Nothing runs otherwise.
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// Why an installer was refused; the text follows the download failure prefix.
class InstallerRejected : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The publisher's key fixed when this build was made (base64); empty when the build has none.
QByteArray builtInUpdateKey();

// Throws InstallerRejected when the file at `path` fails either check. `sha256` is 64 hex digits
// (or the base64 of the 32 bytes); `signatureBase64` is the 64-byte signature over the whole file;
// `publicKeyBase64` is the raw 32-byte key or its DER SubjectPublicKeyInfo, in base64.
void verifyInstaller(const QString &path, const QString &sha256, const QString &signatureBase64,
                     const QByteArray &publicKeyBase64);
