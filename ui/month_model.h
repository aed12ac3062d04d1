// One month of days for a date picker: the weeks that hold the month (Sunday first), each day
// with whether it can be picked, is today, is picked or lies in the picked period. Days travel as
// "yyyy-MM-dd" texts, local calendar days, so no time zone can shift one.
#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QQmlEngine>

class MonthModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // Days outside [first, last] cannot be picked; empty: no limit on that side.
    Q_PROPERTY(QString first READ first WRITE setFirst NOTIFY daysChanged)
    Q_PROPERTY(QString last READ last WRITE setLast NOTIFY daysChanged)
    Q_PROPERTY(QString selected READ selected WRITE setSelected NOTIFY daysChanged)
    // A period drawn as a band (the range picker).
    Q_PROPERTY(QString bandFrom READ bandFrom WRITE setBandFrom NOTIFY daysChanged)
    Q_PROPERTY(QString bandTo READ bandTo WRITE setBandTo NOTIFY daysChanged)
    // "Dezembro 2026".
    Q_PROPERTY(QString title READ title NOTIFY monthChanged)
    Q_PROPERTY(int weeks READ weeks NOTIFY monthChanged)

public:
    enum Role {
        DayRole = Qt::UserRole + 1,
        NumberRole,
        InMonthRole,
        SelectableRole,
        TodayRole,
        SelectedRole,
        InBandRole,
        SpokenRole,
    };

    explicit MonthModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString first() const;
    void setFirst(const QString &day);
    QString last() const;
    void setLast(const QString &day);
    QString selected() const;
    void setSelected(const QString &day);
    QString bandFrom() const;
    void setBandFrom(const QString &day);
    QString bandTo() const;
    void setBandTo(const QString &day);
    QString title() const;
    int weeks() const;

    // Shows the month of `day` ("yyyy-MM-dd"); today's month when empty or not a day.
    Q_INVOKABLE void show(const QString &day);
    Q_INVOKABLE void shiftMonth(int months);
    Q_INVOKABLE bool allowed(const QString &day) const;
    // The day `days` from the picked one (from the 1st of the month shown when none is), shown;
    // empty when it may not be picked.
    Q_INVOKABLE QString step(int days);
    // A date from a dialog's request (a date or "yyyy-MM-dd") as "yyyy-MM-dd"; empty for none.
    Q_INVOKABLE QString dayOf(const QVariant &value) const;
    // "dd/MM/yyyy", or "--/--/----" for no day.
    Q_INVOKABLE QString spoken(const QString &day) const;

    // The day the model takes as today; the clock's unless a test sets one.
    void setToday(QDate today);

signals:
    void daysChanged();
    void monthChanged();

private:
    QDate dayAt(int row) const;
    bool allowedDate(QDate day) const;
    QDate today() const;
    void setMonth(QDate anyDayOfIt);
    void setDay(QDate &field, const QString &text);
    void refreshDays();

    QDate m_month; // its first day
    QDate m_first;
    QDate m_last;
    QDate m_selected;
    QDate m_bandFrom;
    QDate m_bandTo;
    QDate m_today;
};
