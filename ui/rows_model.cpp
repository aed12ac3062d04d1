/*
 * Serves a list of variants to a view, turning role numbers counted up from Qt::UserRole into map
 * keys by position in the role list. New rows arrive whole through setRows, which trims the common
 * start and end and signals just the middle.
 */
#include "rows_model.h"

RowsModel::RowsModel(QList<QByteArray> roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles))
{
    for (const QByteArray &role : m_roles)
        m_keys.append(QString::fromLatin1(role));
}

int RowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count()) return {};
    const QVariant &row = m_rows.at(index.row());
    if (m_roles.isEmpty()) return role == Qt::UserRole ? row : QVariant();
    const qsizetype named = role - Qt::UserRole;
    if (named < 0 || named >= m_roles.size()) return {};
    return row.toMap().value(m_keys.at(named));
}

QHash<int, QByteArray> RowsModel::roleNames() const
{
    if (m_roles.isEmpty()) return {{Qt::UserRole, "modelData"}};
    QHash<int, QByteArray> names;
    // Only the published name changes: m_keys keeps id, so data still finds the value under id in
    // the row's map.
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + int(i), m_roles.at(i) == "id" ? QByteArray("itemId") : m_roles.at(i));
    return names;
}

QVariantList RowsModel::labelValueRows(const QList<std::pair<QString, QString>> &pairs)
{
    QVariantList rows;
    for (const auto &[label, value] : pairs)
        rows.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    return rows;
}

void RowsModel::setRows(QVariantList rows)
{
    const qsizetype before = m_rows.size();
    const qsizetype after = rows.size();
    qsizetype head = 0;
    while (head < before && head < after && m_rows.at(head) == rows.at(head))
        ++head;
    // The bounds keep the tail off the head when rows repeat: from [a, a] to [a], head is 1 and
    // tail must stay 0, or updated would be -1.
    qsizetype tail = 0;
    while (tail < before - head && tail < after - head &&
           m_rows.at(before - 1 - tail) == rows.at(after - 1 - tail))
        ++tail;
    // Between the rows kept at both ends: as many as both have are updated, the rest removed or
    // inserted.
    const qsizetype updated = std::min(before, after) - head - tail;
    for (qsizetype i = head; i < head + updated; ++i)
        m_rows[i] = std::move(rows[i]);
    if (updated > 0) emit dataChanged(index(int(head)), index(int(head + updated - 1)));
    // From [a, b, c, d] to [a, x, d], head and tail are 1, so row 1 is updated and row 2 removed.
    const int first = int(head + updated);
    if (before > after) {
        beginRemoveRows({}, first, int(first + before - after - 1));
        m_rows.remove(first, before - after);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, first, int(first + after - before - 1));
        // The empty placeholders are filled before endInsertRows, when views start reading the new
        // rows.
        m_rows.insert(first, after - before, QVariant());
        for (qsizetype i = first; i < first + after - before; ++i)
            m_rows[i] = std::move(rows[i]);
        endInsertRows();
    }
    if (after != before) emit countChanged();
}
