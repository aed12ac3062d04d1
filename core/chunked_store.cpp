#include "chunked_store.h"

#include "chunk_header.h"

#include <QCryptographicHash>

// The entry under the key itself holds either the plain value or a header naming the chunks
// (ChunkHeader). The digest makes a partial or mixed chunk set read as missing, never as a
// truncated value.
namespace {

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace

ChunkedStore::ChunkedStore(std::unique_ptr<SecureStore> inner) : m_inner(std::move(inner)) {}

QString ChunkedStore::chunkKey(const QString &key, int index)
{
    return key + QStringLiteral("#chunk") + QString::number(index);
}

QCoro::Task<std::optional<QString>> ChunkedStore::read(QString key)
{
    const std::optional<QString> head = co_await m_inner->read(key);
    if (!head) co_return std::nullopt;
    const std::optional<ChunkHeader> header = ChunkHeader::parse(*head);
    if (!header) co_return head;
    if (header->count == 0) co_return std::nullopt;

    QByteArray joined;
    for (int i = 0; i < header->count; ++i) {
        const std::optional<QString> chunk = co_await m_inner->read(chunkKey(key, i));
        if (!chunk) co_return std::nullopt;
        // Chunks hold base64 so a cut never falls inside a UTF-8 sequence.
        joined += QByteArray::fromBase64(chunk->toLatin1());
    }
    if (digestOf(joined) != header->digest) co_return std::nullopt;
    co_return QString::fromUtf8(joined);
}

QCoro::Task<int> ChunkedStore::storedChunkCount(const QString &key)
{
    const std::optional<QString> head = co_await m_inner->read(key);
    if (!head) co_return 0;
    const std::optional<ChunkHeader> header = ChunkHeader::parse(*head);
    co_return header ? header->count : 0;
}

QCoro::Task<> ChunkedStore::removeChunks(const QString &key, int from, int to)
{
    for (int i = from; i < to; ++i)
        co_await m_inner->remove(chunkKey(key, i));
}

QCoro::Task<> ChunkedStore::write(QString key, QString value)
{
    const int previous = co_await storedChunkCount(key);
    const QByteArray bytes = value.toUtf8();
    if (bytes.size() <= kChunkBytes && !ChunkHeader::looksLikeHeader(value)) {
        co_await m_inner->write(key, value);
        co_await removeChunks(key, 0, previous);
        co_return;
    }
    const QByteArray encoded = bytes.toBase64();
    const int count = int((encoded.size() + kChunkBytes - 1) / kChunkBytes);
    for (int i = 0; i < count; ++i)
        co_await m_inner->write(chunkKey(key, i),
                                QString::fromLatin1(encoded.mid(qsizetype(i) * kChunkBytes, kChunkBytes)));
    // Built before the co_await: g++ 12 mishandles a braced temporary inside the awaited expression.
    const QString header = ChunkHeader{count, digestOf(bytes)}.text();
    co_await m_inner->write(key, header);
    co_await removeChunks(key, count, previous);
}

QCoro::Task<> ChunkedStore::remove(QString key)
{
    const int previous = co_await storedChunkCount(key);
    co_await m_inner->remove(key);
    co_await removeChunks(key, 0, previous);
}
