// Self-update: reads the update server's manifest, and downloads, verifies and starts the
// Windows installer, then ends the program so the installer can replace it.
#pragma once

#include "app_config.h"
#include "norvi_api.h"
#include "update_info.h"

#include <QCoroTask>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class Updater
{
public:
    static inline const QString kManifestPath = QStringLiteral("/apk/norvi_callcenter_update.json");
    static inline const QString kInstallerName = QStringLiteral("NORVI_CALLCENTER-Setup.exe");
    static constexpr std::chrono::milliseconds kManifestTimeout{15000};
    // A manifest is a few hundred bytes.
    static constexpr qint64 kMaxManifestBytes = 64 * 1024;
    // The whole installer download, however steadily it trickles in.
    static constexpr std::chrono::milliseconds kInstallerTimeout{30 * 60 * 1000};
    // The most an installer may hold when its signed statement gives no size.
    static constexpr qint64 kMaxInstallerBytes = 1024LL * 1024 * 1024;
    // Inno Setup switches: no wizard, no message boxes, no reboot, close the running program.
    static const QStringList &installerArguments();

    using Progress = std::function<void(double fraction)>;
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;
    using Exit = std::function<void(int code)>;

    Updater(AppConfig &config, NorviApi &api);

    // How the process ends once the installer started, for every new updater: the shell puts its
    // own quit here (tray icon gone, window closed first); QCoreApplication::exit otherwise.
    static Exit &programExit();

    // None when the server answers with a status other than 200; throws when it cannot be
    // reached, times out, or the manifest is not a JSON object, and when it offers a newer build
    // that the publisher's signature does not vouch for (InstallerRejected).
    QCoro::Task<std::optional<UpdateInfo>> check();
    // Verifies the release again, downloads into installerPath() (no more than the signed size, or
    // kMaxInstallerBytes without one, within kInstallerTimeout), checks the file against the
    // signed digest, starts the installer and ends the process. Throws (and leaves no file
    // behind) when any step fails; nothing is started then.
    QCoro::Task<> downloadAndInstall(UpdateInfo info, Progress onProgress = {});

    // The manifest's address: the configured update server, else the backend's origin.
    QCoro::Task<QUrl> manifestUrl();
    static QUrl manifestUrlFor(const QString &server);
    static QString installerPath();

    // Seams for tests; the defaults are the product's.
    void setManifestTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    void setInstallerTimeout(std::chrono::milliseconds timeout) { m_installerTimeout = timeout; }
    // One key or several (comma-separated), in base64.
    void setPublicKey(QByteArray base64) { m_publicKey = std::move(base64); }
    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    void setExit(Exit exit) { m_exit = std::move(exit); }

private:
    AppConfig *m_config;
    NorviApi *m_api;
    std::chrono::milliseconds m_timeout = kManifestTimeout;
    std::chrono::milliseconds m_installerTimeout = kInstallerTimeout;
    QByteArray m_publicKey;
    Launcher m_launcher;
    Exit m_exit;
};
