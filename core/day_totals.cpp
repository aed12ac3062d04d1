/*
 * Copies three figures from nested report sections over the placeholders that a new DayTotals
 * starts with.
 */
#include "day_totals.h"

namespace {

// Leaves figure untouched when the section or the value is missing, which is how the placeholder
// survives.
void read(const Json &report, const char *sectionKey, const char *key, QString &figure)
{
    const Json *section = jsonMember(report, sectionKey);
    if (!section || !section->is_object()) return;
    if (const Json *value = jsonPresent(*section, key)) figure = jsonText(*value);
}

} // namespace

DayTotals DayTotals::fromReport(const Json &report)
{
    DayTotals totals;
    read(report, "connection", "hms", totals.connected);
    read(report, "calls", "answered", totals.answered);
    read(report, "calls", "total", totals.total);
    return totals;
}
