/*
 * Saves the messaging lists together with the campaign they were requested for, and gives them
 * back only for that campaign. Reading and writing use the same member names.
 */
#include "wa_cache.h"

namespace {

template <typename Record> QList<Record> cachedList(const Json &cache, const char *key)
{
    QList<Record> records;
    const Json *list = jsonPresent(cache, key);
    // A missing or wrongly typed list reads as empty, without discarding the other lists.
    if (!list || !list->is_array()) return records;
    for (const Json &item : *list)
        if (item.is_object()) records.append(Record::fromJson(item));
    return records;
}

template <typename Record> Json jsonList(const QList<Record> &records)
{
    Json list = Json::array();
    for (const Record &record : records)
        list.push_back(record.toJson());
    return list;
}

} // namespace

std::optional<qint64> WaCache::requestedCampaign(std::optional<qint64> campaign)
{
    // 0 and negative ids mean no campaign, the same as nullopt.
    if (!campaign || *campaign < 1) return std::nullopt;
    return campaign;
}

std::optional<WaCache> WaCache::forCampaign(const Json &cache, std::optional<qint64> campaign)
{
    const Json *owner = jsonMember(cache, "campaign_id");
    // A missing member differs from null: null says the lists belong to no campaign, a missing one
    // says nothing.
    if (!owner) return std::nullopt;
    const std::optional<qint64> mine = requestedCampaign(campaign);
    // A null owner matches a request for 0 or none; owner 7 matches 7 but not 8. An owner that is
    // no integer matches nothing.
    const bool same = owner->is_null() ? !mine : mine && parseInteger(jsonText(*owner)) == mine;
    if (!same) return std::nullopt;
    return WaCache{mine, cachedList<WaInbox>(cache, "inboxes"), cachedList<WaCanned>(cache, "canned"),
                   cachedList<IdName>(cache, "macros")};
}

Json WaCache::toJson() const
{
    Json cache = Json::object();
    cache["campaign_id"] = campaignId ? Json(*campaignId) : Json(nullptr);
    cache["inboxes"] = jsonList(inboxes);
    cache["canned"] = jsonList(canned);
    cache["macros"] = jsonList(macros);
    return cache;
}
