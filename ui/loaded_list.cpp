#include "loaded_list.h"

#include "api_exception.h"

#include <QPointer>

LoadedList::LoadedList(QString emptyText, QString errorPrefix, QObject *parent)
    : QObject(parent), m_emptyText(std::move(emptyText)), m_errorPrefix(std::move(errorPrefix))
{
}

void LoadedList::refresh()
{
    if (isLoading()) return;
    emit refreshRequested();
}

void LoadedList::settle(State state, QVariantList items, QString error)
{
    m_state = state;
    m_items = std::move(items);
    m_error = std::move(error);
    emit stateChanged();
}

QCoro::Task<> LoadedList::load(Fetch fetch)
{
    QPointer self(this);
    const int mine = ++m_sequence;
    // Copied: the list may be gone when the failure arrives.
    const QString prefix = m_errorPrefix;
    m_state = State::Loading;
    m_error.clear();
    emit stateChanged();
    QVariantList items;
    QString failure;
    bool failed = false;
    try {
        QCoro::Task<QVariantList> request = fetch();
        items = co_await request;
    } catch (const std::exception &e) {
        failed = true;
        failure = prefixedFailure(e, prefix);
    }
    if (!self || mine != m_sequence) co_return;
    if (failed)
        settle(State::Error, {}, failure);
    else
        settle(items.isEmpty() ? State::Empty : State::Items, items, {});
}
