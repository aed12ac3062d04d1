// Platform actions that only remember what was asked, for tests.
#pragma once

#include "platform_actions.h"

#include <QList>
#include <QStringList>

class RecordingActions : public PlatformActions
{
public:
    QList<QUrl> opened;
    QStringList copied;

protected:
    void openUrl(const QUrl &url) override { opened.append(url); }
    void setClipboardText(const QString &text) override { copied.append(text); }
};
