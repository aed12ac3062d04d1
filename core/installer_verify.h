// Whether an update is the publisher's. The manifest carries the publisher's signed statement of
// the release (build, version, installer SHA-256): it must hold against one of the keys this build
// carries and agree with the manifest's own members before anything is offered, and the
// downloaded installer must have the signed digest before anything runs it.
#pragma once

#include "release_statement.h"

#include <QByteArray>
#include <QString>
#include <stdexcept>

struct UpdateInfo;

// Why an update was refused; the text follows the failure's prefix.
class InstallerRejected : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The publisher keys fixed when this build was made; empty when the build has none.
QByteArray builtInUpdateKey();

// Whether `signature` (raw bytes) over `message` holds against any of `publicKeys`: base64 keys,
// each the raw 32-byte Ed25519 key or its DER SubjectPublicKeyInfo, separated by commas or white
// space. Throws InstallerRejected when there is no key or one of them is not an Ed25519 key.
bool signedByPublisher(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKeys);

// The signed statement of the manifest's release, when its signature holds, it names the
// manifest's build, version and digest, and its build is above this program's. Throws
// InstallerRejected otherwise.
ReleaseStatement verifiedRelease(const UpdateInfo &info, const QByteArray &publicKeys);

// Throws InstallerRejected unless the file at `path` has the SHA-256 `digest` (32 bytes).
void verifyInstallerDigest(const QString &path, const QByteArray &digest);
