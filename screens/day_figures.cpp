#include "day_figures.h"

#include "screen.h"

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

DayFigures::DayFigures(NorviApi &api, QString agent, Screen &console)
    : QObject(&console), m_api(api), m_agent(std::move(agent)), m_console(console)
{
}

QCoro::Task<> DayFigures::load()
{
    const auto alive = m_console.alive();
    try {
        Json report = co_await m_api.getAgentReport(m_agent);
        if (!alive) co_return;
        m_report = std::move(report);
        emit changed();
    } catch (const std::exception &) {
        // the strip keeps the last figures; the next tick tries again
    }
}

QString DayFigures::connected() const
{
    return figure(m_report, "connection", "hms", QStringLiteral("--:--:--"));
}

QString DayFigures::answered() const
{
    return figure(m_report, "calls", "answered", QStringLiteral("0"));
}

QString DayFigures::total() const
{
    return figure(m_report, "calls", "total", QStringLiteral("0"));
}
