// One entry of the call center's do-not-call list, read leniently.
#pragma once

#include "json_text.h"

#include <QString>

struct DncEntry
{
    qint64 id = 0; // 0: no usable id, the entry cannot be removed
    QString callerId;
    QString dateIncome;
    QString status; // upper-cased; "A" when missing

    static DncEntry fromJson(const Json &object);
    bool blocked() const { return status == QStringLiteral("A"); }
    bool operator==(const DncEntry &) const = default;
};
