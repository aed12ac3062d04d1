/*
 * Writes a chunk header as text and reads it back; the prefix alone decides whether a stored value
 * is treated as a header or as plain text.
 */
#include "chunk_header.h"

#include "json_text.h"

#include <QStringList>

namespace {

const QString kHeaderPrefix = QStringLiteral("\x01norvi-chunks:");

} // namespace

bool ChunkHeader::looksLikeHeader(const QString &value)
{
    return value.startsWith(kHeaderPrefix);
}

std::optional<ChunkHeader> ChunkHeader::parse(const QString &text)
{
    if (!looksLikeHeader(text)) return std::nullopt;
    const QStringList parts = text.mid(kHeaderPrefix.size()).split(u':');
    if (parts.size() != 2) return ChunkHeader{};
    const auto count = parseInteger(parts[0]);
    // The range is tested before the cast to int, so an oversized count yields the damaged header
    // and is never narrowed.
    if (!count || *count <= 0 || *count > kMaxCount) return ChunkHeader{};
    return ChunkHeader{int(*count), parts[1].toLatin1()};
}

QString ChunkHeader::text() const
{
    return kHeaderPrefix + QString::number(count) + u':' + QString::fromLatin1(digest);
}
