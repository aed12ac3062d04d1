/*
 * Takes a call's form from loading to saving. follow() and checkPending() decide whether a call
 * needs its form loaded; loadFor() then fetches the fields, fills in the defaults and lays any
 * stored draft over them. Edits go through setValue(), which delays the draft write, and
 * saveForm() sends the values, keeps them as the next defaults and drops the draft. Since these
 * steps wait on the backend or on storage, they check afterwards that the console and the form are
 * still the ones they began with.
 */
#include "disposition_form.h"

#include "form_values.h"

DispositionForm::DispositionForm(AppConfig &config, NorviApi &api, QString agent, QObject *parent)
    : ScreenPart(parent), m_config(config), m_api(api), m_agent(std::move(agent)), m_drafts(config),
      m_saves(this)
{
    connect(&m_formReads, &LoadTracker::stateChanged, this, &DispositionForm::changed);
    connect(&m_saves, &ActionRunner::busyChanged, this, &DispositionForm::changed);
    // Each accepted edit restarts the timer, so a burst of typing gives one write, 400 ms after
    // the last change.
    m_draftTimer.setSingleShot(true);
    connect(&m_draftTimer, &QTimer::timeout, this, [this] { run(storeDraft()); });
}

bool DispositionForm::hasFormIds(const CurrentCall &call)
{
    return call.campaignId && call.callId && !call.formIds.isEmpty();
}

QCoro::Task<> DispositionForm::loadDefaults()
{
    const auto alive = this->alive();
    QMap<qint64, QString> defaults;
    try {
        defaults = co_await m_config.loadFormDefaults();
    } catch (const std::exception &) {
        // unreadable defaults are no defaults
    }
    if (!alive) co_return;
    m_defaults = defaults;
}

QCoro::Task<> DispositionForm::loadFor(CurrentCall call)
{
    // Must come before m_call changes: storeDraft() takes the call id and the values from the
    // members, and would otherwise file the old values under the new call.
    flushDraft(); // the replaced form's last keystrokes
    m_call = call;
    m_fields.clear();
    emit changed();
    // Callers must have checked hasFormIds(): first() needs a non-empty list, and callId is
    // dereferenced below.
    const qint64 formId = call.formIds.first();
    const bool loaded =
        co_await m_formReads.load([this, formId] { return m_api.getFormFields(formId); },
                                  [this](const QList<FormField> &fields) {
                                      m_fields.reset(fields, formDefaultsFor(fields, m_defaults));
                                  });
    if (loaded)
        co_await restoreDraft(*call.callId);
    else if (!m_formReads.isLoading() && !m_formReads.error().isEmpty())
        toastFailure(m_formReads.error()); // failed (not overtaken, and the console is still there)
}

QCoro::Task<> DispositionForm::follow(CurrentCall call)
{
    // A repeated report of the call on show stops here, so it does not reload the form over what
    // the agent has typed.
    if (!hasFormIds(call) || (m_call && m_call->callId == call.callId)) co_return;
    co_await loadFor(std::move(call));
}

void DispositionForm::setValue(const QString &fieldId, const QString &value)
{
    const auto id = parseInteger(fieldId);
    // Edits are refused during a save, because the values were already copied for sending and the
    // form is cleared afterwards.
    if (!id || !m_call || saving()) return;
    if (m_fields.setValue(*id, value)) m_draftTimer.start(kDraftDelayMs);
}

void DispositionForm::save()
{
    m_saves.start([this] { return saveForm(); }, QStringLiteral("Falha ao salvar: "),
                  ActionRunner::Report::Notice);
}

QCoro::Task<> DispositionForm::saveForm()
{
    if (!m_call || !m_call->campaignId || !m_call->callId) co_return;
    for (const FormField &field : m_fields.fields()) {
        if (!field.isInput()) continue;
        // Spaces alone count as empty. The check stops at the first missing field, so the agent is
        // told of one at a time.
        if (m_fields.values().value(field.id).trimmed().isEmpty()) {
            toast(QStringLiteral("Preencha: ") + field.label);
            co_return;
        }
    }
    const auto alive = this->alive();
    // Copied because the members can change during the waits below; the defaults and the dropped
    // draft must match what was sent.
    const CurrentCall call = *m_call;
    const QMap<qint64, QString> values = m_fields.values();
    co_await m_api.saveDisposition(*call.campaignId, *call.callId, call.isIncoming(), false, values);
    if (!alive) co_return; // saved after the console left: it keeps nothing more
    m_defaults = values;
    m_draftTimer.stop(); // the saved values need no draft
    co_await m_config.saveFormDefaults(values);
    if (alive) co_await m_drafts.drop(*call.callId);
    if (!alive) co_return;
    m_call.reset();
    m_fields.clear();
    m_formReads.drop();
    emit changed();
    toast(QStringLiteral("Tabulacao salva."));
}

QCoro::Task<> DispositionForm::checkPending(bool feedback)
{
    // The newest read wins: an older answer never brings back a form a newer one did not find.
    std::optional<std::optional<CurrentCall>> answer;
    co_await m_pendingReads.load(
        [this] { return m_api.getPendingTab(m_agent); },
        [&answer](std::optional<CurrentCall> pending) { answer = std::move(pending); });
    // Two levels of optional: an empty outer one means no answer was accepted, an empty inner one
    // that the backend has nothing pending.
    if (!answer) {
        // failed, overtaken by a newer read, or the console left
        if (feedback && !m_pendingReads.isLoading() && !m_pendingReads.error().isEmpty())
            toastFailure(m_pendingReads.error());
        co_return;
    }
    const std::optional<CurrentCall> &pending = *answer;
    if (!pending || !hasFormIds(*pending)) {
        if (feedback) toast(QStringLiteral("Nenhuma tabulacao pendente."));
        co_return;
    }
    // The form already on show is kept, with its unsaved values, even though the toast still
    // appears.
    const bool load = !m_call || m_call->callId != pending->callId;
    if (feedback) toast(QStringLiteral("Formulario pendente carregado abaixo."));
    if (load) co_await loadFor(*pending);
}

void DispositionForm::recoverPending()
{
    run(checkPending(true));
}

void DispositionForm::flushDraft()
{
    // An inactive timer means no edit is waiting to be written.
    if (!m_draftTimer.isActive()) return;
    m_draftTimer.stop();
    run(storeDraft());
}

QCoro::Task<> DispositionForm::storeDraft()
{
    if (!m_call || !m_call->callId) co_return;
    co_await m_drafts.store(*m_call->callId, m_fields.values());
}

QCoro::Task<> DispositionForm::restoreDraft(qint64 callId)
{
    const auto alive = this->alive();
    const int load = m_formReads.sequence(); // the form this draft is for
    const QMap<qint64, QString> draft = co_await m_drafts.read(callId);
    // A newer load during the read changes the sequence; this draft would then go into another
    // call's fields.
    if (!alive || load != m_formReads.sequence()) co_return;
    for (const auto &[id, text] : formDraftFor(m_fields.fields(), draft))
        m_fields.setValue(id, text);
}
