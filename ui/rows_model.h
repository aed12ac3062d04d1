// A list's rows for its view: each row's values under the roles named when the model is made, so
// a delegate declares them as required properties. Rows are maps from those names to values;
// QML reserves `id`, so that key is the role `itemId`. Without role names a row is one value, its
// `modelData`.
#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QVariantList>
#include <utility>

class RowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit RowsModel(QList<QByteArray> roles = {}, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QVariantList &rows() const { return m_rows; }
    // Rows as maps from role name to value (or single values without role names). Only what
    // differs from the rows shown changes: rows that stay keep their delegates (and the focus and
    // what a screen reader is on), changed ones are updated in place, the rest removed or inserted.
    void setRows(QVariantList rows);
    // Label and value pairs as rows of the roles "label" and "value".
    static QVariantList labelValueRows(const QList<std::pair<QString, QString>> &pairs);

signals:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QStringList m_keys; // the roles as the rows' map keys
    QVariantList m_rows;
};
