// The WhatsApp lists kept in the settings for the next opening of the same campaign:
// {"campaign_id": <id or null>, "inboxes": [...], "canned": [...], "macros": [...]}.
#pragma once

#include "models.h"
#include "wa_records.h"

#include <QList>
#include <optional>

struct WaCache
{
    std::optional<qint64> campaignId; // as the lists were requested for it
    QList<WaInbox> inboxes;
    QList<WaCanned> canned;
    QList<IdName> macros;

    // The campaign the lists are requested for: none below 1.
    static std::optional<qint64> requestedCampaign(std::optional<qint64> campaign);
    // The lists `cache` keeps for `campaign`; none when it keeps them for another campaign, or was
    // written by a version that did not say which. Elements that are not objects are skipped.
    static std::optional<WaCache> forCampaign(const Json &cache, std::optional<qint64> campaign);
    Json toJson() const;
    bool operator==(const WaCache &) const = default;
};
