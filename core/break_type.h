// One pause reason the backend offers.
#pragma once

#include "json_text.h"

#include <QString>
#include <optional>

struct BreakType
{
    qint64 id = 0;
    QString name;
    std::optional<QString> description;

    static BreakType fromJson(const Json &object);
    // The picker's search: `query` found in the name or the description, whatever the case;
    // an empty query matches every break.
    bool matches(const QString &query) const;
};
