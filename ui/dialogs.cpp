#include "dialogs.h"

#include "last_input.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// What has the keyboard in the application's window, whether or not that window is the active one.
QQuickItem *keyboardItem()
{
    auto *window = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow());
    for (QWindow *top : QGuiApplication::topLevelWindows())
        if (!window && top->isVisible()) window = qobject_cast<QQuickWindow *>(top);
    return window ? window->activeFocusItem() : nullptr;
}

// The control that had the keyboard when a dialog opened, and whether the agent was working by
// the keyboard (the ring shows again then).
struct Opener
{
    QPointer<QQuickItem> item = keyboardItem();
    Qt::FocusReason reason = LastInput::instance().keyboard() ? Qt::TabFocusReason : Qt::PopupFocusReason;
};

// Back to the opener once the dialog's items are gone, if the keyboard fell back to what holds it
// (its page, the window); not when something has taken it since (a page the answer opened, another
// dialog), nor to a control that went, is hidden or disabled meanwhile.
void returnFocus(const Opener &opener)
{
    QQuickItem *item = opener.item;
    if (!item || !item->window() || !item->isVisible() || !item->isEnabled()) return;
    QQuickItem *now = item->window()->activeFocusItem();
    if (now && now != item && !now->isAncestorOf(item)) return;
    if (now == item) // given back by the popup as it went, without the ring
        item->setProperty("focusReason", int(opener.reason));
    else
        item->forceActiveFocus(opener.reason);
}

} // namespace

// A missing "dismissable" key counts as true. The flag is read from m_params, not params, which
// has been moved from by then; this relies on m_params being declared before m_dismissable.
DialogRequest::DialogRequest(QString kind, QVariantMap params, QObject *owner, QObject *parent)
    : QObject(parent), m_kind(std::move(kind)), m_params(std::move(params)), m_owner(owner),
      m_dismissable(m_params.value(QStringLiteral("dismissable"), true).toBool())
{
}

void DialogRequest::resolve(const QVariant &answer)
{
    // The first answer wins. The flag is set before the signal, so a slot that resolves again
    // returns here.
    if (m_settled) return;
    m_settled = true;
    emit settled(answer);
}

Dialogs::Dialogs(QObject *parent) : QObject(parent)
{
    LastInput::instance(); // watching from the start, before the press that opens a dialog
}

bool Dialogs::dismissTop()
{
    if (m_open.isEmpty()) return false;
    if (m_open.back()->isDismissable()) m_open.back()->dismiss();
    return true;
}

void Dialogs::dismissOwnedBy(const QObject *owner)
{
    // App-wide requests have a null owner too, so a null argument would match and close them all.
    if (!owner) return;
    // Iterates over a copy because dismiss() removes the request from m_open before it returns.
    // Unlike dismissTop(), this also closes requests that are not dismissable.
    const QList<DialogRequest *> open = m_open;
    for (DialogRequest *request : open)
        if (request->owner() == owner) request->dismiss();
}

QCoro::Task<QVariant> Dialogs::ask(QString kind, QVariantMap params, QObject *owner)
{
    auto *request = new DialogRequest(std::move(kind), std::move(params), owner, this);
    QVariant answer;
    const Opener opener;
    connect(request, &DialogRequest::settled, this, [this, request, opener, &answer](const QVariant &value) {
        answer = value;
        m_open.removeOne(request);
        // Queued: the page that resolved the request may still be inside its own handler. The focus
        // goes back after the dialog's items, deleted later, are gone.
        QMetaObject::invokeMethod(
            this,
            [this, opener] {
                emit openChanged();
                QMetaObject::invokeMethod(
                    this, [opener] { returnFocus(opener); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    });
    m_open.append(request);
    emit openChanged();
    emit requested(request);
    if (m_script) m_script(request);
    // The waiter resumes through a queued call on the request, so the request may only go
    // after we have resumed.
    if (!request->isSettled()) co_await qCoro(request, &DialogRequest::settled);
    request->deleteLater();
    co_return answer;
}

QCoro::Task<bool> Dialogs::confirm(QString title, QString text, QString okLabel, QString cancelLabel,
                                   QObject *owner)
{
    QVariantMap params{{QStringLiteral("title"), title},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("okLabel"), okLabel},
                       {QStringLiteral("cancelLabel"), cancelLabel}};
    const QVariant answer = co_await ask(QStringLiteral("confirm"), std::move(params), owner);
    // A dismissal is an invalid QVariant, which converts to false: closing the dialog counts as
    // cancelling.
    co_return answer.toBool();
}

QCoro::Task<std::optional<int>> Dialogs::choose(QString title, QStringList options, QObject *owner)
{
    QVariantMap params{{QStringLiteral("title"), title}, {QStringLiteral("options"), options}};
    const QVariant answer = co_await ask(QStringLiteral("choose"), std::move(params), owner);
    bool ok = false;
    const int index = answer.toInt(&ok);
    // A failed conversion yields 0, which is also the first option, so `ok` has to be checked.
    // With three options 0 to 2 pass, while -1 and 3 give nullopt. `options` is a by-value
    // parameter kept in the coroutine frame, so it is still there after the wait.
    if (!answer.isValid() || !ok || index < 0 || index >= options.size()) co_return std::nullopt;
    co_return index;
}

QCoro::Task<std::optional<QDate>> Dialogs::pickDate(QDate initial, QDate first, QDate last, QObject *owner)
{
    QVariantMap params{{QStringLiteral("initial"), initial},
                       {QStringLiteral("first"), first},
                       {QStringLiteral("last"), last}};
    const QVariant answer = co_await ask(QStringLiteral("date"), std::move(params), owner);
    const QDate date = answer.toDate();
    if (!date.isValid()) co_return std::nullopt;
    co_return date;
}

QCoro::Task<std::optional<QTime>> Dialogs::pickTime(QTime initial, QObject *owner)
{
    // The dialog shows hours and minutes as numbers (8:00 when there is no time yet) and answers
    // them as [hour, minute].
    const QTime shown = initial.isValid() ? initial : QTime(8, 0);
    QVariantMap params{{QStringLiteral("initial"), initial},
                       {QStringLiteral("hour"), shown.hour()},
                       {QStringLiteral("minute"), shown.minute()}};
    const QVariant answer = co_await ask(QStringLiteral("time"), std::move(params), owner);
    // A JavaScript array arrives wrapped; toList() unwraps it (and is empty for a time).
    const QVariantList parts = answer.toList();
    // [8, 30] becomes 08:30; [25, 0] makes an invalid QTime and gives nullopt.
    if (parts.size() == 2) {
        const QTime time(parts[0].toInt(), parts[1].toInt());
        if (!time.isValid()) co_return std::nullopt;
        co_return time;
    }
    // An answer that is not a pair may still be a plain time; a dismissal ends here as nullopt.
    const QTime time = answer.toTime();
    if (!answer.isValid() || !time.isValid()) co_return std::nullopt;
    co_return time;
}

QCoro::Task<std::optional<std::pair<QDate, QDate>>> Dialogs::pickDateRange(QDate from, QDate to, QDate first,
                                                                           QDate last, QObject *owner)
{
    QVariantMap params{{QStringLiteral("from"), from},
                       {QStringLiteral("to"), to},
                       {QStringLiteral("first"), first},
                       {QStringLiteral("last"), last}};
    const QVariant answer = co_await ask(QStringLiteral("dateRange"), std::move(params), owner);
    const QVariantList range = answer.toList();
    if (range.size() != 2 || !range[0].toDate().isValid() || !range[1].toDate().isValid())
        co_return std::nullopt;
    co_return std::pair{range[0].toDate(), range[1].toDate()};
}
