// The blocked entries of the do-not-call list as a list view model, narrowed by a local filter.
// Built for lists of many thousands: the view creates delegates only for the rows it shows, and a
// new filter removes and inserts rows instead of resetting the view (the rows that stay keep
// their delegates and what a screen reader knows of them).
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
    void setEntries(QList<DncEntry> entries);
    // Blank shows every entry. A phone number (separators allowed) matches numbers holding its
    // digits in a row, whatever their punctuation; anything else a case-insensitive part.
    void setFilter(const QString &filter);
    QString filter() const { return m_filter; }

    int blockedCount() const { return int(m_blocked.size()); }
    DncEntry entryAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    bool matches(int blocked) const;
    QVector<int> shownBy(bool narrower) const;
    void show(const QVector<int> &shown);

    // A part of m_text.
    struct Span
    {
        int at = 0;
        int size = 0;
    };
    struct Blocked
    {
        qint64 id = 0;
        Span number;
        Span date;
        Span digits; // the number's digits, for the filter (the number itself when only digits)
    };
    QStringView text(Span span) const { return QStringView(m_text).mid(span.at, span.size); }

    // Every number, date and digits one after another: tens of thousands of entries as a few
    // allocations instead of three strings each.
    QString m_text;
    QVector<Blocked> m_blocked;
    QVector<int> m_shown; // rows of m_blocked that pass the filter, ascending
    QString m_filter;
    QString m_filterDigits;
};
