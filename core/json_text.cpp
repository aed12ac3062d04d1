/*
 * Reads members, text and integers out of JSON values, and parses or prints whole documents. The
 * member helpers build on one another: a lookup gives a pointer, null is filtered out, and the
 * optional forms go through the text form, so the number 42 and the string "42" read alike.
 * Parsing feeds the library's events to a depth-counting builder; failure comes back as a
 * discarded value, which callers must test for.
 */
#include "json_text.h"

#include <algorithm>

QString jsonText(const Json &value)
{
    if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string &>());
    // Strings may hold invalid UTF-8; the replace handler writes U+FFFD where the strict default
    // would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The characters are checked by hand because toLongLong alone would also accept surrounding white
// space. "-7" and "+7" give values, while "-", "+-7", " 7" and "7.0" give none.
std::optional<qint64> parseInteger(const QString &text)
{
    if (text.isEmpty()) return std::nullopt;
    int start = (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    for (int i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    bool ok = false;
    // QString::toLongLong rejects a leading '+', so strip it first.
    const qint64 value = (text.front() == u'+' ? text.mid(1) : text).toLongLong(&ok, 10);
    // Digits alone can still overflow 64 bits: "9223372036854775808", one past the largest value,
    // ends here.
    if (!ok) return std::nullopt;
    return value;
}

// The pointer refers into `object`, so it holds only while that value lives and is unchanged.
const Json *jsonMember(const Json &object, const char *key)
{
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json *jsonPresent(const Json &object, const char *key)
{
    const Json *member = jsonMember(object, key);
    return member && !member->is_null() ? member : nullptr;
}

std::optional<QString> jsonOptionalText(const Json &object, const char *key)
{
    if (const Json *member = jsonPresent(object, key)) return jsonText(*member);
    return std::nullopt;
}

std::optional<qint64> jsonOptionalInteger(const Json &object, const char *key)
{
    if (const Json *member = jsonPresent(object, key)) return parseInteger(jsonText(*member));
    return std::nullopt;
}

int jsonNestingDepth(const QByteArray &bytes, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            deepest = std::max(deepest, ++depth);
            // With a limit of 64 the 65th nested bracket returns 65 at once, so a result above
            // `limit` means too deep, not the true depth.
            if (deepest > limit) return deepest;
            break;
        case ']':
        case '}':
            // An unbalanced close is the parser's to refuse.
            if (depth > 0) --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

namespace {

// The library's own document builder, refusing a level past kMaxJsonDepth as it is opened.
class DepthBoundDocument : public nlohmann::detail::json_sax_dom_parser<Json>
{
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    explicit DepthBoundDocument(Json &result) : Base(result, false) {}

    // sax_parse is a template over the handler's type, so these are called although they only hide
    // the base's non-virtual methods. A false return stops the parser before the base builds the
    // level.
    bool start_object(std::size_t size) { return enter() && Base::start_object(size); }
    bool start_array(std::size_t size) { return enter() && Base::start_array(size); }
    bool end_object()
    {
        --m_depth;
        return Base::end_object();
    }
    bool end_array()
    {
        --m_depth;
        return Base::end_array();
    }

    bool tooDeep = false;

private:
    bool enter()
    {
        if (++m_depth <= kMaxJsonDepth) return true;
        tooDeep = true;
        return false;
    }

    int m_depth = 0;
};

} // namespace

Json parseJsonBytes(const QByteArray &bytes, bool *tooDeep)
{
    Json result;
    DepthBoundDocument document(result);
    const bool parsed = Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &document);
    if (tooDeep) *tooDeep = document.tooDeep;
    // What was built before a failure is dropped here, level by level, within the bound.
    if (!parsed) return Json(Json::value_t::discarded);
    return result;
}

Json parseJsonText(const QString &text)
{
    return parseJsonBytes(text.toUtf8());
}

QByteArray jsonBytes(const Json &value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}
