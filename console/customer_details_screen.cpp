/*
 * Shows one call's customer data and lets the agent copy it or change its text size. The page's
 * rows are built once, in the constructor, while copyAll() derives them again from the same
 * constant call. Every size change after that goes through setScale(), which rounds, clamps,
 * signals and then starts the save without waiting for it.
 */
#include "customer_details_screen.h"

#include "customer_rows.h"
#include "notices.h"
#include "screen_stack.h"

#include <algorithm>
#include <cmath>

CustomerDetailsScreen::CustomerDetailsScreen(CurrentCall call, AppConfig &config)
    : m_call(std::move(call)), m_config(config), m_scale(config.dashScale())
{
    m_rows.setRows(rowList());
}

QList<std::pair<QString, QString>> CustomerDetailsScreen::rows() const
{
    return customerDetailRows(m_call);
}

QVariantList CustomerDetailsScreen::rowList() const
{
    return RowsModel::labelValueRows(rows());
}

QString CustomerDetailsScreen::scaleText() const
{
    // Rounded, not truncated: 1.15 * 100 falls just under 115 in floating point and would show as
    // 114%.
    return QString::number(std::lround(m_scale * 100)) + u'%';
}

void CustomerDetailsScreen::copy(const QString &label, const QString &value)
{
    copyLabelled(label, value, 1000);
}

void CustomerDetailsScreen::copyAll()
{
    QStringList lines;
    for (const auto &[label, value] : rows())
        lines.append(label + QStringLiteral(": ") + value);
    // With no rows the clipboard keeps what it held.
    if (lines.isEmpty()) return;
    desktop().copyText(lines.join(u'\n'));
    notices().toast(QStringLiteral("Todos os dados copiados"), 1000);
}

void CustomerDetailsScreen::setScale(double value)
{
    // Rounded to the step grid so repeated steps do not drift (1.0 + 0.15 + 0.15 shows 130%).
    const double clamped =
        std::clamp(std::round(value * 100.0) / 100.0, AppConfig::kMinDashScale, AppConfig::kMaxDashScale);
    m_scale = clamped;
    emit scaleChanged();
    run(saveScale(clamped));
}

QCoro::Task<> CustomerDetailsScreen::saveScale(double value)
{
    try {
        co_await m_config.saveDashScale(value);
    } catch (const std::exception &) {
        // not reported here; the scale on screen is already the new one
    }
}

void CustomerDetailsScreen::close()
{
    leave();
}
