// An in-memory store: the unit tests' store, with failures that can be switched on per key.
#pragma once

#include "secure_store.h"

#include <QMap>
#include <QSet>

class MemoryStore : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QMap<QString, QString> values;
    QSet<QString> failingReads;
    QSet<QString> failingWrites;
    bool failAll = false;
    int delayMs = 0; // each operation waits this long first, as a slow keyring would
    QStringList log; // "read key", "write key", "remove key" in order

private:
    QCoro::Task<> pause() const;
};
