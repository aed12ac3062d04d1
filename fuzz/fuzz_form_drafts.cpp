// The disposition form's values read back from the protected store, which another version of the
// program may have written: the drafts of unsaved values kept per call, and the values last saved.
// The input is the stored drafts, then after a NUL the form's fields as the backend sends them,
// then after another NUL the stored saved values. A draft reads the same twice and never throws;
// a draft stored reads back as written, one dropped reads as none, and the other calls' drafts stay
// as they were unless the oldest made room. The values a form starts with fit its fields.
#include "app_config.h"
#include "form_drafts.h"
#include "form_values.h"

#include <QByteArray>
#include <QSet>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void require(bool condition)
{
    if (!condition) std::abort();
}

// A store that answers at once, so every operation on it ends before the call returns.
class InstantStore : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = values.constFind(key);
        co_return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }

    QMap<QString, QString> values;
};

template <typename T> QCoro::Task<> into(QCoro::Task<T> task, std::optional<T> *result)
{
    *result = co_await std::move(task);
}

QCoro::Task<> into(QCoro::Task<> task, bool *finished)
{
    co_await std::move(task);
    *finished = true;
}

// What `task` gives; it has ended by now, since the store answers at once.
template <typename T> T ended(QCoro::Task<T> task)
{
    std::optional<T> result;
    into(std::move(task), &result);
    require(result.has_value());
    return std::move(*result);
}

void ended(QCoro::Task<> task)
{
    bool finished = false;
    into(std::move(task), &finished);
    require(finished);
}

// The fields of a form as the backend's answer holds them: the list itself or its "fields".
QList<FormField> formFields(const QByteArray &bytes)
{
    const Json answer = parseJsonBytes(bytes);
    const Json *list = answer.is_object() ? jsonPresent(answer, "fields") : &answer;
    QList<FormField> fields;
    if (list && list->is_array())
        for (const Json &field : *list)
            if (field.is_object()) fields.append(FormField::fromJson(field));
    return fields;
}

// Whether one of `fields` with `id` may hold `text`.
bool fits(const QList<FormField> &fields, qint64 id, const QString &text)
{
    for (const FormField &field : fields)
        if (field.id == id && (field.type != u"LIST" || text.isEmpty() || field.options.contains(text)))
            return true;
    return false;
}

// The call ids the stored drafts name, the form's field ids and a few more.
QList<qint64> callIds(const QString &stored, const QList<FormField> &fields)
{
    QSet<qint64> ids{0, 1, -1};
    const Json drafts = parseJsonText(stored);
    if (drafts.is_object())
        for (auto it = drafts.begin(); it != drafts.end() && ids.size() < 12; ++it)
            if (const auto id = parseInteger(QString::fromStdString(it.key()))) ids.insert(*id);
    for (const FormField &field : fields.mid(0, 4))
        ids.insert(field.id);
    return ids.values();
}

void checkFormStart(AppConfig &config, FormDrafts &drafts, const QList<FormField> &fields,
                    const QList<qint64> &ids)
{
    const QMap<qint64, QString> saved = ended(config.loadFormDefaults());
    const QMap<qint64, QString> start = formDefaultsFor(fields, saved);
    for (auto it = start.cbegin(); it != start.cend(); ++it)
        require(!it.value().isEmpty() && saved.value(it.key()) == it.value() &&
                fits(fields, it.key(), it.value()));
    for (const qint64 id : ids) {
        const QMap<qint64, QString> draft = ended(drafts.read(id));
        for (const auto &[fieldId, text] : formDraftFor(fields, draft))
            require(draft.value(fieldId) == text && fits(fields, fieldId, text));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const QString stored = QString::fromUtf8(parts.value(0));
    const QList<FormField> fields = formFields(parts.value(1));

    auto owned = std::make_unique<InstantStore>();
    InstantStore &store = *owned;
    store.values.insert(SettingsKey::formDrafts, stored);
    if (parts.size() > 2) store.values.insert(SettingsKey::formDefaults, QString::fromUtf8(parts.value(2)));
    AppConfig config(std::move(owned));
    FormDrafts drafts(config);

    const QList<qint64> ids = callIds(stored, fields);
    QMap<qint64, QMap<qint64, QString>> before;
    for (const qint64 id : ids) {
        before.insert(id, ended(drafts.read(id)));
        require(ended(drafts.read(id)) == before.value(id));
    }
    checkFormStart(config, drafts, fields, ids);

    // Each call's draft stored again, then one with values of the input's own text.
    const QString text = stored.left(512);
    for (const qint64 id : ids) {
        QMap<qint64, QString> values = before.value(id);
        if (id == ids.first()) values.insert(id, text);
        ended(drafts.store(id, values));
        require(ended(drafts.read(id)) == values);
        const Json kept = parseJsonText(store.values.value(SettingsKey::formDrafts));
        require(kept.is_object() && kept.size() <= size_t(FormDrafts::kMaxDrafts));
        require((--kept.end()).key() == std::to_string(id)); // the newest last
        for (const qint64 other : ids) {
            if (other == id) continue;
            const QMap<qint64, QString> now = ended(drafts.read(other));
            require(kept.contains(std::to_string(other)) ? now == before.value(other) : now.isEmpty());
        }
        before.insert(id, values);
    }

    const qint64 dropped = ids.last();
    ended(drafts.drop(dropped));
    require(ended(drafts.read(dropped)).isEmpty());
    for (const qint64 other : ids)
        if (other != dropped) require(ended(drafts.read(other)) == before.value(other));
    return 0;
}
