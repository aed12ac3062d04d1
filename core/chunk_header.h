// The entry a chunked value leaves under its own key: "\x01norvi-chunks:<count>:<sha256 hex>",
// naming how many chunks hold the value and the digest of the whole UTF-8 value.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct ChunkHeader
{
    static constexpr int kMaxCount = 100000;

    int count = 0; // 0: a damaged header, nothing readable
    QByteArray digest;

    // None for a plain value; a header with count 0 when it starts like one but is damaged.
    static std::optional<ChunkHeader> parse(const QString &text);
    QString text() const;
    static bool looksLikeHeader(const QString &value);
};
