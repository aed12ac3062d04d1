/*
 * Serves the breaks through a list of row numbers rather than copies. setBreaks() and setSearch()
 * both end in filter(), which rebuilds that list inside a model reset, and data() goes from the
 * shown row back to the stored break.
 */
#include "break_list.h"

void BreakList::setBreaks(QList<BreakType> breaks)
{
    m_breaks = std::move(breaks);
    m_search.clear();
    filter();
}

void BreakList::setSearch(const QString &search)
{
    if (search == m_search) return;
    m_search = search;
    filter();
}

void BreakList::filter()
{
    beginResetModel();
    m_shown.clear();
    for (int i = 0; i < m_breaks.size(); ++i)
        if (m_breaks.at(i).matches(m_search)) m_shown.append(i);
    endResetModel();
    emit searchChanged();
}

int BreakList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant BreakList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    // If only breaks 1 and 3 match the search, row 1 gives source 3.
    const int source = m_shown.at(index.row());
    const BreakType &item = m_breaks.at(source);
    switch (role) {
    case NameRole:
        return item.name;
    case DescriptionRole:
        return item.description.value_or(QString());
    case SourceRole:
        return source;
    default:
        return {};
    }
}

QHash<int, QByteArray> BreakList::roleNames() const
{
    return {{NameRole, "name"}, {DescriptionRole, "description"}, {SourceRole, "source"}};
}
