// The update manifest's record, decoded leniently from the manifest's JSON object.
#pragma once

#include "app_identity.h"
#include "json_text.h"

#include <QString>
#include <QStringList>
#include <optional>

struct UpdateInfo
{
    static constexpr qint64 kRunningBuild = AppIdentity::kBuild;

    QString version;
    qint64 build = 0;
    std::optional<QString> notes;
    std::optional<QString> installerUrl; // "windows", else "url"
    // The installer's SHA-256 (hex), as older consoles read it.
    std::optional<QString> sha256;
    // The publisher's statement of this release ("release", signed as it stands) and its
    // Ed25519 signatures in base64 ("release_signatures", one per publisher key).
    std::optional<QString> release;
    QStringList releaseSignatures;

    static UpdateInfo fromJson(const Json &manifest);
    // A later build with an installer to fetch.
    bool isNewer() const;
    bool operator==(const UpdateInfo &) const = default;
};
