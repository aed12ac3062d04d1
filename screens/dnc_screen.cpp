/*
 * Lists, blocks and unblocks numbers the dialer must not call. Each successful change is followed
 * by load(), which replaces the entries with the backend's answer. m_busy admits one change at a
 * time and is held until that reload ends, while m_loadSequence settles which of several
 * overlapping loads counts.
 */
#include "dnc_screen.h"

#include "api_exception.h"
#include "notices.h"
#include "phone_number.h"

DncScreen::DncScreen(NorviApi &api, std::optional<QString> phone, std::optional<qint64> callId)
    : m_api(api), m_callId(callId), m_entries(this), m_number(phone.value_or(QString()))
{
}

QString DncScreen::emptyText() const
{
    if (m_entries.blockedCount() == 0) return QStringLiteral("Nenhum numero bloqueado.");
    return QStringLiteral("Nenhum numero encontrado.");
}

void DncScreen::setNumber(const QString &number)
{
    if (m_number == number) return;
    m_number = number;
    emit numberChanged();
}

void DncScreen::setFilter(const QString &filter)
{
    const QString before = m_entries.filter();
    m_entries.setFilter(filter);
    if (m_entries.filter() == before) return;
    emit filterChanged();
    emit stateChanged();
}

void DncScreen::setBusy(bool busy)
{
    m_busy = busy;
    emit stateChanged();
}

void DncScreen::start()
{
    if (m_started) return;
    m_started = true;
    run(load());
}

void DncScreen::refresh()
{
    // m_loading starts out true, so this does nothing before start() has run the first load.
    if (!m_loading) run(load());
}

QCoro::Task<> DncScreen::load()
{
    const auto alive = this->alive();
    const int mine = ++m_loadSequence;
    m_loading = true;
    m_error.clear();
    emit stateChanged();
    try {
        const QList<DncEntry> entries = co_await m_api.getDnc();
        // A newer load owns the loading flag and the error by now: with load 2 under way, load 1
        // returns without touching either.
        if (!alive || mine != m_loadSequence) co_return;
        m_entries.setEntries(entries);
    } catch (const std::exception &e) {
        if (!alive || mine != m_loadSequence) co_return;
        // The entries are left as they were, so a failed reload keeps the earlier rows in the
        // model.
        m_error = prefixedFailure(e, QStringLiteral("Falha ao carregar: "));
    }
    m_loading = false;
    emit stateChanged();
}

void DncScreen::block()
{
    if (m_busy) return;
    const QString typed = m_number.trimmed();
    if (typed.isEmpty()) {
        notices().toast(QStringLiteral("Informe o numero."));
        return;
    }
    // The dialer matches exact digits: "(11) 99999-8888" blocked as typed would never match.
    const std::optional<QString> number = normalizedPhone(typed);
    if (!number) {
        notices().toast(InvalidPhoneNumber::message());
        return;
    }
    // Set before the coroutine starts, so a second press is turned away at the top.
    setBusy(true);
    run(blockNumber(*number));
}

QCoro::Task<> DncScreen::blockNumber(QString number)
{
    const auto alive = this->alive();
    try {
        co_await m_api.blockDnc(number, m_callId);
        if (!alive) co_return;
        // The field shows the number as it was sent, which is what the list will show.
        setNumber(number);
        notices().toast(QStringLiteral("Numero bloqueado (Nao Perturbe)."));
        // load() keeps its own failures in m_error, so a failed reload does not appear as a failed
        // block.
        co_await load();
    } catch (const std::exception &e) {
        if (alive) notices().toast(prefixedFailure(e, QStringLiteral("Falha ao bloquear: ")));
    }
    if (alive) setBusy(false);
}

void DncScreen::remove(qint64 id, const QString &number)
{
    if (m_busy || id == 0) return;
    // Busy already covers the question, which is why the declined path below has to release it.
    setBusy(true);
    run(removeEntry(id, number));
}

QCoro::Task<> DncScreen::removeEntry(qint64 id, QString number)
{
    const auto alive = this->alive();
    // A slip here lets the dialer call someone who asked not to be called.
    const bool sure = co_await dialogs().confirm(
        QStringLiteral("Desbloquear"),
        QStringLiteral("Desbloquear %1? O discador voltará a poder ligar para este número.").arg(number),
        QStringLiteral("Desbloquear"));
    if (!alive) co_return;
    if (!sure) {
        setBusy(false);
        co_return;
    }
    try {
        co_await m_api.removeDnc(id);
        if (!alive) co_return;
        notices().toast(number + QStringLiteral(" desbloqueado."));
        co_await load();
    } catch (const std::exception &e) {
        if (alive) notices().toast(prefixedFailure(e, QStringLiteral("Falha ao remover: ")));
    }
    if (alive) setBusy(false);
}
