// The agent report as the report screen draws it: cards, the sessions line and the three sections,
// each line with its share for the small bar beside it. Texts are the backend's, as received.
#pragma once

#include "json_text.h"

#include <QVariantMap>

struct ReportLine
{
    QString title;
    QString value;
    double share = 0; // 0..1, the bar's length against the section's largest
};

struct ReportView
{
    QString agentLine;                        // "Agente " + agent; empty when the report names none
    QList<std::pair<QString, QString>> cards; // label, value, in the screen's order
    QString sessionsLine;                     // empty when there were no sessions
    QList<ReportLine> breaks;
    QList<ReportLine> statuses;
    QString tabulationsTotal; // "total " + total
    QList<ReportLine> options;

    static ReportView fromJson(const Json &report);
    QVariantMap toVariant() const;

    // A disposition option's share of the total, rounded half away from zero; 0 without a total.
    static int percentage(const Json *count, const Json *total);
};

// Seconds of an "H:MM:SS" text; none when it is not one.
std::optional<qint64> hmsSeconds(const QString &text);
