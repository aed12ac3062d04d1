// One piece of extra information kept on a call: a field and its value.
#pragma once

#include "json_text.h"

#include <QString>

struct CallInfoItem
{
    qint64 id = 0; // 0: the backend gave none, and the item cannot be removed
    QString campo;
    QString valor;

    static CallInfoItem fromJson(const Json &object);
    bool operator==(const CallInfoItem &) const = default;
};
