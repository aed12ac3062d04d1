#include "dnc_screen.h"

#include "heap_release.h"
#include "notices.h"
#include "phone_number.h"

DncScreen::DncScreen(NorviApi &api, std::optional<QString> phone, std::optional<qint64> callId)
    : m_api(api), m_callId(callId), m_entries(this), m_number(phone.value_or(QString()))
{
    // emptyText() is worked out from the model's blocked count, so it is announced again whenever
    // the counts may have changed.
    connect(&m_entries, &DncListModel::countChanged, this, &DncScreen::emptyTextChanged);
    connect(&m_loader, &LoadTracker::refreshRequested, this, [this] { run(load()); });
}

QString DncScreen::emptyText() const
{
    // The unfiltered count decides: with five blocked numbers and none matching the filter, the
    // second text is given.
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
    // The model trims the text, so its stored filter is compared before and after: going from "11"
    // to "11 " emits nothing.
    const QString before = m_entries.filter();
    m_entries.setFilter(filter);
    if (m_entries.filter() != before) emit filterChanged();
}

QCoro::Task<> DncScreen::load()
{
    co_await m_loader.load([this] { return m_api.getDnc(); },
                           [this](QList<DncEntry> entries) {
                               m_entries.setEntries(std::move(entries));
                               // The answer's document and records were tens of thousands of small
                               // blocks, freed by now: their pages go back instead of staying.
                               releaseFreedHeap();
                           });
}

void DncScreen::block()
{
    if (m_action.isBusy()) return;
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
    m_action.start([this, number = *number] { return blockNumber(number); },
                   QStringLiteral("Falha ao bloquear: "), ActionRunner::Report::Notice);
}

QCoro::Task<> DncScreen::blockNumber(QString number)
{
    const auto alive = this->alive();
    co_await m_api.blockDnc(number, m_callId);
    // The number is blocked by now even if the screen has closed; only the updates to the screen
    // are skipped.
    if (!alive) co_return;
    // The field shows the number as it was sent, which is what the list will show.
    setNumber(number);
    notices().toast(QStringLiteral("Numero bloqueado (Nao Perturbe)."));
    co_await load();
}

void DncScreen::remove(qint64 id, const QString &number)
{
    // The model reports entries with id 0 as not removable, and this guards the same rule for a
    // direct call.
    if (m_action.isBusy() || id == 0) return;
    m_action.start([this, id, number] { return removeEntry(id, number); },
                   QStringLiteral("Falha ao remover: "), ActionRunner::Report::Notice);
}

QCoro::Task<> DncScreen::removeEntry(qint64 id, QString number)
{
    const auto alive = this->alive();
    // A slip here lets the dialer call someone who asked not to be called.
    const QString question =
        QStringLiteral("Desbloquear %1? O discador voltará a poder ligar para este número.").arg(number);
    bool sure = false;
    {
        // Held only while the question is open: the inner braces release it before the request
        // starts.
        const auto asking = m_action.asking();
        sure = co_await dialogs().confirm(QStringLiteral("Desbloquear"), question,
                                          QStringLiteral("Desbloquear"));
    }
    // A refusal ends here, before any request is sent.
    if (!alive || !sure) co_return;
    co_await m_api.removeDnc(id);
    if (!alive) co_return;
    notices().toast(number + QStringLiteral(" desbloqueado."));
    co_await load();
}
