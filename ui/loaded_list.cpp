#include "loaded_list.h"

LoadedList::LoadedList(QString emptyText, QString errorPrefix, QObject *parent)
    : LoadTracker(std::move(errorPrefix), parent), m_emptyText(std::move(emptyText))
{
}

LoadedList::State LoadedList::state() const
{
    if (isLoading()) return State::Loading;
    if (!error().isEmpty()) return State::Error;
    return m_items.isEmpty() ? State::Empty : State::Items;
}

QCoro::Task<> LoadedList::load(Fetch fetch)
{
    co_await LoadTracker::load(std::move(fetch), [this](QVariantList items) { m_items = std::move(items); });
}
