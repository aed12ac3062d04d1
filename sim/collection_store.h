// Named lists of records that the simulated backend keeps for the console (callbacks, campaign
// contacts, call information, ...): list, create with a new id, delete by id. Every collection
// is listed on the control endpoint, so tests read back exactly what the console stored.
#pragma once

#include "json_text.h"

#include <QMap>
#include <QString>
#include <functional>

class RestRouter;

class CollectionStore
{
public:
    using Filter = std::function<bool(const Json &)>;

    // The records in the order they were made; only those `keep` accepts when given.
    Json list(const Filter &keep = {}) const;
    // Stores a copy of `record` with a new "id" as its first member; returns the stored record.
    Json create(const Json &record);
    // False when no record has that id.
    bool remove(qint64 id);
    const Json *find(qint64 id) const;
    int size() const { return int(m_records.size()); }

private:
    QList<Json> m_records;
    qint64 m_nextId = 1;
};

class SimCollections
{
public:
    // The collection called `name`, made empty on first use.
    CollectionStore &operator[](const QString &name) { return m_stores[name]; }
    // {"name": [records...], ...}
    Json json() const;

private:
    QMap<QString, CollectionStore> m_stores;
};

// GET /collections (every collection) and GET /collections/{name} on the control endpoint.
void addCollectionControlRoutes(RestRouter &control, SimCollections &collections);
