// The agent's performance over a period of calendar days, as the backend computes it, with the
// quick periods (today, 7 and 30 days) and a date-range picker.
#pragma once

#include "loaded_list.h"
#include "norvi_api.h"
#include "screen.h"

#include <QDate>
#include <functional>

class AgentReportScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    // One item when loaded: the report as the page draws it (see ReportView).
    Q_PROPERTY(LoadedList *report READ report CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString periodText READ periodText NOTIFY periodChanged)

public:
    AgentReportScreen(NorviApi &api, QString agent, QString displayName);
    QString page() const override { return QStringLiteral("AgentReportPage"); }
    // Reads as the stack puts it on show.
    void entered() override { load(); }

    // Clock seam: today's local date.
    static std::function<QDate()> &today();

    LoadedList *report() { return &m_report; }
    QString displayName() const { return m_displayName; }
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    QString periodText() const;

    Q_INVOKABLE void load();
    // Today as the last day and `days` calendar days before it as the first.
    Q_INVOKABLE void quick(int days);
    Q_INVOKABLE void pickRange();
    Q_INVOKABLE void close() { leave(); }

signals:
    void periodChanged();

private:
    QCoro::Task<QVariantList> fetch(QString from, QString to);
    QCoro::Task<> askRange();
    void setPeriod(QDate from, QDate to);

    NorviApi &m_api;
    const QString m_agent;
    const QString m_displayName;
    LoadedList m_report;
    QDate m_from;
    QDate m_to;
};
