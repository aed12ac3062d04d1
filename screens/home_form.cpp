// The console's disposition form: loading with defaults, the required-field check, saving, the
// pending form, and drafts of unsaved values that survive a restart.
#include "home_screen.h"
#include "settings_keys.h"

#include <QTimer>

namespace {

// storeDraft trims to this count after adding an entry: with 20 calls stored, a new one makes 21
// and one is removed from the front.
constexpr int kMaxDrafts = 20;

// Drafts: {"<call id>": {"values": {"<field id>": "text"}}}, newest last, at most kMaxDrafts.
QCoro::Task<Json> readDrafts(AppConfig &config)
{
    // Missing text, or text that parses to anything but an object, yields an empty object, so
    // callers can erase and index without checking. A read or parse that throws passes through to
    // the caller, and each of the three callers runs this inside a try.
    const std::optional<QString> text = co_await config.readValue(SettingsKey::formDrafts);
    Json drafts = text ? parseJsonText(*text) : Json();
    co_return drafts.is_object() ? drafts : Json::object();
}

} // namespace

// loadFormFor reads the defaults when its fields arrive, so a form already filled is not changed
// by this load. After a failed read the map is empty and fields start blank.
QCoro::Task<> HomeScreen::loadDefaults()
{
    // Taken before the first suspension, because the screen can be destroyed while the coroutine
    // waits; it is tested before the result is written to a member.
    const auto alive = this->alive();
    QMap<qint64, QString> defaults;
    try {
        defaults = co_await m_config.loadFormDefaults();
    } catch (const std::exception &) {
        // unreadable defaults are no defaults
    }
    if (!alive) co_return;
    m_formDefaults = defaults;
    emit formChanged();
}

// The call must have a callId and at least one form id, since both are used unchecked here;
// callers test hasFormIds first. It is passed by value so the coroutine keeps its own copy across
// suspensions.
QCoro::Task<> HomeScreen::loadFormFor(CurrentCall call)
{
    const auto alive = this->alive();
    // This has to come before the members are cleared: storeDraft copies the call id and values
    // before it first suspends, so the draft still belongs to the old form.
    if (m_draftTimer.isActive()) {
        m_draftTimer.stop();
        run(storeDraft()); // the replaced form's last keystrokes
    }
    // A later load or a successful save raises the counter, which makes this load's answer stale.
    // If load A takes 5 and load B takes 6, A's late answer finds 5 != 6 and is dropped, whichever
    // arrives first.
    const quint64 generation = ++m_formGeneration;
    m_formCall = call;
    m_formFields.clear();
    m_formValues.clear();
    m_formLoading = true;
    emit formChanged();
    emit formFieldsChanged();
    emit formValuesChanged();
    try {
        const QList<FormField> fields = co_await m_api.getFormFields(call.formIds.first());
        if (!alive || generation != m_formGeneration) co_return;
        for (const FormField &field : fields) {
            const QString d = m_formDefaults.value(field.id);
            if (d.isEmpty()) continue;
            // A remembered choice that the list does not offer is left out, so the field stays
            // unset and the required-field check can still ask for it.
            if (field.type == QStringLiteral("LIST") && !field.options.contains(d)) continue;
            m_formValues[field.id] = d;
        }
        m_formFields = fields;
        m_formLoading = false;
        emit formChanged();
        emit formFieldsChanged();
        emit formValuesChanged();
        // Runs after the fields are in place because restoreDraft walks m_formFields, and after
        // the defaults so that drafted values override them.
        co_await restoreDraft(*call.callId);
    } catch (const std::exception &e) {
        if (!alive || generation != m_formGeneration) co_return;
        m_formLoading = false;
        emit formChanged();
        toast(prefixedFailure(e, QStringLiteral("Falha ao carregar o formulario: ")));
    }
}

void HomeScreen::setFormValue(const QString &fieldId, const QString &value)
{
    const auto id = parseInteger(fieldId);
    // Edits are refused while saving: the request already carries a copy of the values, and
    // success clears the form.
    if (!id || !m_formCall || m_saving) return;
    // value() gives an empty string for an absent key too, so contains() tells a field never set
    // from one set to empty. The first empty value for an absent key is therefore stored.
    if (m_formValues.value(*id) == value && m_formValues.contains(*id)) return;
    m_formValues[*id] = value;
    emit formValuesChanged();
    scheduleDraft();
}

void HomeScreen::saveTabulacao()
{
    if (!m_saving) run(saveForm());
}

QCoro::Task<> HomeScreen::saveForm()
{
    if (!m_formCall || !m_formCall->campaignId || !m_formCall->callId) co_return;
    for (const FormField &field : m_formFields) {
        if (!field.isInput()) continue;
        // An absent value reads as empty and one of only spaces trims to empty, so both stop the
        // save at the first such field. The text that is sent keeps its spaces.
        if (m_formValues.value(field.id).trimmed().isEmpty()) {
            toast(QStringLiteral("Preencha: ") + field.label);
            co_return;
        }
    }
    const auto alive = this->alive();
    const CurrentCall call = *m_formCall;
    const QMap<qint64, QString> values = m_formValues;
    // Nothing suspends between the test in saveTabulacao and this line, so a second press finds
    // the flag set and starts no second save.
    m_saving = true;
    emit formChanged();
    try {
        co_await m_api.saveDisposition(*call.campaignId, *call.callId, call.isIncoming(), false, values);
        m_formDefaults = values;
        co_await m_config.saveFormDefaults(values);
        co_await dropDraft(*call.callId);
        if (alive) {
            m_formCall.reset();
            m_formFields.clear();
            m_formValues.clear();
            // Makes any load or draft restore still waiting on the old number drop its result
            // instead of refilling the cleared form.
            ++m_formGeneration;
            emit formFieldsChanged();
            emit formValuesChanged();
            toast(QStringLiteral("Tabulacao salva."));
        }
    } catch (const std::exception &e) {
        if (alive) toast(prefixedFailure(e, QStringLiteral("Falha ao salvar: ")));
    }
    if (!alive) co_return;
    // Reached after success and failure alike. The formChanged that follows also announces that
    // the form was reset, which the success branch leaves to it.
    m_saving = false;
    emit formChanged();
}

QCoro::Task<> HomeScreen::checkPending(bool feedback)
{
    const auto alive = this->alive();
    try {
        const std::optional<CurrentCall> pending = co_await m_api.getPendingTab(m_agent);
        if (!alive) co_return;
        if (!pending || !hasFormIds(*pending)) {
            if (feedback) toast(QStringLiteral("Nenhuma tabulacao pendente."));
            co_return;
        }
        // Loading clears the typed values, so a pending call whose form is already on screen is
        // left as it is.
        const bool load = !m_formCall || m_formCall->callId != pending->callId;
        if (feedback) toast(QStringLiteral("Formulario pendente carregado abaixo."));
        if (load) co_await loadFormFor(*pending);
    } catch (const std::exception &e) {
        if (alive && feedback) toast(prefixedFailure(e, QStringLiteral("Falha ao buscar tabulacao: ")));
    }
}

bool HomeScreen::hasFormIds(const CurrentCall &call)
{
    return call.campaignId && call.callId && !call.formIds.isEmpty();
}

// Ids travel as text because a JavaScript number is exact only up to 2^53, while these are 64-bit;
// setFormValue parses them back.
QVariantList HomeScreen::formFieldList() const
{
    QVariantList list;
    for (const FormField &field : m_formFields)
        list.append(QVariantMap{{QStringLiteral("id"), QString::number(field.id)},
                                {QStringLiteral("label"), field.label},
                                {QStringLiteral("type"), field.type},
                                {QStringLiteral("options"), field.options},
                                {QStringLiteral("isInput"), field.isInput()}});
    return list;
}

QVariantMap HomeScreen::formValueMap() const
{
    QVariantMap map;
    for (auto it = m_formValues.cbegin(); it != m_formValues.cend(); ++it)
        map.insert(QString::number(it.key()), it.value());
    return map;
}

// ---- drafts ----

void HomeScreen::scheduleDraft()
{
    // Starting a running timer restarts it, so changes at 0, 100 and 200 ms cause one write, 400
    // ms after the last.
    m_draftTimer.start(kDraftDelayMs);
}

// The key and values are copied before the first co_await, so a caller may replace the form as
// soon as this returns.
QCoro::Task<> HomeScreen::storeDraft()
{
    if (!m_formCall || !m_formCall->callId) co_return;
    const QString callKey = QString::number(*m_formCall->callId);
    Json values = Json::object();
    for (auto it = m_formValues.cbegin(); it != m_formValues.cend(); ++it)
        values[std::to_string(it.key())] = jsonString(it.value());
    try {
        Json drafts = co_await readDrafts(m_config);
        drafts.erase(callKey.toStdString());
        Json draft = Json::object();
        draft["values"] = std::move(values);
        drafts[callKey.toStdString()] = std::move(draft);
        while (drafts.size() > size_t(kMaxDrafts))
            drafts.erase(drafts.begin());
        co_await m_config.writeValue(SettingsKey::formDrafts, QString::fromUtf8(jsonBytes(drafts)));
    } catch (const std::exception &) {
        // a draft is a convenience: the form on screen still holds the values
    }
}

QCoro::Task<> HomeScreen::dropDraft(qint64 callId)
{
    // Failures end here, so a draft that cannot be removed does not make saveForm report a stored
    // disposition as failed.
    try {
        Json drafts = co_await readDrafts(m_config);
        if (drafts.erase(std::to_string(callId)) == 0) co_return;
        co_await m_config.writeValue(SettingsKey::formDrafts, QString::fromUtf8(jsonBytes(drafts)));
    } catch (const std::exception &) {
    }
}

QCoro::Task<> HomeScreen::restoreDraft(qint64 callId)
{
    const auto alive = this->alive();
    // Reads the counter without raising it: the restore belongs to the load that called it and
    // becomes stale together with it.
    const quint64 generation = m_formGeneration;
    Json drafts;
    try {
        drafts = co_await readDrafts(m_config);
    } catch (const std::exception &) {
        co_return;
    }
    if (!alive || generation != m_formGeneration) co_return;
    const Json *draft = jsonMember(drafts, std::to_string(callId).c_str());
    const Json *values = draft ? jsonMember(*draft, "values") : nullptr;
    if (!values || !values->is_object()) co_return;
    bool changed = false;
    // Walking the form's fields rather than the draft's entries ignores drafted ids that the form
    // does not have.
    for (const FormField &field : m_formFields) {
        const Json *value = jsonMember(*values, std::to_string(field.id).c_str());
        if (!value || !value->is_string()) continue;
        const QString text = jsonText(*value);
        // An empty text is accepted for a list, since it records a cleared choice: default "A"
        // with draft "" ends as "".
        if (field.type == QStringLiteral("LIST") && !text.isEmpty() && !field.options.contains(text))
            continue;
        m_formValues[field.id] = text;
        changed = true;
    }
    if (changed) emit formValuesChanged();
}
