// Scheduling a callback over real HTTP (fake backend): the default moment an hour ahead, the
// request as the backend reads it, the refusals made before sending, and every failure text.
#include "console_fixture.h"
#include "schedule_screen.h"
#include "stack_fixture.h"
#include "wall_clock.h"

#include <QTest>

// Lets a ScriptedAnswer be held in a QVariant, which is how the test table of
// failureIsToldOnTheLine stores its answer column. The macro has to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QByteArray kPath = "/norvi-api/cclive/1001";

// The schedule screen above a blank bottom screen, over a fake backend, at a fixed "now".
struct Schedule
{
    // Member order matters: the configuration takes its address from the running backend, the API
    // refers to that configuration, and on destruction the stack fixture goes before the three it
    // may still be using.
    FakeBackend backend;
    TestConfig t{TestConfig::configured(backend.baseUrl())};
    NorviApi api{*t.config};
    StackFixture f;
    ScheduleScreen *screen = nullptr;
    QVariant closedWith;
    // Kept apart from closedWith, because an invalid QVariant there could mean either "not left
    // yet" or "left without a result".
    bool closed = false;

    // A missing callId or phone stands for a callback that does not start from a call.
    Schedule(QDateTime now, std::optional<qint64> callId, std::optional<QString> phone)
    {
        // Set before the screen is built, since its default moment is worked out from this clock.
        // The lambda holds a copy of now, so time stands still until a test sets the clock again.
        WallClock::set([now] { return now; });
        // Success is the default answer; a test that needs another one registers it again for the
        // same path.
        backend.on("POST", kPath, ScriptedAnswer::json(Json::parse(R"({"ok":true})")));
        f.stack.open(new Blank);
        screen = new ScheduleScreen(api, QStringLiteral("1001"), callId, std::move(phone));
        // Connected before the screen is opened so that no leaving is missed. The lambda writes
        // through this, so a Schedule must stay where it was built.
        QObject::connect(screen, &Screen::left, screen, [this](const QVariant &result) {
            closed = true;
            closedWith = result;
        });
        f.stack.open(screen);
    }
    // The clock is shared by the whole process, so the fixed time must be taken out here or it
    // would reach the next test.
    ~Schedule() { WallClock::set({}); }

    QList<QByteArray> bodies() const
    {
        QList<QByteArray> list;
        for (const RecordedRequest &r : backend.requests("POST", kPath))
            list.append(r.body);
        return list;
    }
};

QDateTime at(int year, int month, int day, int hour, int minute)
{
    // The odd 42 seconds are there to be dropped: 14:37:42 must lead to a default of 15:37:00,
    // which would fail if seconds were carried along.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, 42));
}

} // namespace

// Each test that sends something builds its own Schedule, so request counts, notices and the clock
// start afresh for every data row.
class TestScheduleScreen : public QObject
{
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("dateText");
        QTest::addColumn<QString>("timeText");
        // Seconds are cut, not rounded: 07:05:59 gives 07:05:00, not 07:06:00.
        QTest::newRow("padded month and day") << QDate(2031, 4, 9) << QTime(7, 5, 59) << "2031-04-09"
                                              << "07:05:00";
        QTest::newRow("two digits kept") << QDate(2030, 12, 31) << QTime(23, 59) << "2030-12-31"
                                         << "23:59:00";
        QTest::newRow("year not padded") << QDate(987, 1, 2) << QTime(0, 0) << "987-01-02"
                                         << "00:00:00";
    }
    void formats()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QString, dateText);
        QFETCH(QString, timeText);
        QCOMPARE(ScheduleScreen::dateStr(date), dateText);
        QCOMPARE(ScheduleScreen::timeStr(time), timeText);
    }

    // The default is the same minute an hour later on the calendar: late in the evening that is
    // tomorrow, never a moment already gone today.
    void opensAnHourAhead_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("afternoon") << at(2031, 4, 9, 14, 37) << "2031-04-09"
                                   << "15:37:00";
        QTest::newRow("23:10 moves the date") << at(2031, 4, 9, 23, 10) << "2031-04-10"
                                              << "00:10:00";
        QTest::newRow("23:30") << at(2031, 4, 9, 23, 30) << "2031-04-10"
                               << "00:30:00";
        // Day, month and year all roll over together: 23:45 on 31 December plus an hour is 00:45
        // on 1 January 2032.
        QTest::newRow("new year") << at(2031, 12, 31, 23, 45) << "2032-01-01"
                                  << "00:45:00";
    }
    void opensAnHourAhead()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, date);
        QFETCH(QString, time);
        Schedule s(now, 55, QStringLiteral("11955550101"));
        QCOMPARE(s.screen->dateText(), date);
        QCOMPARE(s.screen->timeText(), time);
        QVERIFY(s.screen->sameAgent());
        QVERIFY(s.screen->isReturn());
        QCOMPARE(s.screen->phone(), QString("11955550101"));
        QCOMPARE(s.screen->followed()->actsOn(), QString("Chamada 55 · 11955550101"));

        // Scheduled as it opened, it is accepted: the default is never in the past.
        s.screen->schedule();
        QVERIFY(waitUntil([&] { return s.closed; }));
        const Json body = Json::parse(s.bodies().value(0).toStdString());
        // What is sent must match what the screen showed, so the same expected texts are used for
        // both.
        QCOMPARE(QString::fromStdString(body["schedule"]["date_init"]), date);
        QCOMPARE(QString::fromStdString(body["schedule"]["time_init"]), time);
    }

    void requestAsTheBackendReadsIt_data()
    {
        QTest::addColumn<QVariant>("callId"); // invalid: no call
        QTest::addColumn<QString>("given");   // the call's phone; "-" for none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sameAgent");
        QTest::addColumn<QByteArray>("tail"); // the body after the schedule window
        QTest::newRow("the call's phone unchanged")
            << QVariant(55) << "11955550101"
            << "11955550101"
            << "" << true << QByteArray(R"("sameagent":1,"call_id":55})");
        // Spaces, brackets and the hyphen are dropped before comparing, leaving 11955550101, the
        // call's own number. It therefore counts as unchanged and no newphone is sent.
        QTest::newRow("the call's phone typed in another shape")
            << QVariant(55) << "11955550101"
            << " (11) 95555-0101 "
            << "" << true << QByteArray(R"("sameagent":1,"call_id":55})");
        // With a call, a blank phone falls back to the call's number and is accepted; without one
        // it is refused, as refusedBeforeSending shows.
        QTest::newRow("the call's phone cleared")
            << QVariant(55) << "11955550101"
            << "  "
            << "" << true << QByteArray(R"("sameagent":1,"call_id":55})");
        // Cleaned to 1140001234, this differs from the call's number, so newphone goes along with
        // the call_id.
        QTest::newRow("another phone")
            << QVariant(55) << "11955550101"
            << "11 4000-1234"
            << "Ana" << true
            << QByteArray(R"("sameagent":1,"newphone":"1140001234","newcontactname":"Ana","call_id":55})");
        // A leading plus survives the cleaning, the name is trimmed, and call_id is left out
        // altogether instead of being sent as null.
        QTest::newRow("no call")
            << QVariant() << "-"
            << "+55 (11) 99999-8888"
            << "  Bruno Lima " << false
            << QByteArray(R"("sameagent":0,"newphone":"+5511999998888","newcontactname":"Bruno Lima"})");
        // A name of only white space counts as none, so the newcontactname key is absent.
        QTest::newRow("blank name, not the same agent")
            << QVariant(55) << "11955550101"
            << "11955550101"
            << " \t " << false << QByteArray(R"("sameagent":0,"call_id":55})");
    }
    void requestAsTheBackendReadsIt()
    {
        QFETCH(QVariant, callId);
        QFETCH(QString, given);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(bool, sameAgent);
        QFETCH(QByteArray, tail);
        Schedule s(at(2031, 4, 9, 8, 5),
                   callId.isValid() ? std::optional<qint64>(callId.toLongLong()) : std::nullopt,
                   given == "-" ? std::nullopt : std::optional<QString>(given));
        s.screen->setPhone(typed);
        s.screen->setName(name);
        s.screen->setSameAgent(sameAgent);
        s.screen->schedule();
        // Checked with no wait: the action must be busy as soon as schedule() returns, which is
        // also what holds back a second press.
        QVERIFY(s.screen->action()->isBusy());
        QVERIFY(waitUntil([&] { return s.closed; }));
        // The bodies are compared byte for byte, so key order and spacing count, and comparing the
        // whole list also proves that one request was sent. Opened at 08:05, the window runs from
        // 09:05:00 to the last second of the same day.
        QCOMPARE(s.bodies(),
                 QList<QByteArray>{QByteArray(R"({"action":"schedule","schedule":{"date_init":"2031-04-09",)"
                                              R"("date_end":"2031-04-09","time_init":"09:05:00",)"
                                              R"("time_end":"23:59:59"},)") +
                                   tail});
        QCOMPARE(s.backend.requests("POST", kPath).value(0).target, kPath);
        QCOMPARE(s.closedWith, QVariant(true));
        QCOMPARE(s.f.notices.history(), QStringList{"Ligacao agendada!"});
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<bool>("withCall");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("time");       // picked; invalid keeps the default
        QTest::addColumn<int>("minutesLater"); // how long the screen stayed open
        QTest::addColumn<QString>("error");
        QTest::newRow("no call, no phone") << false << "  " << QTime() << 0 << "Informe o telefone.";
        QTest::newRow("letters") << false << "11 9555 ABCD" << QTime() << 0
                                 << "Telefone invalido: use apenas numeros.";
        // Text that is not a number is refused even with a call: it is neither cut down to 20 nor
        // replaced by the call's phone.
        QTest::newRow("letters instead of the call's phone")
            << true << "ramal 20" << QTime() << 0 << "Telefone invalido: use apenas numeros.";
        // The clock reads 08:05, so 08:04 is one minute too late.
        QTest::newRow("a time already gone today")
            << true << "11955550101" << QTime(8, 4) << 0 << ScheduleScreen::pastTimeText();
        // The default is 09:05; 61 minutes after 08:05 it is 09:06, so a moment that was fine on
        // opening has passed.
        QTest::newRow("the screen left open past the moment")
            << true << "11955550101" << QTime() << 61 << ScheduleScreen::pastTimeText();
        // Sixteen hours after 08:05 it is 00:05 on the next day. As a time of day 23:00 is still
        // later than that, so only a comparison including the date refuses it.
        QTest::newRow("the screen left open past midnight")
            << true << "11955550101" << QTime(23, 0) << 16 * 60 << ScheduleScreen::pastTimeText();
    }
    void refusedBeforeSending()
    {
        QFETCH(bool, withCall);
        QFETCH(QString, typed);
        QFETCH(QTime, time);
        QFETCH(int, minutesLater);
        QFETCH(QString, error);
        const QDateTime opened = at(2031, 4, 9, 8, 5);
        Schedule s(opened, withCall ? std::optional<qint64>(55) : std::nullopt,
                   withCall ? std::optional<QString>("11955550101") : std::nullopt);
        s.screen->setPhone(typed);
        s.screen->setName(QStringLiteral("Ana"));
        if (time.isValid()) {
            s.f.dialogs.setScript([time](DialogRequest *r) { r->resolve(ScheduleScreen::timeStr(time)); });
            s.screen->pickTime();
            // The dialog's answer may arrive later, so the test waits for it before moving the
            // clock.
            QVERIFY(waitUntil([&] { return s.screen->time() == time; }));
        }
        // The clock moves only after the screen is filled in, so schedule() must read it again
        // rather than rely on the time of opening.
        WallClock::set([opened, minutesLater] { return opened.addSecs(minutesLater * 60); });
        s.screen->schedule();
        QCOMPARE(s.screen->action()->error(), error);
        QVERIFY(!s.screen->action()->isBusy());
        // A request that must not happen cannot be waited for; this pause gives one sent by
        // mistake time to arrive before the count.
        QTest::qWait(50);
        QCOMPARE(s.backend.count("POST", kPath), 0);
        QVERIFY(!s.closed);
        // The refusal leaves the field exactly as typed, spaces included, so the agent can correct
        // it.
        QCOMPARE(s.screen->phone(), typed);
        QCOMPARE(s.screen->name(), QString("Ana"));
    }

    void failureIsToldOnTheLine_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error"); // "" when only the prefix is known
        QTest::newRow("refused") << refused("Chamada 55 nao encontrada.")
                                 << "Falha ao agendar: Chamada 55 nao encontrada.";
        // A 200 status alone is not success: the body must also be JSON.
        QTest::newRow("not JSON") << ScriptedAnswer::raw(200, "<html>ok</html>", "text/html") << "";
        QTest::newRow("network") << dropped() << "";
    }
    void failureIsToldOnTheLine()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);
        Schedule s(at(2031, 4, 9, 8, 5), std::nullopt, std::nullopt);
        s.backend.on("POST", kPath, answer);
        s.screen->setPhone(QStringLiteral("11955550101"));
        s.screen->schedule();
        QVERIFY(waitUntil([&] { return !s.screen->action()->isBusy(); }));
        const QString shown = s.screen->action()->error();
        // The prefix is 18 characters long, so a longer text proves that some reason follows it.
        if (error.isEmpty())
            QVERIFY2(shown.startsWith("Falha ao agendar: ") && shown.size() > 18, qPrintable(shown));
        else
            QCOMPARE(shown, error);
        QVERIFY(!s.closed);
        QVERIFY(s.f.notices.history().isEmpty());
        QCOMPARE(s.screen->phone(), QString("11955550101"));

        // The agent presses again: one more request, and the line clears while it runs.
        s.backend.on("POST", kPath, ScriptedAnswer::json(Json::object()));
        s.screen->schedule();
        QVERIFY(s.screen->action()->error().isEmpty());
        QVERIFY(waitUntil([&] { return s.closed; }));
        // The failed attempt is counted too, so 2 also shows that nothing was retried unasked.
        QCOMPARE(s.backend.count("POST", kPath), 2);
    }

    void pressedTwiceSendsOnce()
    {
        Schedule s(at(2031, 4, 9, 8, 5), 55, QStringLiteral("11955550101"));
        ScriptedAnswer slow = ScriptedAnswer::json(Json::object());
        // Keeps the first request under way while the second press comes.
        slow.delayMs = 300;
        s.backend.on("POST", kPath, slow);
        s.screen->schedule();
        s.screen->schedule();
        QVERIFY(waitUntil([&] { return s.closed; }));
        // Leaves time for a second request to show up after the screen has closed.
        QTest::qWait(100);
        QCOMPARE(s.backend.count("POST", kPath), 1);
    }

    void pickers_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("dismissed") << QVariant() << "2031-04-09"
                                   << "09:05:00";
        // The value "picked" only marks the row as answered; the script below chooses the real
        // date or time by the dialog's kind.
        QTest::newRow("chosen") << QVariant(QStringLiteral("picked")) << "2031-05-01"
                                << "18:30:00";
    }
    void pickers()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, date);
        QFETCH(QString, time);
        Schedule s(at(2031, 4, 9, 8, 5), std::nullopt, std::nullopt);
        QList<QVariantMap> asked;
        s.f.dialogs.setScript([&](DialogRequest *r) {
            asked.append(r->params());
            if (!answer.isValid())
                r->dismiss();
            else if (r->kind() == "date")
                r->resolve(QDate(2031, 5, 1));
            else
                r->resolve(QStringLiteral("18:30:00"));
        });
        s.screen->pickDate();
        QVERIFY(waitUntil([&] { return asked.size() == 1; }));
        // From today on: no day before today can be chosen, a year ahead at most.
        QCOMPARE(asked[0].value("first").toDate(), QDate(2031, 4, 9));
        // The last day is 365 days ahead, not the same date next year: 29 February 2032 lies
        // between, so it falls on 8 April.
        QCOMPARE(asked[0].value("last").toDate(), QDate(2032, 4, 8));
        QCOMPARE(asked[0].value("initial").toDate(), QDate(2031, 4, 9));
        s.screen->pickTime();
        QVERIFY(waitUntil([&] { return asked.size() == 2; }));
        QCOMPARE(asked[1].value("initial").toTime(), QTime(9, 5));
        // A dismissed dialog changes nothing that could be waited for, so a short pause lets
        // either answer settle.
        QTest::qWait(20);
        QCOMPARE(s.screen->dateText(), date);
        QCOMPARE(s.screen->timeText(), time);
    }
};

QTEST_GUILESS_MAIN(TestScheduleScreen)
#include "test_schedule_screen.moc"
