/*
 * Reads, sets and removes an extension's DID through the backend, and treats the backend's answer
 * as the truth: after a successful write it loads the setting again instead of assuming the
 * result. load() fills the current DID, the inbound mark and the editable number together. save()
 * and clear() do the synchronous checks and raise the saving flag, then hand over to saveDid() and
 * clearDid(), which ask for confirmation where needed and lower the flag on the way out. The
 * loading and saving flags keep these actions from overlapping.
 */
#include "ramal_did_screen.h"

#include "api_exception.h"
#include "notices.h"

RamalDidScreen::RamalDidScreen(NorviApi &api, QString extension)
    : m_api(api), m_extension(std::move(extension))
{
}

bool RamalDidScreen::inboundPresent(const Json &setting)
{
    const Json *inbound = jsonPresent(setting, "inbound");
    if (!inbound) return false;
    // A backend that writes false or 0 means "no route"; only a real value counts.
    if (inbound->is_boolean()) return inbound->get<bool>();
    if (inbound->is_number()) return inbound->get<double>() != 0.0;
    if (inbound->is_string()) {
        // Trimmed and lowercased first, so " False " is read as "false" and means no route.
        const QString text = jsonText(*inbound).trimmed().toLower();
        return !text.isEmpty() && text != QStringLiteral("0") && text != QStringLiteral("false");
    }
    // An empty object or array, such as {} or [], carries no route.
    if (inbound->is_object() || inbound->is_array()) return !inbound->empty();
    return false;
}

QString RamalDidScreen::didOf(const Json &setting)
{
    // The outgoing caller ID wins when both are there: outboundcid "4000" with did "5000" gives
    // "4000".
    if (const Json *outbound = jsonPresent(setting, "outboundcid")) return jsonText(*outbound);
    if (const Json *did = jsonPresent(setting, "did")) return jsonText(*did);
    return {};
}

QString RamalDidScreen::statusLine() const
{
    if (!m_currentDid) return QStringLiteral("Sem DID configurado");
    QString line = QStringLiteral("DID atual: ") + *m_currentDid;
    if (m_inboundOk) line += QStringLiteral("  ·  entrada OK");
    return line;
}

QString RamalDidScreen::saveLabel() const
{
    return m_currentDid ? QStringLiteral("Atualizar") : QStringLiteral("Configurar");
}

void RamalDidScreen::setNumber(const QString &number)
{
    // An unchanged value emits nothing, which keeps a field bound both ways from notifying itself
    // in a loop.
    if (m_number == number) return;
    m_number = number;
    emit numberChanged();
}

void RamalDidScreen::setSaving(bool saving)
{
    m_saving = saving;
    emit stateChanged();
}

void RamalDidScreen::setError(const QString &error)
{
    m_error = error;
    emit stateChanged();
}

void RamalDidScreen::start()
{
    // A load replaces the typed number, so entering the screen again must not start another one.
    if (m_started) return;
    m_started = true;
    run(load());
}

void RamalDidScreen::refresh()
{
    // m_loading is true from construction, so refresh, save and clear are all ignored until the
    // first load has ended.
    if (!m_loading) run(load());
}

QCoro::Task<> RamalDidScreen::load()
{
    const auto alive = this->alive();
    // load() is public and can overlap itself. With loads 1 and 2 under way m_loadSequence is 2,
    // so the reply to load 1 finds 1 != 2 and quits without touching the state; load 2 clears
    // m_loading.
    const int mine = ++m_loadSequence;
    m_loading = true;
    m_error.clear();
    emit stateChanged();
    try {
        const Json setting = co_await m_api.getRamalDid(m_extension);
        if (!alive || mine != m_loadSequence) co_return;
        const QString did = didOf(setting);
        // An empty text becomes "no DID", so that hasDid, the status line and the save label
        // agree.
        m_currentDid = did.isEmpty() ? std::nullopt : std::optional<QString>(did);
        m_inboundOk = inboundPresent(setting);
        setNumber(did);
    } catch (const std::exception &e) {
        if (!alive || mine != m_loadSequence) co_return;
        // Only the error changes here: the DID and number from the last good load stay on screen.
        m_error = prefixedFailure(e, QStringLiteral("Falha ao carregar: "));
    }
    m_loading = false;
    emit stateChanged();
}

void RamalDidScreen::save()
{
    if (m_saving || m_loading) return;
    QString digits;
    // Keeps ASCII digits only: "(11) 4000-1234" becomes "1140001234".
    for (const QChar c : m_number)
        if (c >= u'0' && c <= u'9') digits.append(c);
    if (digits.isEmpty()) {
        notices().toast(QStringLiteral("Informe o número (DID)."));
        return;
    }
    // Raised before the coroutine starts, so a second press is refused while the replace question
    // is still open.
    setSaving(true);
    run(saveDid(digits));
}

QCoro::Task<> RamalDidScreen::saveDid(QString digits)
{
    const auto alive = this->alive();
    // Another number already rings here: replacing it takes it off this extension.
    if (m_currentDid && *m_currentDid != digits) {
        const bool replace =
            co_await dialogs().confirm(QStringLiteral("Substituir DID"),
                                       QStringLiteral("Substituir o DID atual %1 por %2 no ramal %3?")
                                           .arg(*m_currentDid, digits, m_extension),
                                       QStringLiteral("Substituir"));
        if (!alive) co_return;
        if (!replace) {
            // Declining must lower the flag too, or save and clear would stay blocked.
            setSaving(false);
            co_return;
        }
    }
    setError({});
    try {
        co_await m_api.setRamalDid(m_extension, digits);
        if (!alive) co_return;
        notices().toast(QStringLiteral("DID %1 vinculado ao ramal %2.").arg(digits, m_extension));
        // load() catches its own failures, so a failed reload after a good save reads "Falha ao
        // carregar", not "Falha ao salvar". The saving flag stays up until the reload ends.
        co_await load();
    } catch (const std::exception &e) {
        if (alive) setError(prefixedFailure(e, QStringLiteral("Falha ao salvar: ")));
    }
    if (alive) setSaving(false);
}

void RamalDidScreen::clear()
{
    if (m_saving || m_loading) return;
    setSaving(true);
    run(clearDid());
}

QCoro::Task<> RamalDidScreen::clearDid()
{
    const auto alive = this->alive();
    QVariantMap params{{QStringLiteral("title"), QStringLiteral("Remover configuração")},
                       {QStringLiteral("text"),
                        QStringLiteral("Remover a rota de entrada e limpar a bina de saída do ramal ") +
                            m_extension + QStringLiteral("?")},
                       {QStringLiteral("okLabel"), QStringLiteral("Remover")},
                       {QStringLiteral("cancelLabel"), QStringLiteral("Cancelar")},
                       {QStringLiteral("danger"), true}};
    const QVariant answer = co_await dialogs().ask(QStringLiteral("confirm"), std::move(params));
    if (!alive) co_return;
    // An answer that holds no value converts to false, so it counts as a refusal.
    if (!answer.toBool()) {
        setSaving(false);
        co_return;
    }
    setError({});
    try {
        co_await m_api.clearRamalDid(m_extension);
        if (!alive) co_return;
        // Emptied before the reload, so the removed number does not linger in the field if the
        // reload fails.
        setNumber({});
        notices().toast(QStringLiteral("Configuração removida."));
        co_await load();
    } catch (const std::exception &e) {
        if (alive) setError(prefixedFailure(e, QStringLiteral("Falha ao remover: ")));
    }
    if (alive) setSaving(false);
}
