/*
 * Reads a pause reason leniently, with 0 or empty text for a missing id or name, and searches it
 * by plain substring, not by pattern.
 */
#include "break_type.h"

BreakType BreakType::fromJson(const Json &object)
{
    BreakType b;
    b.id = jsonOptionalInteger(object, "id").value_or(0);
    b.name = jsonOptionalText(object, "name").value_or(QString());
    b.description = jsonOptionalText(object, "description");
    return b;
}

bool BreakType::matches(const QString &query) const
{
    return name.contains(query, Qt::CaseInsensitive) ||
           description.value_or(QString()).contains(query, Qt::CaseInsensitive);
}
