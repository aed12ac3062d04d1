/*
 * Locates and reads the update manifest, then installs the release it describes. Both check and
 * downloadAndInstall call verifiedRelease, so the install step does not depend on an earlier check
 * of the same record. The installer goes to a temporary file that is deleted if any step throws;
 * it is started only after its size and digest checks, and the exit hook runs last.
 */
#include "updater.h"

#include "installer_verify.h"
#include "settings_keys.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>

namespace {

bool startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

// Removes the file when the download does not get as far as starting it.
class PartialFile
{
public:
    explicit PartialFile(QString path) : m_file(std::move(path)) {}
    ~PartialFile()
    {
        if (m_keep) return;
        // Closed before removal, because Windows does not delete a file that is still open here.
        m_file.close();
        QFile::remove(m_file.fileName());
    }
    QFile &file() { return m_file; }
    void keep() { m_keep = true; }

private:
    QFile m_file;
    bool m_keep = false;
};

// Text made only of spaces counts as absent.
bool present(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

} // namespace

const QStringList &Updater::installerArguments()
{
    static const QStringList arguments{QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                       QStringLiteral("/NORESTART"), QStringLiteral("/CLOSEAPPLICATIONS"),
                                       QStringLiteral("/FORCECLOSEAPPLICATIONS")};
    return arguments;
}

// The exit hook is copied here, so a later change to programExit reaches only updaters built
// afterwards.
Updater::Updater(AppConfig &config, NorviApi &api)
    : m_config(&config), m_api(&api), m_publicKey(builtInUpdateKey()), m_launcher(startDetached),
      m_exit(programExit())
{
}

Updater::Exit &Updater::programExit()
{
    static Exit exit = [](int code) { QCoreApplication::exit(code); };
    return exit;
}

QUrl Updater::manifestUrlFor(const QString &server)
{
    QString base = server.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    if (base.endsWith(kManifestPath)) return QUrl(base);
    return QUrl(base + kManifestPath);
}

QCoro::Task<QUrl> Updater::manifestUrl()
{
    std::optional<QString> server;
    try {
        QString key = SettingsKey::updateServer;
        server = co_await m_config->readValue(std::move(key));
    } catch (const std::exception &) {
        // An unreadable setting falls back to the default server; the installer is verified anyway.
    }
    if (!server || server->trimmed().isEmpty()) {
        const QUrl backend(m_config->baseUrl().value_or(QString()).trimmed());
        server =
            backend
                .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                .toString();
    }
    const QUrl url = manifestUrlFor(*server);
    // An address typed without a scheme, such as "host", parses as a relative path with no host
    // and is refused here.
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http")))
        throw std::runtime_error("endereco do servidor de atualizacao invalido");
    co_return url;
}

QCoro::Task<std::optional<UpdateInfo>> Updater::check()
{
    const QUrl url = co_await manifestUrl();
    QBuffer received;
    received.open(QIODevice::WriteOnly);
    // Arguments are built before the co_await: GCC 12 may destroy temporaries there twice.
    NorviApi::Progress none;
    HttpAnswer answer =
        co_await m_api->download(url, &received, std::move(none), m_timeout, kMaxManifestBytes);
    if (answer.status != 200) co_return std::nullopt;
    // The download wrote into the buffer, so the body is put back into the answer for bodyText to
    // decode with its headers.
    answer.body = received.data();
    bool decoded = false;
    const QString text = NorviApi::bodyText(answer, &decoded);
    if (!decoded) throw std::runtime_error("o manifesto de atualizacao nao pode ser lido");
    const Json manifest = parseJsonText(text);
    if (!manifest.is_object()) throw std::runtime_error("o manifesto de atualizacao nao e um objeto JSON");
    UpdateInfo info = UpdateInfo::fromJson(manifest);
    // Nothing is offered that the publisher did not sign as this very build.
    if (info.isNewer()) verifiedRelease(info, m_publicKey);
    // A record that is not newer is returned too, so the caller has to test isNewer before
    // offering it.
    co_return info;
}

QString Updater::installerPath()
{
    return QDir::toNativeSeparators(QDir(QDir::tempPath()).filePath(kInstallerName));
}

QCoro::Task<> Updater::downloadAndInstall(UpdateInfo info, Progress onProgress)
{
    // What can never pass the checks is refused before anything is fetched.
    const ReleaseStatement release = verifiedRelease(info, m_publicKey);
    if (!present(info.installerUrl))
        throw std::runtime_error("o manifesto nao traz o endereco do instalador");

    const QString path = installerPath();
    // A fresh file, never one left in its place: an exclusive create does not follow links.
    QFile::remove(path);
    // Owns the cleanup from here on: any throw below closes and removes the file.
    PartialFile target(path);
    if (!target.file().open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw std::runtime_error("nao foi possivel gravar o instalador em " + path.toStdString());

    NorviApi::Progress progress = [onProgress](qint64 received, qint64 total) {
        // Without a known total no progress is reported. The cap keeps the fraction at 1.0 if more
        // arrives than announced. The callback is captured by value because it is used while this
        // coroutine is suspended.
        if (total > 0 && onProgress) onProgress(std::min(1.0, double(received) / double(total)));
    };
    QUrl address(*info.installerUrl);
    // The signed size is the tightest limit; without one the limit is 1 GiB.
    const qint64 limit = release.size.value_or(kMaxInstallerBytes);
    const HttpAnswer answer = co_await m_api->download(std::move(address), &target.file(),
                                                       std::move(progress), m_installerTimeout, limit);
    if (answer.status != 200)
        throw std::runtime_error("o servidor respondeu HTTP " + std::to_string(answer.status));
    // The limit bounds a file that is too long; this also catches one that ended early.
    if (release.size && target.file().size() != *release.size)
        throw std::runtime_error("o instalador baixado nao tem o tamanho assinado");
    // Buffered data may fail to reach the disk only now, so the result is checked before closing.
    if (!target.file().flush())
        throw std::runtime_error("nao foi possivel gravar o instalador em " + path.toStdString());
    target.file().close();

    // Reads the closed file by its path, the same path the launcher gets.
    verifyInstallerDigest(path, release.sha256);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    if (!m_launcher(path, installerArguments()))
        throw std::runtime_error("nao foi possivel iniciar o instalador");
    // From here the running installer needs the file, so cleanup is switched off before the
    // process ends.
    target.keep();
    m_exit(0);
}
