/*
 * Fills an update record from the manifest, leaving defaults for absent members, and decides
 * whether it offers something newer than the running build.
 */
#include "update_info.h"

UpdateInfo UpdateInfo::fromJson(const Json &manifest)
{
    UpdateInfo info;
    info.version = jsonOptionalText(manifest, "version").value_or(QString());
    info.build = jsonOptionalInteger(manifest, "build").value_or(0);
    info.notes = jsonOptionalText(manifest, "notes");
    info.installerUrl = jsonOptionalText(manifest, "windows");
    if (!info.installerUrl) info.installerUrl = jsonOptionalText(manifest, "url");
    info.sha256 = jsonOptionalText(manifest, "sha256");
    info.release = jsonOptionalText(manifest, "release");
    // Anything but an array leaves the signature list empty.
    if (const Json *signatures = jsonPresent(manifest, "release_signatures");
        signatures && signatures->is_array())
        for (const Json &signature : *signatures)
            info.releaseSignatures.append(jsonText(signature));
    return info;
}

bool UpdateInfo::isNewer() const
{
    // Strictly greater, so the running build is not offered again. Signatures are not looked at
    // here; Updater::check does that.
    return build > kRunningBuild && installerUrl && !installerUrl->isEmpty();
}
