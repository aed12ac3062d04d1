/*
 * Checks an address before handing it to the virtual openUrl, so a substitute desktop receives
 * only requests that passed the same checks.
 */
#include "platform_actions.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

std::optional<QUrl> browsableAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // Text without a scheme, such as "page/a", parses as relative and stops here.
    if (!url.isValid() || url.isRelative()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") return std::nullopt;
    // "http:page" has an accepted scheme but no host.
    if (url.host().isEmpty()) return std::nullopt;
    return url;
}

bool PlatformActions::openInBrowser(const QString &address)
{
    const std::optional<QUrl> url = browsableAddress(address);
    if (!url) return false;
    openUrl(*url);
    return true;
}

void SystemActions::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void SystemActions::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
