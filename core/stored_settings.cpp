/*
 * Converts settings between stored text and typed values, in reader and writer pairs that have to
 * agree on the format. The JSON readers check the shape first and answer nullopt or an empty map
 * when it does not fit; the writers build an object and return its bytes as text.
 */
#include "stored_settings.h"

namespace StoredSettings {

std::optional<double> dashScale(const QString &text, double min, double max)
{
    bool ok = false;
    const double scale = text.toDouble(&ok);
    // Out of range is dropped, not clamped: with limits 0.8 and 1.5, "2" gives nullopt. NaN fails
    // both comparisons.
    if (ok && scale >= min && scale <= max) return scale;
    return std::nullopt;
}

std::optional<AuthResult> session(const QString &text)
{
    if (text.isEmpty()) return std::nullopt;
    const Json value = parseJsonText(text);
    if (!value.is_object()) return std::nullopt;
    // Only DecodeError means a damaged session; other exceptions pass through.
    try {
        return AuthResult::fromJson(value);
    } catch (const DecodeError &) {
        return std::nullopt; // a damaged session is no session
    }
}

QString sessionText(const AuthResult &session)
{
    return QString::fromUtf8(jsonBytes(session.toJson()));
}

QMap<qint64, QString> formDefaults(const QString &text)
{
    QMap<qint64, QString> result;
    if (text.isEmpty()) return result;
    const Json value = parseJsonText(text);
    if (!value.is_object()) return result;
    // {"12": "a", "x": "b"} keeps only 12 -> "a". If two names parse to the same id, the later one
    // replaces the earlier.
    for (auto it = value.begin(); it != value.end(); ++it)
        if (const auto id = parseInteger(QString::fromStdString(it.key())))
            result.insert(*id, jsonText(it.value()));
    return result;
}

QString formDefaultsText(const QMap<qint64, QString> &defaults)
{
    Json object = Json::object();
    // JSON member names are text, so ids are written in decimal for formDefaults to parse back.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        object[std::to_string(it.key())] = jsonString(it.value());
    return QString::fromUtf8(jsonBytes(object));
}

QMap<QString, QString> trustedCertificates(const QString &text)
{
    QMap<QString, QString> trusted;
    const Json value = parseJsonText(text);
    if (!value.is_object()) return trusted;
    for (auto it = value.begin(); it != value.end(); ++it)
        if (it.value().is_string()) trusted.insert(QString::fromStdString(it.key()), jsonText(it.value()));
    return trusted;
}

QString trustedCertificatesText(const QMap<QString, QString> &trusted)
{
    Json object = Json::object();
    for (auto it = trusted.cbegin(); it != trusted.cend(); ++it)
        object[it.key().toStdString()] = jsonString(it.value());
    return QString::fromUtf8(jsonBytes(object));
}

// Checks only the outer object; WaCache::forCampaign checks the campaign and the lists inside.
std::optional<Json> waCache(const QString &text)
{
    if (text.isEmpty()) return std::nullopt;
    Json value = parseJsonText(text);
    if (!value.is_object()) return std::nullopt;
    return value;
}

} // namespace StoredSettings
