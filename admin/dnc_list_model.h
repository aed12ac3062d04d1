// The blocked entries of the do-not-call list as a list view model, narrowed by a local filter.
// Built for lists of many thousands: the view creates delegates only for the rows it shows.
#pragma once

#include "dnc_entry.h"

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QVector>

class DncListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(int blockedCount READ blockedCount NOTIFY countChanged)

public:
    enum Role { EntryIdRole = Qt::UserRole + 1, CallerIdRole, DateIncomeRole, RemovableRole };

    using QAbstractListModel::QAbstractListModel;

    // Keeps the entries whose status is "A", in the order received.
    void setEntries(const QList<DncEntry> &entries);
    // Blank shows every entry. A phone number (separators allowed) matches numbers holding its
    // digits in a row, whatever their punctuation; anything else a case-insensitive part.
    void setFilter(const QString &filter);
    QString filter() const { return m_filter; }

    int blockedCount() const { return int(m_blocked.size()); }
    const DncEntry &entryAt(int row) const { return m_blocked.at(m_shown.at(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    bool matches(const DncEntry &entry) const;
    void refilter();

    QVector<DncEntry> m_blocked;
    QVector<QString> m_digits; // digits of each blocked number, for the filter
    QVector<int> m_shown;      // rows of m_blocked that pass the filter
    QString m_filter;
    QString m_filterDigits;
};
