/*
 * Keeps the blocked entries and exposes those that pass the filter as rows. m_blocked and m_digits
 * run in step, and m_shown holds indexes into them. setEntries() and setFilter() both rebuild
 * m_shown through refilter() inside a model reset, so a view never reads rows from a half-changed
 * state.
 */
#include "dnc_list_model.h"

#include "phone_number.h"

void DncListModel::setEntries(const QList<DncEntry> &entries)
{
    beginResetModel();
    m_blocked.clear();
    m_digits.clear();
    for (const DncEntry &entry : entries) {
        if (!entry.blocked()) continue;
        m_blocked.append(entry);
        // Appended together with m_blocked, because refilter() uses one index for both.
        m_digits.append(asciiDigits(entry.callerId));
    }
    // The filter outlives a reload: new entries are narrowed by the text already set.
    refilter();
    endResetModel();
    emit countChanged();
}

void DncListModel::setFilter(const QString &filter)
{
    const QString trimmed = filter.trimmed();
    if (trimmed == m_filter) return;
    beginResetModel();
    m_filter = trimmed;
    // A typed phone number (any punctuation) is looked up by its digits.
    m_filterDigits = normalizedPhone(trimmed) ? asciiDigits(trimmed) : QString();
    refilter();
    endResetModel();
    emit countChanged();
}

bool DncListModel::matches(const DncEntry &entry) const
{
    return entry.callerId.contains(m_filter, Qt::CaseInsensitive);
}

void DncListModel::refilter()
{
    m_shown.clear();
    m_shown.reserve(m_blocked.size());
    for (int i = 0; i < m_blocked.size(); ++i) {
        // The digits test needs its own empty check, since every string contains the empty string.
        // Filter digits 999998888 are found in 11999998888, so that entry is shown.
        const bool shown = m_filter.isEmpty() ||
                           (!m_filterDigits.isEmpty() && m_digits[i].contains(m_filterDigits)) ||
                           matches(m_blocked[i]);
        if (shown) m_shown.append(i);
    }
}

int DncListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent reports no rows.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant DncListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size()) return {};
    const DncEntry &entry = entryAt(index.row());
    switch (role) {
    case EntryIdRole:
        return entry.id;
    case Qt::DisplayRole:
    case CallerIdRole:
        return entry.callerId;
    case DateIncomeRole:
        return entry.dateIncome;
    case RemovableRole:
        return entry.id != 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> DncListModel::roleNames() const
{
    return {{EntryIdRole, "entryId"},
            {CallerIdRole, "callerId"},
            {DateIncomeRole, "dateIncome"},
            {RemovableRole, "removable"}};
}
