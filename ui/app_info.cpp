/*
 * Reads the title, version and window size from the AppIdentity constants and finds the logo in
 * the assets folder beside the executable.
 */
#include "app_info.h"

#include "app_identity.h"

#include <QCoreApplication>
#include <QFileInfo>

QString AppInfo::title()
{
    return QString::fromUtf8(AppIdentity::kTitle);
}

QString AppInfo::versionText()
{
    return QStringLiteral("v%1 (build %2)")
        .arg(QString::fromUtf8(AppIdentity::kVersion))
        .arg(AppIdentity::kBuild);
}

QUrl AppInfo::logoSource()
{
    const QString path = assetsDir() + QStringLiteral("/norvi_logo.png");
    // With an empty URL the page has no image to load, rather than a path that fails.
    return QFileInfo::exists(path) ? QUrl::fromLocalFile(path) : QUrl();
}

QSize AppInfo::windowSize()
{
    return AppIdentity::kWindowSize;
}

QString AppInfo::assetsDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
}
