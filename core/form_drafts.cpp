/*
 * Keeps the drafts of all calls in one JSON object under a single settings key. store and drop
 * read the whole object, edit it in memory and write it back. Exceptions do not reach the caller:
 * store and drop swallow them, and read gives an empty map. The FormDrafts object must outlive its
 * running calls, since they use m_config after resuming.
 */
#include "form_drafts.h"

#include "json_text.h"
#include "settings_keys.h"

namespace {

// {"<call id>": {"values": {"<field id>": "text"}}}, newest last.
QCoro::Task<Json> readAll(AppConfig &config)
{
    const std::optional<QString> text = co_await config.readValue(SettingsKey::formDrafts);
    Json drafts = text ? parseJsonText(*text) : Json();
    // JSON of another shape counts as no drafts, and the next store overwrites it.
    co_return drafts.is_object() ? drafts : Json::object();
}

QCoro::Task<> writeAll(AppConfig &config, const Json &drafts)
{
    co_await config.writeValue(SettingsKey::formDrafts, QString::fromUtf8(jsonBytes(drafts)));
}

} // namespace

QCoro::Task<> FormDrafts::store(qint64 callId, QMap<qint64, QString> values)
{
    Json stored = Json::object();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        stored[std::to_string(it.key())] = jsonString(it.value());
    try {
        Json drafts = co_await readAll(m_config);
        const std::string key = std::to_string(callId);
        // Erasing first lets the new entry go in at the end instead of in its old place. Both this
        // and the trimming from begin() below depend on Json keeping insertion order: with 20
        // drafts held, a new call makes 21 and the first one goes.
        drafts.erase(key);
        Json draft = Json::object();
        draft["values"] = std::move(stored);
        drafts[key] = std::move(draft);
        while (drafts.size() > size_t(kMaxDrafts))
            drafts.erase(drafts.begin());
        co_await writeAll(m_config, drafts);
    } catch (const std::exception &) {
        // a draft is a convenience: the form on screen still holds the values
    }
}

QCoro::Task<> FormDrafts::drop(qint64 callId)
{
    try {
        Json drafts = co_await readAll(m_config);
        if (drafts.erase(std::to_string(callId)) == 0) co_return;
        co_await writeAll(m_config, drafts);
    } catch (const std::exception &) {
    }
}

QCoro::Task<QMap<qint64, QString>> FormDrafts::read(qint64 callId)
{
    QMap<qint64, QString> values;
    Json drafts;
    try {
        drafts = co_await readAll(m_config);
    } catch (const std::exception &) {
        co_return values;
    }
    const Json *draft = jsonMember(drafts, std::to_string(callId).c_str());
    const Json *stored = draft ? jsonMember(*draft, "values") : nullptr;
    if (!stored || !stored->is_object()) co_return values;
    // An entry with a non-integer key or a non-string value is skipped alone, so the rest of the
    // draft still loads.
    for (auto it = stored->begin(); it != stored->end(); ++it) {
        const std::optional<qint64> id = parseInteger(QString::fromStdString(it.key()));
        if (id && it.value().is_string()) values.insert(*id, jsonText(it.value()));
    }
    co_return values;
}
