/*
 * Keeps JSON records in memory, in creation order, under ids that each store counts up from 1 and
 * doesn't reuse after a removal. The control routes read the live stores, so the collections
 * object must outlive the router.
 */
#include "collection_store.h"

#include "rest_router.h"

Json CollectionStore::list(const Filter &keep) const
{
    Json list = Json::array();
    for (const Json &record : m_records)
        if (!keep || keep(record)) list.push_back(record);
    return list;
}

Json CollectionStore::create(const Json &record)
{
    Json stored = Json::object();
    stored["id"] = m_nextId++;
    // An "id" sent by the client is dropped in favour of the new one. A record that isn't an
    // object is stored as an id alone.
    if (record.is_object())
        for (auto it = record.begin(); it != record.end(); ++it)
            if (it.key() != "id") stored[it.key()] = it.value();
    m_records.append(stored);
    return stored;
}

bool CollectionStore::remove(qint64 id)
{
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (jsonOptionalInteger(m_records[i], "id") != id) continue;
        m_records.removeAt(i);
        return true;
    }
    return false;
}

// The pointer leads into the list itself, so don't keep it across a create or remove.
const Json *CollectionStore::find(qint64 id) const
{
    for (const Json &record : m_records)
        if (jsonOptionalInteger(record, "id") == id) return &record;
    return nullptr;
}

Json SimCollections::json() const
{
    Json all = Json::object();
    for (auto it = m_stores.cbegin(); it != m_stores.cend(); ++it)
        all[it.key().toStdString()] = it.value().list();
    return all;
}

void addCollectionControlRoutes(RestRouter &control, SimCollections &collections)
{
    control.add("GET", "/collections",
                [&collections](const RestRequest &) { return RestAnswer::data(collections.json()); });
    // Asking for an unknown name creates that collection empty, so it then shows up in GET
    // /collections too.
    control.add("GET", "/collections/{}", [&collections](const RestRequest &r) {
        return RestAnswer::data(collections[r.arg(0)].list());
    });
}
