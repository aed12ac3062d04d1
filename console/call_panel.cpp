#include "call_panel.h"

#include "customer_details_screen.h"
#include "customer_rows.h"
#include "notices.h"
#include "platform_actions.h"
#include "screen_stack.h"

CallPanel::CallPanel(AppConfig &config, Screen &console)
    : QObject(&console), m_config(config), m_console(console)
{
}

bool CallPanel::hasComplementary(const CurrentCall &call)
{
    return hasComplementaryData(call);
}

void CallPanel::setCall(std::optional<CurrentCall> call)
{
    const bool arrived = call && (!m_call || m_call->callId != call->callId);
    m_call = std::move(call);
    m_watch.follow(m_call);
    m_rows.setRows(rows());
    emit changed();
    if (arrived) emit callArrived(announcement());
}

void CallPanel::readTextScale()
{
    const double scale = m_config.dashScale();
    if (scale == m_textScale) return;
    m_textScale = scale;
    emit textScaleChanged();
}

QVariantList CallPanel::rows() const
{
    return m_call ? RowsModel::labelValueRows(callPanelRows(*m_call)) : QVariantList();
}

QString CallPanel::detailsLabel() const
{
    if (!m_call || !hasComplementary(*m_call)) return {};
    QString label = QStringLiteral("Ver dados do cliente");
    if (!m_call->fields.empty()) label += QStringLiteral(" (%1)").arg(m_call->fields.size());
    return label;
}

QString CallPanel::announcement() const
{
    if (!m_call) return {};
    QString text = QStringLiteral("Nova chamada");
    for (const QVariant &entry : rows())
        text += QStringLiteral(", ") + entry.toMap().value("value").toString();
    return text;
}

void CallPanel::copy(const QString &label, const QString &value)
{
    m_console.copyLabelled(label, value);
}

void CallPanel::openCustomerDetails()
{
    if (m_call) m_console.run(openDetails());
}

QCoro::Task<> CallPanel::openDetails()
{
    const auto alive = m_console.alive();
    co_await m_console.stack().push(new CustomerDetailsScreen(*m_call, m_config));
    if (alive) readTextScale(); // the details screen may have changed it
}
