// Date and time texts for the backend and the calendar-day arithmetic of the scheduling screens.
#include "calendar_text.h"

#include <QTest>

// Each test slot with a _data twin runs once per row of that twin. A default-built QDate() or
// QTime() in an expected column is invalid, and it marks input that must be refused.
class TestCalendarText : public QObject
{
    Q_OBJECT

private slots:
    // Only a full, zero-padded year-month-day text counts. "2026-1-5" is refused although its day
    // exists, and so is a correct date with a time behind it.
    void isoDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("plain") << QString("2026-12-16") << QDate(2026, 12, 16);
        QTest::newRow("leap day") << QString("2024-02-29") << QDate(2024, 2, 29);
        QTest::newRow("not a leap year") << QString("2025-02-29") << QDate();
        QTest::newRow("month 13") << QString("2026-13-01") << QDate();
        QTest::newRow("short parts") << QString("2026-1-5") << QDate();
        QTest::newRow("with time") << QString("2026-12-16T10:00") << QDate();
        QTest::newRow("brazilian order") << QString("16/12/2026") << QDate();
        QTest::newRow("empty") << QString("") << QDate();
    }
    void isoDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const std::optional<QDate> parsed = parseIsoDate(text);
        // A failed QCOMPARE leaves the function, so the dereference below is reached only when
        // parsing gave a value.
        QCOMPARE(parsed.has_value(), date.isValid());
        if (date.isValid()) {
            QCOMPARE(*parsed, date);
            // Writing the date back must give the very text that was read, so the parser and the
            // writer have to agree on one form.
            QCOMPARE(isoDate(date), text);
        }
    }

    void minuteTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("written");
        QTest::newRow("hours and minutes") << QString("09:05") << QTime(9, 5) << QString("09:05:00");
        // Seconds are cut off, not rounded: 23:59:59 becomes 23:59, where rounding up would run
        // into the next day.
        QTest::newRow("seconds dropped") << QString("23:59:59") << QTime(23, 59) << QString("23:59:00");
        // QTime(0, 0) is a valid time, unlike QTime(), so midnight must not be mistaken for a
        // missing value.
        QTest::newRow("midnight") << QString("00:00:00") << QTime(0, 0) << QString("00:00:00");
        QTest::newRow("hour 24") << QString("24:00") << QTime() << QString();
        QTest::newRow("minute 60") << QString("10:60") << QTime() << QString();
        // Seconds are dropped from the result but still checked for range, so 60 makes the whole
        // text invalid.
        QTest::newRow("second 60") << QString("10:00:60") << QTime() << QString();
        QTest::newRow("one digit hour") << QString("9:05") << QTime() << QString();
        QTest::newRow("words") << QString("nove") << QTime() << QString();
    }
    void minuteTimes()
    {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        QFETCH(QString, written);
        const std::optional<QTime> parsed = parseMinuteTime(text);
        QCOMPARE(parsed.has_value(), time.isValid());
        if (time.isValid()) {
            QCOMPARE(*parsed, time);
            QCOMPARE(minuteTime(*parsed), written);
        }
    }

    // The writers turn an invalid date or time into an empty text.
    void invalidValuesWriteNothing()
    {
        QCOMPARE(isoDate(QDate()), QString());
        QCOMPARE(minuteTime(QTime()), QString());
    }

    void minutesAheadMovesTheDay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QDateTime>("moment");
        QTest::newRow("same day") << QDate(2026, 12, 16) << QTime(10, 15) << 60
                                  << QDateTime(QDate(2026, 12, 16), QTime(11, 15));
        QTest::newRow("past midnight")
            << QDate(2026, 12, 16) << QTime(23, 30) << 60 << QDateTime(QDate(2026, 12, 17), QTime(0, 30));
        QTest::newRow("into the new year")
            << QDate(2026, 12, 31) << QTime(23, 30) << 60 << QDateTime(QDate(2027, 1, 1), QTime(0, 30));
        // 2026 has no leap day, so 28 February 23:00 plus 60 minutes is 1 March 00:00; the result
        // is never hour 24 of the old day.
        QTest::newRow("exactly midnight")
            << QDate(2026, 2, 28) << QTime(23, 0) << 60 << QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        QTest::newRow("two days") << QDate(2026, 12, 16) << QTime(12, 0) << 48 * 60
                                  << QDateTime(QDate(2026, 12, 18), QTime(12, 0));
        // 30 - 60 gives minute -30 of the day. Division that rounds toward zero would leave it on
        // the 16th; it belongs to the 15th at 23:30.
        QTest::newRow("back before midnight")
            << QDate(2026, 12, 16) << QTime(0, 30) << -60 << QDateTime(QDate(2026, 12, 15), QTime(23, 30));
        QTest::newRow("back one whole day")
            << QDate(2026, 12, 16) << QTime(0, 0) << -1440 << QDateTime(QDate(2026, 12, 15), QTime(0, 0));
    }
    void minutesAheadMovesTheDay()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(int, minutes);
        QFETCH(QDateTime, moment);
        const QDateTime result = minutesAhead(date, time, minutes);
        // Date and time are compared separately, so a time zone carried by the result plays no
        // part.
        QCOMPARE(result.date(), moment.date());
        QCOMPARE(result.time(), moment.time());
    }

    void daysBetweenDates_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<qint64>("days");
        QTest::newRow("same day") << QDate(2026, 12, 16) << QDate(2026, 12, 16) << qint64(0);
        // One day to 31 January, 28 through February and one more to 1 March make 30.
        QTest::newRow("across months") << QDate(2026, 1, 30) << QDate(2026, 3, 1) << qint64(30);
        QTest::newRow("leap february") << QDate(2024, 2, 28) << QDate(2024, 3, 1) << qint64(2);
        QTest::newRow("backwards") << QDate(2026, 12, 16) << QDate(2026, 12, 9) << qint64(-7);
    }
    void daysBetweenDates()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(qint64, days);
        QCOMPARE(daysBetween(from, to), days);
    }

    void dayBeforeTodayIsRefused_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("yesterday") << QDate(2026, 12, 15) << false;
        QTest::newRow("today") << QDate(2026, 12, 16) << true;
        QTest::newRow("tomorrow") << QDate(2026, 12, 17) << true;
        QTest::newRow("last year") << QDate(2025, 12, 16) << false;
        QTest::newRow("invalid") << QDate() << false;
    }
    void dayBeforeTodayIsRefused()
    {
        QFETCH(QDate, date);
        QFETCH(bool, allowed);
        // Today is passed in as a fixed 16 December 2026, which keeps the rows independent of the
        // clock.
        QCOMPARE(isTodayOrLater(date, QDate(2026, 12, 16)), allowed);
    }
};

// Needs only a QCoreApplication. The .moc include below is required because a Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestCalendarText)
#include "test_calendar_text.moc"
