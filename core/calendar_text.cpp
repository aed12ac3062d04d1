#include "calendar_text.h"

#include <QRegularExpression>

QString isoDate(QDate date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

std::optional<QDate> parseIsoDate(const QString &text)
{
    // QDate::fromString accepts single-digit parts in some forms; the backend always writes two.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch()) return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString minuteTime(QTime time)
{
    return time.isValid() ? time.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00") : QString();
}

std::optional<QTime> parseMinuteTime(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt());
    const int seconds = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    if (!time.isValid() || seconds > 59) return std::nullopt;
    return time;
}

QDateTime minutesAhead(QDate date, QTime time, int minutes)
{
    // Day arithmetic on the date itself: adding seconds to a local QDateTime would bend around a
    // daylight-saving change, and the backend stores wall-clock dates and times.
    const int start = time.hour() * 60 + time.minute();
    const int total = start + minutes;
    const int days = total >= 0 ? total / 1440 : -((-total + 1439) / 1440);
    const int minuteOfDay = total - days * 1440;
    return QDateTime(date.addDays(days), QTime(minuteOfDay / 60, minuteOfDay % 60));
}

qint64 daysBetween(QDate from, QDate to)
{
    return from.daysTo(to);
}

bool isTodayOrLater(QDate date, QDate today)
{
    return date.isValid() && date >= today;
}
