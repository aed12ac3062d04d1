/*
 * Writes a release statement as compact JSON and reads one back, refusing the whole text when a
 * member is missing or malformed. parse checks form only: no signature is verified here.
 */
#include "release_statement.h"

#include "json_text.h"

#include <cctype>

namespace {

bool isHexDigest(const std::string &text)
{
    // Checked before decoding because QByteArray::fromHex skips characters that aren't hex and
    // would give a shorter digest; 64 digits make exactly 32 bytes.
    if (text.size() != 64) return false;
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

QByteArray ReleaseStatement::text() const
{
    // ordered_json keeps the order of insertion, where the plain type would sort the keys.
    // Reordering these assignments changes the bytes that a signature covers.
    nlohmann::ordered_json statement;
    statement["purpose"] = kPurpose;
    statement["build"] = build;
    statement["version"] = version.toStdString();
    statement["sha256"] = sha256.toHex().toStdString();
    if (size) statement["size"] = *size;
    return QByteArray::fromStdString(statement.dump());
}

std::optional<ReleaseStatement> ReleaseStatement::parse(const QByteArray &text)
{
    const Json statement = parseJsonBytes(text);
    if (!statement.is_object()) return std::nullopt;
    const auto purpose = statement.find("purpose");
    const auto build = statement.find("build");
    const auto version = statement.find("version");
    const auto sha256 = statement.find("sha256");
    const auto size = statement.find("size");
    if (purpose == statement.end() || !purpose->is_string() || *purpose != kPurpose) return std::nullopt;
    if (build == statement.end() || !build->is_number_integer() || build->get<qint64>() <= 0)
        return std::nullopt;
    if (version == statement.end() || !version->is_string()) return std::nullopt;
    if (sha256 == statement.end() || !sha256->is_string() || !isHexDigest(sha256->get<std::string>()))
        return std::nullopt;
    // An absent size is accepted, but a null, fractional, zero or negative one refuses the whole
    // statement.
    if (size != statement.end() && (!size->is_number_integer() || size->get<qint64>() <= 0))
        return std::nullopt;
    ReleaseStatement release;
    release.build = build->get<qint64>();
    release.version = QString::fromStdString(version->get<std::string>());
    release.sha256 = QByteArray::fromHex(QByteArray::fromStdString(sha256->get<std::string>()));
    if (size != statement.end()) release.size = size->get<qint64>();
    return release;
}
