/*
 * Turns a percentage into a text size factor, taken from the environment variable when that is
 * set, else from the Windows registry, and 1 on other systems.
 */
#include "text_scale.h"

#include <QSettings>
#include <algorithm>
#include <cmath>

double textScaleFromPercent(const QString &percent)
{
    bool ok = false;
    const double value = percent.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return 1.0;
    return std::clamp(value, 100.0, 225.0) / 100.0;
}

double systemTextScale()
{
    const QString forced = qEnvironmentVariable("NORVI_TEXT_SCALE");
    if (!forced.isEmpty()) return textScaleFromPercent(forced);
#ifdef Q_OS_WIN
    const QSettings accessibility(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Accessibility"),
                                  QSettings::NativeFormat);
    return textScaleFromPercent(accessibility.value(QStringLiteral("TextScaleFactor"), 100).toString());
#else
    return 1.0;
#endif
}
