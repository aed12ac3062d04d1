/*
 * Lays one month out as whole weeks of day cells, computed from the first of the month and the row
 * number instead of being stored. The limits, the picked day and the band change through setDay(),
 * which repaints the cells; the month changes through setMonth(), which resets the model because
 * the number of weeks may differ. Texts are parsed on the way in, and inside an invalid QDate
 * stands for no day.
 */
#include "month_model.h"

#include "calendar_text.h"

#include <QLocale>

namespace {

QDate dateOf(const QString &text)
{
    return parseIsoDate(text).value_or(QDate());
}

} // namespace

MonthModel::MonthModel(QObject *parent) : QAbstractListModel(parent)
{
    setMonth(today());
}

int MonthModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : weeks() * 7;
}

QDate MonthModel::dayAt(int row) const
{
    // Sunday is the week's first day: dayOfWeek() is 7 for it.
    const int lead = m_month.dayOfWeek() % 7;
    // December 2026 starts on a Tuesday, so the lead is 2: row 0 is Sunday 29 November and row 2
    // is 1 December.
    return m_month.addDays(row - lead);
}

int MonthModel::weeks() const
{
    const int lead = m_month.dayOfWeek() % 7;
    // Adding 6 rounds the division up to whole weeks: December 2026 gives (2 + 31 + 6) / 7 = 5,
    // and February 2026, which starts on a Sunday, gives (0 + 28 + 6) / 7 = 4.
    return (lead + m_month.daysInMonth() + 6) / 7;
}

QVariant MonthModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const QDate day = dayAt(index.row());
    switch (role) {
    case DayRole:
        return isoDate(day);
    case NumberRole:
        return day.day();
    case InMonthRole:
        // The month number is enough: the cells reach at most six days past either end, never into
        // the same month of another year.
        return day.month() == m_month.month();
    case SelectableRole:
        return allowedDate(day);
    case TodayRole:
        return day == today();
    case SelectedRole:
        return day == m_selected;
    case InBandRole:
        // Both ends are included, and with either one unset there is no band.
        return m_bandFrom.isValid() && m_bandTo.isValid() && day >= m_bandFrom && day <= m_bandTo;
    case SpokenRole:
        return spoken(isoDate(day));
    default:
        return {};
    }
}

QHash<int, QByteArray> MonthModel::roleNames() const
{
    return {{DayRole, "day"},         {NumberRole, "number"},
            {InMonthRole, "inMonth"}, {SelectableRole, "selectable"},
            {TodayRole, "isToday"},   {SelectedRole, "isSelected"},
            {InBandRole, "inBand"},   {SpokenRole, "spoken"}};
}

QString MonthModel::first() const
{
    return isoDate(m_first);
}

void MonthModel::setFirst(const QString &day)
{
    setDay(m_first, day);
}

QString MonthModel::last() const
{
    return isoDate(m_last);
}

void MonthModel::setLast(const QString &day)
{
    setDay(m_last, day);
}

QString MonthModel::selected() const
{
    return isoDate(m_selected);
}

void MonthModel::setSelected(const QString &day)
{
    setDay(m_selected, day);
}

QString MonthModel::bandFrom() const
{
    return isoDate(m_bandFrom);
}

void MonthModel::setBandFrom(const QString &day)
{
    setDay(m_bandFrom, day);
}

QString MonthModel::bandTo() const
{
    return isoDate(m_bandTo);
}

void MonthModel::setBandTo(const QString &day)
{
    setDay(m_bandTo, day);
}

void MonthModel::setDay(QDate &field, const QString &text)
{
    const QDate day = dateOf(text);
    // Two invalid dates compare equal, so clearing an empty field emits nothing.
    if (day == field) return;
    field = day;
    refreshDays();
    emit daysChanged();
}

void MonthModel::refreshDays()
{
    // Repaints all cells and roles, as a new limit or band can touch many days at once.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
}

QString MonthModel::title() const
{
    const QString name = QLocale(QLocale::Portuguese, QLocale::Brazil)
                             .standaloneMonthName(m_month.month(), QLocale::LongFormat);
    // Portuguese month names are lower case, so "dezembro" is capitalised here.
    return name.left(1).toUpper() + name.mid(1) + QLatin1Char(' ') + QString::number(m_month.year());
}

void MonthModel::show(const QString &day)
{
    const QDate date = dateOf(day);
    setMonth(date.isValid() ? date : today());
}

void MonthModel::shiftMonth(int months)
{
    // m_month is always a first day, so adding months never has to shorten the date as it would
    // from the 31st. Negative values go back.
    setMonth(m_month.addMonths(months));
}

void MonthModel::setMonth(QDate anyDayOfIt)
{
    // Reduced to the first day, so any day of the month already shown compares equal and causes no
    // reset.
    const QDate month(anyDayOfIt.year(), anyDayOfIt.month(), 1);
    if (month == m_month) return;
    beginResetModel();
    m_month = month;
    endResetModel();
    emit monthChanged();
}

bool MonthModel::allowed(const QString &day) const
{
    return allowedDate(dateOf(day));
}

bool MonthModel::allowedDate(QDate day) const
{
    return day.isValid() && (!m_first.isValid() || day >= m_first) && (!m_last.isValid() || day <= m_last);
}

QString MonthModel::step(int days)
{
    // The picked day itself is not changed; the caller gets the new day back. From 31 December
    // 2026, step(1) shows January and returns 2027-01-01. A refused day leaves the shown month as
    // it was.
    const QDate next = (m_selected.isValid() ? m_selected : m_month).addDays(days);
    if (!allowedDate(next)) return {};
    setMonth(next);
    return isoDate(next);
}

QString MonthModel::dayOf(const QVariant &value) const
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        // Parsed and written again, so a text that is no day comes out as none.
        return isoDate(dateOf(value.toString()));
    case QMetaType::QDateTime:
        // A date handed to QML comes back as the local midnight it became there.
        return isoDate(value.toDateTime().toLocalTime().date());
    default:
        return isoDate(value.toDate());
    }
}

QString MonthModel::spoken(const QString &day) const
{
    const QDate date = dateOf(day);
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("--/--/----");
}

void MonthModel::setToday(QDate today)
{
    // An invalid date hands the choice back to the clock. The month shown does not move.
    m_today = today;
    refreshDays();
}

QDate MonthModel::today() const
{
    return m_today.isValid() ? m_today : QDate::currentDate();
}
