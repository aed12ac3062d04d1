/*
 * Keeps a period of two calendar dates and loads one agent's report for it into a list that holds
 * a single item. The quick periods and the date picker both pass through setPeriod, which stores
 * the dates and announces them but reads nothing, so each calls load afterwards.
 */
#include "agent_report_screen.h"

#include "calendar_text.h"
#include "report_view.h"

// The clock is read once and m_to copies m_from, so the first period is a single day even around
// midnight. This relies on m_from being declared before m_to.
AgentReportScreen::AgentReportScreen(NorviApi &api, QString agent, QString displayName)
    : m_api(api), m_agent(std::move(agent)), m_displayName(std::move(displayName)),
      m_report(QString(), QStringLiteral("Falha ao carregar: "), this), m_from(today()()), m_to(m_from)
{
    connect(&m_report, &LoadedList::refreshRequested, this, &AgentReportScreen::load);
}

std::function<QDate()> &AgentReportScreen::today()
{
    static std::function<QDate()> clock = [] { return QDate::currentDate(); };
    return clock;
}

QString AgentReportScreen::periodText() const
{
    return isoDate(m_from) + QStringLiteral("  →  ") + isoDate(m_to);
}

void AgentReportScreen::setPeriod(QDate from, QDate to)
{
    m_from = from;
    m_to = to;
    emit periodChanged();
}

void AgentReportScreen::load()
{
    const QString from = isoDate(m_from);
    const QString to = isoDate(m_to);
    run(m_report.load([this, from, to] { return fetch(from, to); }));
}

QCoro::Task<QVariantList> AgentReportScreen::fetch(QString from, QString to)
{
    const Json report = co_await m_api.getAgentReport(m_agent, from, to);
    co_return QVariantList{ReportView::fromJson(report).toVariant()};
}

void AgentReportScreen::quick(int days)
{
    // Calendar days, not 24-hour steps: a daylight-saving change never moves the first day.
    const QDate last = today()();
    // With 7 on 10 March the period runs from 3 to 10 March; 0 gives today alone.
    setPeriod(last.addDays(-days), last);
    load();
}

void AgentReportScreen::pickRange()
{
    run(askRange());
}

QCoro::Task<> AgentReportScreen::askRange()
{
    // Taken before the wait, since the screen may go away while the picker is open; members are
    // touched only after it is checked.
    const auto alive = this->alive();
    const QDate first(2020, 1, 1);
    const QDate last(2035, 1, 1);
    const auto range = co_await dialogs().pickDateRange(m_from, m_to, first, last);
    if (!alive || !range) co_return;
    setPeriod(range->first, range->second);
    load();
}
