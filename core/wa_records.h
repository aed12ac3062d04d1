// What the backend offers for sending WhatsApp messages: the inboxes (numbers or channels of the
// messaging service) and the canned responses. Macros are plain IdName records.
#pragma once

#include "json_text.h"

#include <QString>

struct WaInbox
{
    qint64 id = 0;
    QString name;
    QString channel;

    static WaInbox fromJson(const Json &object);
    Json toJson() const;
    // A WhatsApp inbox by its channel ("api") or its name ("wba", "whats"): the one offered first.
    bool isWhatsapp() const;
    bool operator==(const WaInbox &) const = default;
};

struct WaCanned
{
    qint64 id = 0;
    QString shortCode;
    QString content;

    static WaCanned fromJson(const Json &object);
    Json toJson() const;
    bool operator==(const WaCanned &) const = default;
};
