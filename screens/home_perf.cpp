// The console's strip of the day's figures, read from the agent report.
#include "home_screen.h"

namespace {

// A member of the report that counts only when it is an object.
const Json *section(const std::optional<Json> &report, const char *key)
{
    const Json *member = report ? jsonMember(*report, key) : nullptr;
    return member && member->is_object() ? member : nullptr;
}

QString figure(const std::optional<Json> &report, const char *sectionKey, const char *key,
               const QString &missing)
{
    const Json *part = section(report, sectionKey);
    const Json *value = part ? jsonPresent(*part, key) : nullptr;
    return value ? jsonText(*value) : missing;
}

} // namespace

QCoro::Task<> HomeScreen::loadPerf()
{
    const auto alive = this->alive();
    try {
        Json report = co_await m_api.getAgentReport(m_agent);
        if (!alive) co_return;
        m_perfReport = std::move(report);
        emit perfChanged();
    } catch (const std::exception &) {
        // the strip keeps the last figures; the next tick tries again
    }
}

QString HomeScreen::perfConnected() const
{
    return figure(m_perfReport, "connection", "hms", QStringLiteral("--:--:--"));
}

QString HomeScreen::perfAnswered() const
{
    return figure(m_perfReport, "calls", "answered", QStringLiteral("0"));
}

QString HomeScreen::perfTotal() const
{
    return figure(m_perfReport, "calls", "total", QStringLiteral("0"));
}
