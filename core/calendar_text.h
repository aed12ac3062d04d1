// Dates and times in the text forms the backend reads and writes, and the calendar-day arithmetic
// the scheduling screens need. Local time throughout: agents and the call center share a clock.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

// "yyyy-MM-dd"; empty for an invalid date.
QString isoDate(QDate date);
// Nothing unless the text is exactly a valid "yyyy-MM-dd".
std::optional<QDate> parseIsoDate(const QString &text);

// "HH:mm:00": the backend keeps minutes, the seconds are always zero.
QString minuteTime(QTime time);
// Accepts "HH:mm" and "HH:mm:ss" (seconds dropped); nothing for anything else.
std::optional<QTime> parseMinuteTime(const QString &text);

// A date and a minute of the day as one moment, `minutes` later; crosses midnight into the next
// (or previous) calendar day.
QDateTime minutesAhead(QDate date, QTime time, int minutes);

// Whole calendar days from `from` to `to` (negative when `to` is earlier).
qint64 daysBetween(QDate from, QDate to);

// False for a day before `today` (and for an invalid date).
bool isTodayOrLater(QDate date, QDate today);
