#include "day_figures.h"

#include "screen.h"

DayFigures::DayFigures(NorviApi &api, QString agent, QObject *parent)
    : ScreenPart(parent), m_api(api), m_agent(std::move(agent))
{
}

QCoro::Task<> DayFigures::load()
{
    if (m_reads.isReading()) co_return;
    // A failed read keeps the last figures; the next tick tries again.
    co_await m_reads.load([this] { return m_api.getAgentReport(m_agent); },
                          [this](Json report) {
                              m_totals = DayTotals::fromReport(report);
                              m_report = std::move(report);
                              emit changed();
                          });
}
