// The publisher's signed statement about one release: which build and version it is and the
// SHA-256 of its installer. The signing tool writes it and the console reads it; the exact bytes
// are what is signed, so the text is carried in the manifest as it was signed.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct ReleaseStatement
{
    // Marks the text as an update statement, so a signature over it means nothing elsewhere.
    static constexpr const char *kPurpose = "norvi-radavazoro-update";

    qint64 build = 0;
    QString version;
    QByteArray sha256; // the 32 bytes
    // The installer's length in bytes. Statements signed before it was added have none; the
    // download of their installer is bounded by the console's own limits instead.
    std::optional<qint64> size;

    // Compact JSON with the members in a fixed order: purpose, build, version, sha256 (hex), and
    // size when known.
    QByteArray text() const;
    // None unless `text` is a statement of this purpose with a positive build, a version and a
    // 64-digit hex digest, and a positive integer size when it has one.
    static std::optional<ReleaseStatement> parse(const QByteArray &text);
};
