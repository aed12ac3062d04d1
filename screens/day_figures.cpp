#include "day_figures.h"

#include "screen.h"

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
        m_totals = DayTotals::fromReport(report);
        m_report = std::move(report);
        emit changed();
    } catch (const std::exception &) {
        // the strip keeps the last figures; the next tick tries again
    }
}
