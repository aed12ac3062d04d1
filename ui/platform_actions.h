// What the console asks of the desktop: a web address in the system browser, text on the
// clipboard. Behind this seam so tests record the requests instead of opening a browser.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Only absolute http/https addresses with a host reach the browser: addresses come from the
// backend, and any other scheme would hand a file or a program to the desktop.
std::optional<QUrl> browsableAddress(const QString &address);

class PlatformActions
{
public:
    virtual ~PlatformActions() = default;

    // False, and nothing opened, when the address is not browsable (see browsableAddress).
    bool openInBrowser(const QString &address);
    void copyText(const QString &text) { setClipboardText(text); }

protected:
    virtual void openUrl(const QUrl &url) = 0;
    virtual void setClipboardText(const QString &text) = 0;
};

// The real desktop: QDesktopServices and the application clipboard.
class SystemActions : public PlatformActions
{
protected:
    void openUrl(const QUrl &url) override;
    void setClipboardText(const QString &text) override;
};
