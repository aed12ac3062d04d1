/*
 * Reads the demo values from the given environment, with the URL acting as the switch for all of
 * them.
 */
#include "demo_fill.h"

std::optional<DemoFill> demoFill(const QProcessEnvironment &environment)
{
    const QString url = environment.value(QStringLiteral("NORVI_DEMO_URL")).trimmed();
    if (url.isEmpty()) return std::nullopt;
    // The other three may be empty and are passed on untrimmed.
    return DemoFill{url, environment.value(QStringLiteral("NORVI_DEMO_API_KEY")),
                    environment.value(QStringLiteral("NORVI_DEMO_ECCP_USER")),
                    environment.value(QStringLiteral("NORVI_DEMO_ECCP_PASSWORD"))};
}
