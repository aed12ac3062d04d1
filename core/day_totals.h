// The figures of the agent's day the console keeps in sight, from the agent report: time logged
// in, calls answered, calls in all. Each as the report gives it, or a placeholder.
#pragma once

#include "json_text.h"

#include <QString>

struct DayTotals
{
    QString connected = QStringLiteral("--:--:--"); // "hh:mm:ss"
    QString answered = QStringLiteral("0");
    QString total = QStringLiteral("0");

    // "connection"."hms", "calls"."answered" and "calls"."total"; a section counts only when it
    // is an object.
    static DayTotals fromReport(const Json &report);
    bool operator==(const DayTotals &) const = default;
};
