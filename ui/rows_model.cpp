/*
 * Serves a list of variants to a view, each row either whole or split by role. Role numbers count
 * up from Qt::UserRole in the order of m_roles, and data() and roleNames() must keep to the same
 * numbering.
 */
#include "rows_model.h"

RowsModel::RowsModel(QList<QByteArray> roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles))
{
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
    // With roles "id" and "name", Qt::UserRole + 1 gives 1 and reads "name"; Qt::DisplayRole gives
    // a negative number and no value.
    const qsizetype named = role - Qt::UserRole;
    if (named < 0 || named >= m_roles.size()) return {};
    return row.toMap().value(QString::fromLatin1(m_roles.at(named)));
}

QHash<int, QByteArray> RowsModel::roleNames() const
{
    if (m_roles.isEmpty()) return {{Qt::UserRole, "modelData"}};
    QHash<int, QByteArray> names;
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
    // Unchanged rows keep their delegates (and the focus and what a screen reader is on).
    if (rows == m_rows) return;
    // Taken before the swap because count() reads m_rows; three rows replaced by three others
    // reset the model without countChanged.
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (count() != before) emit countChanged();
}
