/*
 * Fills the inbox, canned response and macro lists, keeps the agent's choices valid as those lists
 * change, and sends the message. load() shows the saved lists first, then puts the backend's in
 * their place through applyData() and saves them for next time. The page speaks in list positions,
 * while the choices are stored as ids, so they survive a reordered list. send() checks the input
 * and hands sendMessage() to m_action, whose error line load() also uses when it has nothing to
 * show.
 */
#include "whatsapp_screen.h"

#include "api_exception.h"
#include "notices.h"

#include <algorithm>

WhatsappScreen::WhatsappScreen(NorviApi &api, AppConfig &config, std::optional<QString> phone,
                               std::optional<QString> contactName, std::optional<qint64> campaignId)
    : m_api(api), m_config(config), m_contactName(std::move(contactName)), m_campaignId(campaignId),
      m_phone(phone.value_or(QString()))
{
    // The empty panel depends on the red line as well.
    connect(&m_action, &ActionRunner::errorChanged, this, &WhatsappScreen::listsChanged);
    connect(&m_reads, &LoadTracker::stateChanged, this, &WhatsappScreen::listsChanged);
}

QVariantList WhatsappScreen::inboxList() const
{
    QVariantList list;
    for (const WaInbox &inbox : m_inboxes)
        list.append(QVariantMap{{QStringLiteral("id"), inbox.id}, {QStringLiteral("name"), inbox.name}});
    return list;
}

QVariantList WhatsappScreen::cannedList() const
{
    QVariantList list;
    for (const WaCanned &canned : m_canned)
        list.append(QVariantMap{{QStringLiteral("id"), canned.id},
                                {QStringLiteral("name"), QStringLiteral("/") + canned.shortCode}});
    return list;
}

QVariantList WhatsappScreen::macroList() const
{
    // This extra first row shifts each macro one position down from its place in m_macros;
    // macroIndex() and selectMacro() make up for it.
    QVariantList list{
        QVariantMap{{QStringLiteral("id"), 0}, {QStringLiteral("name"), QStringLiteral("(nenhum)")}}};
    for (const IdName &macro : m_macros)
        list.append(QVariantMap{{QStringLiteral("id"), macro.id}, {QStringLiteral("name"), macro.name}});
    return list;
}

int WhatsappScreen::inboxIndex() const
{
    if (!m_selectedInbox) return -1;
    for (int i = 0; i < m_inboxes.size(); ++i)
        if (m_inboxes[i].id == *m_selectedInbox) return i;
    return -1;
}

int WhatsappScreen::macroIndex() const
{
    // No choice yet gives -1, while an explicit "(nenhum)" is stored as 0 and gives row 0.
    if (!m_selectedMacro) return -1;
    if (*m_selectedMacro == 0) return 0;
    for (int i = 0; i < m_macros.size(); ++i)
        if (m_macros[i].id == *m_selectedMacro) return i + 1;
    return -1;
}

void WhatsappScreen::setPhone(const QString &phone)
{
    // An unchanged value emits nothing, so a field that writes back the text it was just given
    // does not set off another round. setMessage() does the same.
    if (phone == m_phone) return;
    m_phone = phone;
    emit phoneChanged();
}

void WhatsappScreen::setMessage(const QString &message)
{
    if (message == m_message) return;
    m_message = message;
    emit messageChanged();
}

void WhatsappScreen::selectInbox(int index)
{
    if (index < 0 || index >= m_inboxes.size()) return;
    m_selectedInbox = m_inboxes[index].id;
    emit selectionChanged();
}

void WhatsappScreen::selectMacro(int index)
{
    // The position may equal the size because of the "(nenhum)" row: with 3 macros, 0 to 3 are
    // valid and 3 picks m_macros[2].
    if (index < 0 || index > m_macros.size()) return;
    m_selectedMacro = index == 0 ? 0 : m_macros[index - 1].id;
    emit selectionChanged();
}

void WhatsappScreen::applyData(QList<WaInbox> inboxes, QList<WaCanned> canned, QList<IdName> macros)
{
    // The new lists go in first, since the checks below test the old choices against them.
    m_inboxes = std::move(inboxes);
    m_canned = std::move(canned);
    m_macros = std::move(macros);
    const auto has = [this](qint64 id) {
        return std::any_of(m_inboxes.cbegin(), m_inboxes.cend(),
                           [id](const WaInbox &i) { return i.id == id; });
    };
    // A choice that is still listed stays. Otherwise the first WhatsApp inbox is taken, then the
    // first of any kind, and with an empty list the choice is cleared, which makes send() refuse.
    if (!m_selectedInbox || !has(*m_selectedInbox)) {
        const auto whatsapp = std::find_if(m_inboxes.cbegin(), m_inboxes.cend(),
                                           [](const WaInbox &inbox) { return inbox.isWhatsapp(); });
        if (whatsapp != m_inboxes.cend())
            m_selectedInbox = whatsapp->id;
        else if (!m_inboxes.isEmpty())
            m_selectedInbox = m_inboxes.first().id;
        else
            m_selectedInbox.reset();
    }
    // A macro the backend no longer offers would be sent without the agent seeing it.
    if (m_selectedMacro && *m_selectedMacro > 0 &&
        std::none_of(m_macros.cbegin(), m_macros.cend(),
                     [id = *m_selectedMacro](const IdName &macro) { return macro.id == id; }))
        m_selectedMacro.reset();
    emit listsChanged();
    // Sent even when the ids stay the same, because their positions in the new lists may differ.
    emit selectionChanged();
}

QCoro::Task<> WhatsappScreen::load()
{
    // Taken before the first co_await and tested before members are used again, as the screen may
    // be gone when the coroutine resumes.
    const auto alive = this->alive();
    std::optional<Json> cache;
    try {
        cache = co_await m_config.loadWaCache();
    } catch (const std::exception &) {
        // an unreadable cache is no cache
    }
    if (!alive) co_return;
    // Lists kept for another campaign (or by a version that did not say which) are not offered here.
    if (std::optional<WaCache> kept = cache ? WaCache::forCampaign(*cache, m_campaignId) : std::nullopt) {
        applyData(std::move(kept->inboxes), std::move(kept->canned), std::move(kept->macros));
        m_cached = true;
        // applyData() signalled while m_cached was still false, so loading() has to be announced
        // again now that it can turn false.
        emit listsChanged();
    }

    // The same value goes into the request and into the saved cache, so the lists are stored under
    // the campaign they were asked for.
    const std::optional<qint64> campaign = WaCache::requestedCampaign(m_campaignId);
    const bool fetched = co_await m_reads.load(
        [this, campaign] { return fetchLists(campaign); },
        [this](Lists lists) {
            applyData(std::move(lists.inboxes), std::move(lists.canned), std::move(lists.macros));
            m_stale = false;
        });
    if (!alive) co_return;
    if (!fetched) {
        // With nothing on show the failure is the page's; over the saved lists, a note.
        if (m_inboxes.isEmpty())
            m_action.setError(m_reads.error());
        else
            m_stale = true;
        // m_stale feeds staleNote, which the page rereads only on this signal.
        emit listsChanged();
        co_return;
    }
    // Built before the co_await: GCC 12 may destroy temporaries there twice.
    const Json fresh = WaCache{campaign, m_inboxes, m_canned, m_macros}.toJson();
    try {
        co_await m_config.saveWaCache(fresh);
    } catch (const std::exception &e) {
        // Over lists on show it only costs the next start; with none, the agent has nothing else.
        if (alive && m_inboxes.isEmpty())
            m_action.setError(prefixedFailure(e, QStringLiteral("Falha ao carregar: ")));
    }
}

QCoro::Task<WhatsappScreen::Lists> WhatsappScreen::fetchLists(std::optional<qint64> campaign)
{
    const auto alive = this->alive();
    Lists lists;
    // Left outside a try on purpose of the result: a failure here ends the whole fetch and reaches
    // the caller, and the other two lists are not asked for.
    lists.inboxes = co_await m_api.getWaInboxes(campaign);
    if (!alive) co_return lists; // a departed screen asks nothing more (its answer is dropped)
    try {
        lists.canned = co_await m_api.getWaCanned(campaign);
    } catch (const std::exception &) {
        // only hides the canned responses
    }
    if (!alive) co_return lists;
    try {
        lists.macros = co_await m_api.getWaMacros(campaign);
    } catch (const std::exception &) {
        // only hides the macros
    }
    co_return lists;
}

void WhatsappScreen::chooseCanned(int index)
{
    if (!isShown() || index < 0 || index >= m_canned.size()) return;
    const WaCanned &canned = m_canned[index];
    // A message of nothing but spaces counts as empty and is replaced without asking.
    if (m_message.trimmed().isEmpty()) {
        setMessage(canned.content);
        return;
    }
    run(useCanned(canned.content, QStringLiteral("/") + canned.shortCode));
}

// Both strings are taken by value because a refresh may replace m_canned while the question is
// open, which would leave a reference into it dangling.
QCoro::Task<> WhatsappScreen::useCanned(QString content, QString label)
{
    const auto alive = this->alive();
    const QString title = QStringLiteral("Substituir a mensagem?");
    const QString text =
        QStringLiteral("A mensagem digitada será trocada pela resposta rápida %1.").arg(label);
    const QString ok = QStringLiteral("Substituir");
    const bool replace = co_await dialogs().confirm(title, text, ok);
    if (!alive || !replace) co_return;
    setMessage(content);
}

void WhatsappScreen::send()
{
    // A page leaving the window may still be clicked: nothing is sent for it.
    if (!isShown() || m_action.isBusy()) return;
    // The checks run in the order phone, inbox, content, and the first that fails is the only one
    // reported.
    const QString phone = m_phone.trimmed();
    if (phone.isEmpty()) {
        m_action.setError(QStringLiteral("Informe o telefone."));
        return;
    }
    if (!m_selectedInbox) {
        m_action.setError(QStringLiteral("Selecione o inbox."));
        return;
    }
    const QString message = m_message.trimmed();
    // Unset and "(nenhum)" both come out as 0 here, so either needs a message, while a macro with
    // id 7 may go out with an empty one.
    if (message.isEmpty() && m_selectedMacro.value_or(0) <= 0) {
        m_action.setError(QStringLiteral("Escreva a mensagem ou escolha um macro."));
        return;
    }
    // The values are copied now, so what the agent edits while the send runs does not change what
    // is sent.
    const qint64 inbox = *m_selectedInbox;
    const std::optional<qint64> macro = m_selectedMacro;
    m_action.start([this, inbox, macro, message, phone] { return sendMessage(inbox, macro, message, phone); },
                   QStringLiteral("Falha ao enviar: "));
}

QCoro::Task<> WhatsappScreen::sendMessage(qint64 inbox, std::optional<qint64> macro, QString message,
                                          QString phone)
{
    const auto alive = this->alive();
    const std::optional<qint64> campaign = m_campaignId;
    const std::optional<QString> name = m_contactName;
    // A failure is not caught here: it leaves the coroutine for m_action, skipping the toast and
    // leave(), so the page stays open with the typed text.
    co_await m_api.sendWhatsapp(campaign, inbox, macro, message, name, phone);
    if (!alive) co_return;
    notices().toast(QStringLiteral("WhatsApp enviado!"));
    leave(true);
}
