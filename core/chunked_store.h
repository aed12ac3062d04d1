// Splits values above 2 KB into chunks on an inner store. Windows' credential store refuses
// a credential over 2560 bytes; the same layout is used on every platform so it is tested here.
#pragma once

#include "secure_store.h"

#include <memory>

class ChunkedStore : public SecureStore
{
public:
    static constexpr int kChunkBytes = 2048;

    explicit ChunkedStore(std::unique_ptr<SecureStore> inner);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    static QString chunkKey(const QString &key, int index);

private:
    QCoro::Task<int> storedChunkCount(const QString &key);
    QCoro::Task<> removeChunks(const QString &key, int from, int to);

    std::unique_ptr<SecureStore> m_inner;
};
