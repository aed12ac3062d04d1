// The date, time and period pickers on the real window, offscreen, answered with the keyboard
// and the mouse; what the waiting screen receives is checked through Dialogs.
#include "dialogs.h"
#include "month_model.h"
#include "norvi_app.h"
#include "qml_warnings.h"
#include "quick_items.h"
#include "scaled_clock.h"
#include "splash_screen.h"
#include "test_app.h"
#include "test_support.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {
// The answer of one request, once it came.
template <typename T> struct Answer
{
    // Kept apart from the value because a dismissed picker also answers nullopt; the value alone
    // could not tell that from no answer yet.
    bool came = false;
    T value;
};

// The tests call this without awaiting it: it runs until the picker is waiting, then goes on from
// the event loop once the picker is answered. It writes through a pointer to a local of the test,
// so the test has to see came before it returns.
QCoro::Task<> pickDate(Dialogs *dialogs, QDate initial, QDate first, QDate last,
                       Answer<std::optional<QDate>> *answer)
{
    QCoro::Task<std::optional<QDate>> asking = dialogs->pickDate(initial, first, last);
    answer->value = co_await asking;
    // Set last, so whoever sees came also finds the value filled in.
    answer->came = true;
}

QCoro::Task<> pickTime(Dialogs *dialogs, QTime initial, Answer<std::optional<QTime>> *answer)
{
    QCoro::Task<std::optional<QTime>> asking = dialogs->pickTime(initial);
    answer->value = co_await asking;
    answer->came = true;
}

// from and to are the period marked when the picker opens; first and last are the limits of what
// may be chosen.
QCoro::Task<> pickRange(Dialogs *dialogs, QDate from, QDate to, QDate first, QDate last,
                        Answer<std::optional<std::pair<QDate, QDate>>> *answer)
{
    QCoro::Task<std::optional<std::pair<QDate, QDate>>> asking =
        dialogs->pickDateRange(from, to, first, last);
    answer->value = co_await asking;
    answer->came = true;
}
} // namespace

// One application and one window serve all the picker slots: each opens a picker, drives it with
// key or mouse events sent to the window, then waits for the answer. A slot has to leave no picker
// behind, since the next one looks up items by name in the same window. The month slots at the end
// build their own MonthModel and need no picker.
class TestPickerDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warnings;
    std::unique_ptr<ScaledClock> m_still;
    std::unique_ptr<NorviApp> m_app;
    // Taken from m_app and not deleted here; it must not be used once cleanupTestCase has reset
    // the application.
    QQuickWindow *m_window = nullptr;

    // A picker is drawn some turns of the event loop after it is asked for, so this looks the name
    // up repeatedly. The result is null when the wait runs out.
    QQuickItem *shown(const char *name)
    {
        QQuickItem *item = nullptr;
        waitUntil([&] { return (item = findShownNamed(m_window, name)) != nullptr; });
        return item;
    }

private slots:
    void initTestCase()
    {
        prepareQuickTests(); // the dialogs as the console draws them
        m_warnings = std::make_unique<QmlWarnings>();
        m_still = std::make_unique<ScaledClock>(ScaledClock::still); // the splash stays under the dialogs
        TestConfig t;
        m_app = std::make_unique<NorviApp>(std::move(t.config), std::nullopt);
        m_app->start(true);
        m_window = m_app->window();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // QtTest runs cleanup after test slots, not after this one, so warnings raised while the
    // application goes down are not compared.
    void cleanupTestCase() { m_app.reset(); }

    // Runs after each slot and each data row, so a QML warning fails the test that caused it and
    // not a later one.
    void cleanup() { QCOMPARE(m_warnings->take(), QStringList()); }

    void dateByKeyboard()
    {
        Answer<std::optional<QDate>> answer;
        pickDate(m_app->dialogs(), QDate(2026, 12, 16), QDate(2026, 12, 10), QDate(2027, 1, 20), &answer);
        QQuickItem *grid = shown("dateGrid");
        QVERIFY(grid);
        QCOMPARE(shown("monthTitle")->property("text").toString(), QString("Dezembro 2026"));
        // The grid can be visible before it has the focus, and keys sent too early would go to
        // another item.
        QTRY_VERIFY(grid->hasActiveFocus());
        saveShot(m_window, "date_picker");
        QTest::keyClick(m_window, Qt::Key_Up); // the 9th is before the first day allowed
        // The refused Up leaves the pick on the 16th: Right makes it the 17th and Down, a week on,
        // the 24th. Had Up been obeyed, the same keys would end on the 17th.
        QTest::keyClick(m_window, Qt::Key_Right);
        QTest::keyClick(m_window, Qt::Key_Down);
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return answer.came; }));
        QCOMPARE(answer.value, std::optional(QDate(2026, 12, 24)));
    }

    void dateByMouseInAnotherMonth()
    {
        Answer<std::optional<QDate>> answer;
        pickDate(m_app->dialogs(), QDate(2026, 12, 16), QDate(2026, 12, 10), QDate(2027, 1, 20), &answer);
        QVERIFY(shown("dateGrid"));
        // A day outside the limits is still drawn, only disabled: the 10th is the first one
        // allowed.
        QVERIFY(!shown("day_2026-12-09")->isEnabled());
        clickItem(m_window, shown("nextMonth"));
        // December's five weeks end on 2 January, so the two January days looked up below are not
        // on the grid until the month has turned.
        QVERIFY(waitUntil([&] { return shown("monthTitle")->property("text") == "Janeiro 2027"; }));
        QVERIFY(!shown("day_2027-01-21")->isEnabled());
        clickItem(m_window, shown("day_2027-01-05"));
        clickItem(m_window, shown("dateOk"));
        QVERIFY(waitUntil([&] { return answer.came; }));
        QCOMPARE(answer.value, std::optional(QDate(2027, 1, 5)));
    }

    void dateCancelledAnswersNothing()
    {
        Answer<std::optional<QDate>> answer;
        pickDate(m_app->dialogs(), QDate(2026, 12, 16), QDate(), QDate(), &answer);
        // Moves the pick away from the 16th first, so that Cancel has a change to throw away;
        // neither day may come back.
        clickItem(m_window, shown("day_2026-12-03"));
        clickItem(m_window, shown("dateCancel"));
        QVERIFY(waitUntil([&] { return answer.came; }));
        QCOMPARE(answer.value, std::nullopt);
        // The answer may come before the picker has left the window, and a grid still showing
        // could be mistaken for the next slot's.
        QVERIFY(waitUntil([&] { return findShownNamed(m_window, "dateGrid") == nullptr; }));
    }

    void timeByKeyboard()
    {
        Answer<std::optional<QTime>> answer;
        pickTime(m_app->dialogs(), QTime(23, 30), &answer);
        QQuickItem *hours = shown("timeHours");
        QVERIFY(hours);
        QCOMPARE(hours->property("value").toInt(), 23);
        QCOMPARE(shown("timeMinutes")->property("value").toInt(), 30);
        saveShot(m_window, "time_picker");
        QTRY_VERIFY(hours->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Up); // past 23 comes midnight
        // The hour went from 23 to 0. Tab moves on to the minutes, Down takes 30 to 29, and Return
        // answers 00:29.
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTest::keyClick(m_window, Qt::Key_Down);
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return answer.came; }));
        QCOMPARE(answer.value, std::optional(QTime(0, 29)));
    }

    void escapeDismissesThePicker()
    {
        Answer<std::optional<QTime>> answer;
        pickTime(m_app->dialogs(), QTime(9, 0), &answer);
        // The expression is tried again until it holds, so the null check has to come before the
        // focus is read.
        QTRY_VERIFY(shown("timeHours") && shown("timeHours")->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return answer.came; }));
        QCOMPARE(answer.value, std::nullopt);
        // Escape must also take the picker off the dialogs, not just answer it.
        QCOMPARE(m_app->dialogs()->count(), 0);
    }

    void periodByMouse()
    {
        Answer<std::optional<std::pair<QDate, QDate>>> answer;
        pickRange(m_app->dialogs(), QDate(2026, 12, 10), QDate(2026, 12, 12), QDate(2026, 12, 1),
                  QDate(2026, 12, 31), &answer);
        QCOMPARE(shown("rangeText")->property("text").toString(), QString("De 10/12/2026 ate 12/12/2026"));
        // A full period is already marked, so this click starts a new one at the 20th. It has no
        // end yet, which is why OK is disabled. The 5th then replaces that start and the 8th
        // closes the period.
        clickItem(m_window, shown("day_2026-12-20"));
        QVERIFY(!shown("dateRangeOk")->isEnabled());
        clickItem(m_window, shown("day_2026-12-05")); // before the start: starts again there
        clickItem(m_window, shown("day_2026-12-08"));
        QCOMPARE(shown("rangeText")->property("text").toString(), QString("De 05/12/2026 ate 08/12/2026"));
        saveShot(m_window, "range_picker");
        clickItem(m_window, shown("dateRangeOk"));
        QVERIFY(waitUntil([&] { return answer.came; }));
        QCOMPARE(answer.value, std::optional(std::pair(QDate(2026, 12, 5), QDate(2026, 12, 8))));
    }

    // The month the grid draws: only the weeks that hold it, Sunday first.
    void monthWeeks_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("weeks");
        QTest::addColumn<QString>("firstCell");
        QTest::addColumn<QString>("title");
        // Weeks are the days before the 1st plus the month's length, in sevens, rounded up.
        // February 2026 has 0 + 28, so 4; December 2026 has 2 + 31 = 33, so 5; January 2027 has 5
        // + 31 = 36, so 6.
        QTest::newRow("starts on Sunday, 28 days") << "2026-02-14" << 4 << "2026-02-01"
                                                   << "Fevereiro 2026";
        QTest::newRow("five weeks") << "2026-12-18" << 5 << "2026-11-29"
                                    << "Dezembro 2026";
        QTest::newRow("six weeks") << "2027-01-31" << 6 << "2026-12-27"
                                   << "Janeiro 2027";
    }

    void monthWeeks()
    {
        QFETCH(QString, day);
        QFETCH(int, weeks);
        QFETCH(QString, firstCell);
        QFETCH(QString, title);
        MonthModel month;
        month.show(day);
        QCOMPARE(month.weeks(), weeks);
        QCOMPARE(month.rowCount(), weeks * 7);
        QCOMPARE(month.title(), title);
        const auto cell = [&](int row, int role) { return month.data(month.index(row), role); };
        QCOMPARE(cell(0, MonthModel::DayRole).toString(), firstCell);
        // At most six days of the month before are drawn, so a first cell that is day 01 can only
        // belong to the month itself.
        QCOMPARE(cell(0, MonthModel::InMonthRole).toBool(), firstCell.endsWith("-01"));
        // The last cell is in the month or the week that ends it, never a whole week after it.
        const QDate last =
            QDate::fromString(cell(weeks * 7 - 1, MonthModel::DayRole).toString(), Qt::ISODate);
        const QDate shown = QDate::fromString(day, Qt::ISODate);
        QVERIFY(last >= QDate(shown.year(), shown.month(), shown.daysInMonth()));
        // January 2027 has 42 cells from 27 December, so the last is 6 February: past the 31st,
        // while a week earlier, 30 January, is not.
        QVERIFY(last.addDays(-7) < QDate(shown.year(), shown.month(), shown.daysInMonth()));
    }

    void monthDaysAndSteps()
    {
        MonthModel month;
        month.setToday(QDate(2026, 12, 18));
        month.setFirst("2026-12-10");
        month.setLast("2027-01-20");
        // No day is given and none is selected; today and the first allowed day both lie in the
        // month expected here.
        month.show("");
        QCOMPARE(month.title(), QString("Dezembro 2026"));
        // Finds a cell by its day instead of its row. A day that is not on the grid gives an
        // invalid QVariant, which reads as false, so the negated checks below need days that are
        // drawn.
        const auto at = [&](const QString &day, int role) {
            for (int row = 0; row < month.rowCount(); ++row)
                if (month.data(month.index(row), MonthModel::DayRole).toString() == day)
                    return month.data(month.index(row), role);
            return QVariant();
        };
        QVERIFY(at("2026-12-18", MonthModel::TodayRole).toBool());
        QVERIFY(!at("2026-12-17", MonthModel::TodayRole).toBool());
        QVERIFY(!at("2026-12-09", MonthModel::SelectableRole).toBool());
        QVERIFY(at("2026-12-10", MonthModel::SelectableRole).toBool());
        QCOMPARE(at("2026-12-05", MonthModel::SpokenRole).toString(), QString("05/12/2026"));

        // Steps from the pick, across the month's end, and not past the limits.
        month.setSelected("2026-12-30");
        // 30 December plus seven days is 6 January, and the step turns the grid to that month as
        // well.
        QCOMPARE(month.step(7), QString("2027-01-06"));
        QCOMPARE(month.title(), QString("Janeiro 2027"));
        month.setSelected("2027-01-18");
        // The 25th would be past 20 January, and fifty days back is 29 November, before 10
        // December. A refused step gives an empty text, not the nearest allowed day.
        QCOMPARE(month.step(7), QString());
        QCOMPARE(month.step(-50), QString());
        month.setSelected("2027-01-18");
        QVERIFY(at("2027-01-18", MonthModel::SelectedRole).toBool());

        month.setBandFrom("2027-01-02");
        month.setBandTo("2027-01-04");
        QVERIFY(!at("2027-01-01", MonthModel::InBandRole).toBool());
        QVERIFY(at("2027-01-03", MonthModel::InBandRole).toBool());
        QVERIFY(!at("2027-01-05", MonthModel::InBandRole).toBool());
    }

    void monthDayOfARequest_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("day");
        QTest::newRow("date") << QVariant(QDate(2027, 1, 5)) << "2027-01-05";
        // The day must be read in local time: converted to UTC, midnight in a zone east of
        // Greenwich would fall on 4 January.
        QTest::newRow("local midnight")
            << QVariant(QDateTime(QDate(2027, 1, 5), QTime(0, 0))) << "2027-01-05";
        QTest::newRow("text") << QVariant(QString("2027-01-05")) << "2027-01-05";
        // Shaped like a date but not in the calendar, so it counts as no day.
        QTest::newRow("not a day") << QVariant(QString("2027-02-30")) << "";
        QTest::newRow("none") << QVariant() << "";
        QTest::newRow("invalid date") << QVariant(QDate()) << "";
    }

    void monthDayOfARequest()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, day);
        MonthModel month;
        QCOMPARE(month.dayOf(value), day);
        // Having no day still gives a text to show, in the shape of a date.
        if (day.isEmpty()) QCOMPARE(month.spoken(day), QString("--/--/----"));
    }
};

NORVI_WINDOW_TEST_MAIN(TestPickerDialogs)
#include "test_picker_dialogs.moc"
