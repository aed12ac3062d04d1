// The pause picker's rows: the backend's breaks in its order, narrowed by the search typed.
#pragma once

#include "break_type.h"

#include <QAbstractListModel>
#include <QQmlEngine>

class BreakList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(int count READ count NOTIFY searchChanged)

public:
    // `source`: the row's index in the backend's list, which the picker answers.
    enum Role { NameRole = Qt::UserRole + 1, DescriptionRole, SourceRole };

    using QAbstractListModel::QAbstractListModel;

    // A new list, with no search.
    void setBreaks(QList<BreakType> breaks);
    const QList<BreakType> &breaks() const { return m_breaks; }

    QString search() const { return m_search; }
    void setSearch(const QString &search);
    int count() const { return int(m_shown.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void searchChanged();

private:
    void filter();

    QList<BreakType> m_breaks;
    QString m_search;
    QList<int> m_shown; // indexes into m_breaks
};
