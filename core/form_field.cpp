/*
 * Builds a form field from the backend's JSON, accepting alternative keys and falling back to
 * defaults.
 */
#include "form_field.h"

FormField FormField::fromJson(const Json &m)
{
    FormField f;
    f.id = jsonOptionalInteger(m, "id").value_or(0);
    f.label = jsonOptionalText(m, "label").value_or(jsonOptionalText(m, "etiqueta").value_or(QString()));
    if (const auto type = jsonOptionalText(m, "type")) f.type = type->toUpper();
    // A "value" that is present but not an array still keeps "options" from being consulted.
    const Json *options = jsonPresent(m, "value");
    if (!options) options = jsonPresent(m, "options");
    if (options && options->is_array())
        for (const Json &option : *options)
            f.options.append(jsonText(option));
    return f;
}
