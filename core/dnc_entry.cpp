/*
 * Reads a list entry from JSON, giving each missing member a default instead of failing.
 */
#include "dnc_entry.h"

DncEntry DncEntry::fromJson(const Json &object)
{
    DncEntry entry;
    entry.id = jsonOptionalInteger(object, "id").value_or(0);
    entry.callerId = jsonOptionalText(object, "caller_id").value_or(QString());
    entry.dateIncome = jsonOptionalText(object, "date_income").value_or(QString());
    // Upper-casing lets blocked() match "a" too; an entry without a status counts as blocked.
    entry.status = jsonOptionalText(object, "status").value_or(QStringLiteral("A")).toUpper();
    return entry;
}
