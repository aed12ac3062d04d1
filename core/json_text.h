// The two conversions every backend record uses: the text form of a JSON value and
// integer parsing of that text. Keep records on these instead of ad-hoc casts.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

using Json = nlohmann::ordered_json;

// A JSON string as it is; any other value (number, boolean, null, object) as its JSON text.
QString jsonText(const Json &value);

// Decimal integer with an optional sign and nothing else; anything else gives no value.
std::optional<qint64> parseInteger(const QString &text);

// The member `key` of `object` when `object` is an object holding it, else nullptr.
const Json *jsonMember(const Json &object, const char *key);

// The member when present and not null.
const Json *jsonPresent(const Json &object, const char *key);

// Text form of a present, non-null member; none otherwise.
std::optional<QString> jsonOptionalText(const Json &object, const char *key);

// Text form of a member parsed as an integer; none when missing, null or not a number.
std::optional<qint64> jsonOptionalInteger(const Json &object, const char *key);

// Deepest nesting of arrays and objects any answer of the backend needs, with room to spare.
// Deeper documents are refused before they are parsed: copying, printing or freeing one recurses
// once per level and would overflow the stack (1 MB on Windows' main thread).
constexpr int kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in `bytes`, read as JSON text (brackets inside strings
// do not count); stops counting once past `limit`.
int jsonNestingDepth(const QByteArray &bytes, int limit = kMaxJsonDepth);

// Parses UTF-8 JSON text without throwing; a discarded value when it is not JSON or nests deeper
// than kMaxJsonDepth (then `tooDeep` is set when given). One pass: the depth is counted as the
// parser opens each level, and the document is built straight from the bytes.
Json parseJsonText(const QString &text);
Json parseJsonBytes(const QByteArray &bytes, bool *tooDeep = nullptr);

// Compact JSON text, UTF-8.
QByteArray jsonBytes(const Json &value);

inline Json jsonString(const QString &text)
{
    return Json(text.toStdString());
}
inline Json jsonOrNull(const std::optional<QString> &text)
{
    return text ? jsonString(*text) : Json(nullptr);
}
