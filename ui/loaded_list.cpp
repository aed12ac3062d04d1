/*
 * Adds rows to LoadTracker: an answer replaces them, and state() is worked out from the flag, the
 * error and the row count.
 */
#include "loaded_list.h"

LoadedList::LoadedList(QString emptyText, QString errorPrefix, QObject *parent, QList<QByteArray> roles)
    : LoadTracker(std::move(errorPrefix), parent), m_emptyText(std::move(emptyText)),
      m_rows(std::move(roles), this)
{
}

LoadedList::State LoadedList::state() const
{
    // Checked first, because old rows stay in place during a reload.
    if (isLoading()) return State::Loading;
    if (!error().isEmpty()) return State::Error;
    return m_rows.count() == 0 ? State::Empty : State::Items;
}

QCoro::Task<> LoadedList::load(Fetch fetch)
{
    co_await LoadTracker::load(std::move(fetch),
                               [this](QVariantList items) { m_rows.setRows(std::move(items)); });
}
