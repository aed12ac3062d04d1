// The console's strip of the agent's day: time logged in, calls answered, calls in all, read
// from the agent report every 45 s. A failed read keeps the last figures.
#pragma once

#include "day_totals.h"
#include "json_text.h"
#include "load_tracker.h"
#include "norvi_api.h"
#include "screen_part.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <optional>

class DayFigures : public ScreenPart
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the console")
    Q_PROPERTY(QString connected READ connected NOTIFY changed)
    Q_PROPERTY(QString answered READ answered NOTIFY changed)
    Q_PROPERTY(QString total READ total NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kRefresh{45000};

    // Reads for `agent` through `api`; nothing is kept once the screen `parent` belongs to left,
    // and an older answer never replaces a newer one.
    DayFigures(NorviApi &api, QString agent, QObject *parent);

    // One read of the report; nothing while the last one still runs.
    QCoro::Task<> load();

    QString connected() const { return m_totals.connected; } // "hh:mm:ss", or "--:--:--" before any figure
    QString answered() const { return m_totals.answered; }   // a count, "0" before any figure
    QString total() const { return m_totals.total; }
    const std::optional<Json> &report() const { return m_report; }

signals:
    void changed();

private:
    NorviApi &m_api;
    const QString m_agent;
    std::optional<Json> m_report;
    DayTotals m_totals;
    LoadTracker m_reads{QString(), this};
};
