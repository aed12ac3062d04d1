/*
 * Filters stored values against the form's current fields, so values of removed fields or list
 * options are left out.
 */
#include "form_values.h"

namespace {

bool isList(const FormField &field)
{
    return field.type == QStringLiteral("LIST");
}

} // namespace

QMap<qint64, QString> formDefaultsFor(const QList<FormField> &fields, const QMap<qint64, QString> &saved)
{
    QMap<qint64, QString> values;
    for (const FormField &field : fields) {
        const QString value = saved.value(field.id);
        // saved.value() gives empty text for an unknown field, so this check covers absent values
        // too.
        if (value.isEmpty()) continue;
        if (isList(field) && !field.options.contains(value)) continue;
        values[field.id] = value;
    }
    return values;
}

QList<std::pair<qint64, QString>> formDraftFor(const QList<FormField> &fields,
                                               const QMap<qint64, QString> &draft)
{
    QList<std::pair<qint64, QString>> values;
    for (const FormField &field : fields) {
        // Unlike the defaults, an empty text is kept here, so a field the agent cleared stays
        // distinct from one without a draft.
        if (!draft.contains(field.id)) continue;
        const QString text = draft.value(field.id);
        if (isList(field) && !text.isEmpty() && !field.options.contains(text)) continue;
        values.append({field.id, text});
    }
    return values;
}
