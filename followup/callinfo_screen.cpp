/*
 * Turns the items of one call into rows for the page, and sends additions and removals through one
 * action runner, which is checked first so that neither starts while the other runs. Both end in
 * reload, so the rows come from the backend's newest answer and not from a local edit. The
 * coroutines that use the screen after a wait take alive() first and test it afterwards, because
 * the screen may be gone by then.
 */
#include "callinfo_screen.h"

#include "notices.h"

CallInfoScreen::CallInfoScreen(NorviApi &api, qint64 callId, std::optional<QString> phone,
                               const CallWatch *watch)
    : m_api(api), m_callId(callId), m_phone(phone),
      m_list(QStringLiteral("Nenhuma informacao adicional."), QStringLiteral("Falha ao carregar: "), this,
             {"id", "campo", "valor", "removable"}),
      m_followed(callId, phone, watch, this)
{
    connect(&m_list, &LoadedList::refreshRequested, this, &CallInfoScreen::load);
}

QString CallInfoScreen::phoneLine() const
{
    if (!m_phone || m_phone->isEmpty()) return {};
    return QStringLiteral("Chamada: ") + *m_phone;
}

void CallInfoScreen::setCampo(const QString &text)
{
    // An unchanged text emits nothing, so a text box bound in both directions does not set off a
    // loop of updates.
    if (text == m_campo) return;
    m_campo = text;
    emit fieldsChanged();
}

void CallInfoScreen::setValor(const QString &text)
{
    if (text == m_valor) return;
    m_valor = text;
    emit fieldsChanged();
}

void CallInfoScreen::load()
{
    run(reload());
}

QCoro::Task<> CallInfoScreen::reload()
{
    co_await m_list.load([this] { return fetch(); });
}

QCoro::Task<QVariantList> CallInfoScreen::fetch()
{
    const QList<CallInfoItem> items = co_await m_api.getCallInfo(m_callId);
    QVariantList shown;
    // A row with id 0 is still shown, but marked as not removable; remove() refuses that id as
    // well, since there would be nothing to name in the request.
    for (const CallInfoItem &item : items)
        shown.append(QVariantMap{{QStringLiteral("id"), item.id},
                                 {QStringLiteral("campo"), item.campo},
                                 {QStringLiteral("valor"), item.valor},
                                 {QStringLiteral("removable"), item.id != 0}});
    co_return shown;
}

void CallInfoScreen::add()
{
    // A page leaving the window may still be clicked: nothing is sent for it.
    if (!isShown() || m_action.isBusy()) return;
    const QString campo = m_campo.trimmed();
    const QString valor = m_valor.trimmed();
    if (campo.isEmpty()) {
        notices().toast(QStringLiteral("Informe o campo."));
        return;
    }
    // The lambda holds its own trimmed copies, so typing on while the request runs does not change
    // what is sent.
    m_action.start([this, campo, valor] { return send(campo, valor); },
                   QStringLiteral("Falha ao adicionar: "), ActionRunner::Report::Notice);
}

QCoro::Task<> CallInfoScreen::send(QString campo, QString valor)
{
    const auto alive = this->alive();
    co_await m_api.addCallInfo(m_callId, campo, valor);
    if (!alive) co_return;
    // Reached only once the request has succeeded: an exception from it skips these lines, and the
    // typed texts stay for another try.
    setCampo({});
    setValor({});
    co_await reload();
}

void CallInfoScreen::remove(qint64 id)
{
    if (!isShown() || m_action.isBusy() || id == 0) return;
    // The item as the list shows it now: the newest answer's.
    std::optional<CallInfoItem> found;
    // The page passes only an id, while the question needs the item's campo. An id that a refresh
    // has already taken off the list finds nothing, and no question is asked.
    for (const QVariant &entry : m_list.items()) {
        const QVariantMap shown = entry.toMap();
        if (shown.value(QStringLiteral("id")).toLongLong() != id) continue;
        found = CallInfoItem{id, shown.value(QStringLiteral("campo")).toString(),
                             shown.value(QStringLiteral("valor")).toString()};
        break;
    }
    if (!found) return;
    const CallInfoItem item = *found;
    m_action.start([this, item] { return removeItem(item); }, QStringLiteral("Falha ao remover: "),
                   ActionRunner::Report::Notice);
}

QCoro::Task<> CallInfoScreen::removeItem(CallInfoItem item)
{
    const auto alive = this->alive();
    const QString text = QStringLiteral("Remover \"") + item.campo + QStringLiteral("\" desta chamada?");
    bool yes = false;
    {
        // The guard lasts for this block only, so it ends with the answer, before the removal
        // request is sent.
        const auto asking = m_action.asking();
        yes = co_await dialogs().confirm(QStringLiteral("Remover informação"), text,
                                         QStringLiteral("Remover"), QStringLiteral("Cancelar"));
    }
    if (!alive || !yes) co_return;
    co_await m_api.removeCallInfo(item.id);
    if (!alive) co_return;
    co_await reload();
}
