/*
 * Runs the agent's call history: load() asks the backend for the calls matching the trimmed
 * filter, and fetch() turns each one into the map of values the page draws. The row actions come
 * in with the call's id and phone. Playing and showing fields go straight through run(), while
 * transcribing and requeueing share m_actions, which gets a failure prefix for each. The
 * coroutines that touch the screen after a wait take alive() first and stop once it turns false.
 */
#include "history_screen.h"

#include "audio_player_sheet.h"
#include "dialogs.h"
#include "notices.h"

namespace {

// The "key" and "value" names are a contract with showFields(), which turns such a list back into
// pairs.
QVariantList lineList(const QList<std::pair<QString, QString>> &lines)
{
    QVariantList list;
    for (const auto &[key, value] : lines)
        list.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
    return list;
}

} // namespace

// The names given to m_list are the keys that row() fills in, so a new column has to be added in
// both places.
HistoryScreen::HistoryScreen(NorviApi &api, QString agent)
    : m_api(api), m_agent(std::move(agent)),
      m_list(QStringLiteral("Nenhuma chamada no historico."), QStringLiteral("Falha ao carregar: "), this,
             {"id", "phone", "title", "subtitle", "color", "hasRecording", "hasFields", "canRequeue",
              "canPlay", "fields"})
{
    connect(&m_list, &LoadedList::refreshRequested, this, &HistoryScreen::load);
}

// Changing the filter does not fetch anything; the list keeps its rows until load() is called.
void HistoryScreen::setFilter(const QString &filter)
{
    if (filter == m_filter) return;
    m_filter = filter;
    emit filterChanged();
}

QColor HistoryScreen::colorOf(const QString &status)
{
    switch (HistoryEntry::outcome(status)) {
    case HistoryEntry::Outcome::Through:
        return kGreen;
    case HistoryEntry::Outcome::Failed:
        return kRed;
    case HistoryEntry::Outcome::Other:
        break;
    }
    return kGrey;
}

// An entry without a usable id (0 or below) can be neither played nor requeued, and requeueing
// needs a phone as well: id 7 with an empty phone gives canPlay true and canRequeue false.
QVariantMap HistoryScreen::row(const HistoryEntry &entry)
{
    return {{QStringLiteral("id"), entry.id},
            {QStringLiteral("phone"), entry.phone},
            {QStringLiteral("title"), entry.title()},
            {QStringLiteral("subtitle"), entry.subtitle()},
            {QStringLiteral("color"), colorOf(entry.status)},
            {QStringLiteral("hasRecording"), entry.hasRecording},
            {QStringLiteral("hasFields"), entry.hasFields()},
            {QStringLiteral("canRequeue"), !entry.phone.isEmpty() && entry.id > 0},
            {QStringLiteral("canPlay"), entry.id >= 1},
            {QStringLiteral("fields"), lineList(entry.fieldLines())}};
}

void HistoryScreen::load()
{
    const QString phone = m_filter.trimmed();
    // The lambda is no coroutine itself: it only calls fetch(), whose by-value parameter keeps the
    // phone alive across the wait. Typing in the filter meanwhile does not alter the request.
    run(m_list.load([this, phone] { return fetch(phone); }));
}

QCoro::Task<QVariantList> HistoryScreen::fetch(QString phone)
{
    const QList<Json> calls = co_await m_api.getAgentHistory(m_agent, phone);
    QVariantList rows;
    for (const Json &call : calls)
        rows.append(row(HistoryEntry::fromJson(call)));
    co_return rows;
}

void HistoryScreen::copy(const QString &label, const QString &text)
{
    copyLabelled(label, text);
}

void HistoryScreen::showFields(const QString &phone, const QVariantList &lines)
{
    QList<std::pair<QString, QString>> pairs;
    for (const QVariant &line : lines) {
        const QVariantMap map = line.toMap();
        pairs.append(
            {map.value(QStringLiteral("key")).toString(), map.value(QStringLiteral("value")).toString()});
    }
    run(fieldsSheet(phone, std::move(pairs)));
}

// Also shows the transcription, as a single line. The "all" text joins the lines for copying in
// one go: (CPF, 123) and (Cidade, Recife) become "CPF: 123" and "Cidade: Recife" on separate
// lines. The parameters are taken by value because the coroutine outlives its caller's arguments.
QCoro::Task<> HistoryScreen::fieldsSheet(QString phone, QList<std::pair<QString, QString>> lines)
{
    QStringList all;
    for (const auto &[key, value] : lines)
        all.append(key + QStringLiteral(": ") + value);
    // The sheet gets this screen as "copier", a plain pointer through which the invokable copy()
    // can be reached.
    QVariantMap params{{QStringLiteral("title"),
                        QStringLiteral("Campos · ") + (phone.isEmpty() ? QStringLiteral("chamada") : phone)},
                       {QStringLiteral("lines"), lineList(lines)},
                       {QStringLiteral("all"), all.join(u'\n')},
                       {QStringLiteral("copier"), QVariant::fromValue<QObject *>(this)}};
    const QString kind = QString::fromLatin1(kFieldsKind);
    co_await dialogs().ask(kind, std::move(params));
}

void HistoryScreen::playRecording(qint64 callId, const QString &phone)
{
    if (callId < 1) return;
    run(player(callId, phone));
}

QCoro::Task<> HistoryScreen::player(qint64 callId, QString phone)
{
    const QString title =
        phone.isEmpty() ? QStringLiteral("Gravação") : QStringLiteral("Gravação · ") + phone;
    co_await showAudioPlayer(dialogs(), m_api.recording(callId, m_agent), title);
}

void HistoryScreen::transcrever(qint64 callId, const QString &phone)
{
    if (callId < 1) return;
    m_actions.start([this, callId, phone] { return runTranscrever(callId, phone); },
                    QStringLiteral("Falha ao transcrever: "), ActionRunner::Report::Notice);
}

// Puts up the waiting sheet, asks for the transcription, then takes the sheet down and shows the
// text. A failure takes the same sheet down before it travels on to m_actions.
QCoro::Task<> HistoryScreen::runTranscrever(qint64 callId, QString phone)
{
    const auto alive = this->alive();
    // The agent may close the waiting sheet; the answer is still shown when it comes.
    QPointer<DialogRequest> progress;
    // ask() does not hand back its request, so the signal is caught while ask() runs up to its
    // first wait. The connection is dropped right after; otherwise a later dialog would replace
    // the pointer and be dismissed in its place.
    const auto grab = connect(&dialogs().all(), &Dialogs::requested, this,
                              [&progress](DialogRequest *request) { progress = request; });
    QVariantMap params{{QStringLiteral("text"), QStringLiteral("Transcrevendo a gravação...")}};
    dialogs().ask(QString::fromLatin1(kProgressKind), std::move(params)); // closed below, not awaited
    disconnect(grab);
    Json answer;
    try {
        answer = co_await m_api.transcribeCall(callId, m_agent);
    } catch (const std::exception &) {
        if (alive && progress) progress->dismiss();
        throw; // told by the runner
    }
    if (!alive) co_return;
    if (progress) progress->dismiss();
    // An answer without text still opens the sheet, with an empty value.
    const Json *value = jsonPresent(answer, "text");
    // The result first: a slow reload must not keep the agent waiting for it.
    load();
    QList<std::pair<QString, QString>> lines{
        {QStringLiteral("Transcrição"), value ? jsonText(*value) : QString()}};
    co_await fieldsSheet(phone, std::move(lines));
}

// Unlike the other actions, which ignore a bad id silently, this one tells the agent.
void HistoryScreen::retornar(qint64 callId, const QString &phone)
{
    if (callId <= 0) {
        notices().toast(QStringLiteral("Chamada inválida."));
        return;
    }
    m_actions.start([this, callId, phone] { return runRetornar(callId, phone); },
                    QStringLiteral("Falha ao retornar: "), ActionRunner::Report::Notice);
}

QCoro::Task<> HistoryScreen::runRetornar(qint64 callId, QString phone)
{
    const auto alive = this->alive();
    const QString title = QStringLiteral("Retornar chamada");
    const QString question =
        QStringLiteral("Reagendar ") + phone +
        QStringLiteral(" na mesma campanha para o discador ligar de novo (retorna para você)?");
    const QString yesLabel = QStringLiteral("Retornar");
    const QString noLabel = QStringLiteral("Cancelar");
    // The inner block ends the asking guard's life as soon as the agent has answered, before the
    // request goes out.
    bool yes = false;
    {
        const auto asking = m_actions.asking();
        yes = co_await dialogs().confirm(title, question, yesLabel, noLabel);
    }
    if (!alive || !yes) co_return;
    const Json answer = co_await m_api.requeueCall(callId, m_agent);
    if (!alive) co_return;
    // An existing callback is checked first, so an answer with already true and campaign_active
    // false reports only the existing one. When neither member is there, the plain success text is
    // shown.
    const Json *already = jsonMember(answer, "already");
    const Json *active = jsonMember(answer, "campaign_active");
    if (already && *already == Json(true))
        notices().toast(QStringLiteral("Já existe um retorno agendado para ") + phone + u'.');
    else if (active && *active == Json(false))
        notices().toast(QStringLiteral("Retorno agendado — mas a campanha está inativa. Ative para discar."));
    else
        notices().toast(QStringLiteral("Retorno agendado! O discador vai ligar ") + phone + u'.');
}
