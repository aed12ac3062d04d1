// One field of a call's disposition form, as the backend defines it.
#pragma once

#include "json_text.h"

#include <QStringList>

struct FormField
{
    qint64 id = 0;
    QString label;
    QString type = QStringLiteral("TEXT"); // upper case
    QStringList options;

    static FormField fromJson(const Json &object);
    bool isInput() const { return type != QStringLiteral("LABEL"); }
    bool operator==(const FormField &) const = default;
};
