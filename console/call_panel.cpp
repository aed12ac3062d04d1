/*
 * Holds the current call and derives what the panel shows from it. setCall() replaces the call,
 * passes it to the watch, rebuilds the rows and only then signals, so listeners find them all in
 * step. The text size is read from the configuration separately, on request.
 */
#include "call_panel.h"

#include "customer_rows.h"

CallPanel::CallPanel(AppConfig &config, QObject *parent) : ScreenPart(parent), m_config(config) {}

bool CallPanel::hasComplementary(const CurrentCall &call)
{
    return hasComplementaryData(call);
}

void CallPanel::setCall(std::optional<CurrentCall> call)
{
    // Worked out before m_call is replaced. The same id again is an update, not an arrival; a call
    // that follows none counts as new even without an id.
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
    QStringList shown;
    for (const QVariant &entry : rows())
        shown.append(entry.toMap().value("value").toString());
    return QStringLiteral("Nova chamada: ") + shown.join(QStringLiteral(", "));
}

void CallPanel::copy(const QString &label, const QString &value)
{
    copyLabelled(label, value);
}

void CallPanel::openCustomerDetails()
{
    if (m_call && onScreen()) emit detailsRequested(*m_call);
}
