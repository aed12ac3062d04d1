// The console opens the call follow-up screens (title bar and menu) with the current call's data,
// and a new call reaching the console shows on the screen left open, without touching its input.
#include "add_contact_screen.h"
#include "callinfo_screen.h"
#include "console_fixture.h"
#include "scaled_clock.h"
#include "schedule_screen.h"

#include <QTest>

namespace {

// Differs from the fixture's call in id (56 against 55), phone and contact name, so data leaking
// from one call to the other would show.
Json otherCall()
{
    return Json::parse(R"({"data":{"call_id":56,"campaign_id":3,"phone":"11955550202",
        "contact_name":"Outra Pessoa","fields":{}}})");
}

} // namespace

// Each test builds its own Console and changes the scripted current call while it runs; the
// console's polling then carries the change to the open screen. That makes the tests depend on
// waiting for a poll after each such change. The clock is a member so that the shortened interval
// holds for all of them.
class TestHomeFollowUp : public QObject
{
    Q_OBJECT

    ScaledClock m_clock{0.02}; // the console's 2 s polls in 40 ms

private slots:
    // Goes through the three screens on one console, closing each before the next, so it also
    // shows that they return to the console and leave the call usable.
    void opensEachScreenWithTheCallsData()
    {
        Console c;
        c.backend.on("GET", "/norvi-api/mycampaigns",
                     ScriptedAnswer::json(Json::parse(R"({"data":{"campaigns":[]}})")));
        c.backend.on("GET", "/norvi-api/ccinfo", ScriptedAnswer::json(Json::parse(R"({"data":[]})")));
        c.open();
        c.withCall();

        c.home->openSchedule();
        auto *schedule = qobject_cast<ScheduleScreen *>(c.stack.top());
        QVERIFY(schedule);
        // With an identified call the schedule is a return; the test without a call id expects the
        // opposite.
        QVERIFY(schedule->isReturn());
        QCOMPARE(schedule->phone(), QString("11955550101"));
        QCOMPARE(schedule->followed()->actsOn(), QString("Chamada 55 · 11955550101"));
        schedule->close();
        QCOMPARE(c.stack.top(), c.home);

        c.home->openAddContact();
        auto *contact = qobject_cast<AddContactScreen *>(c.stack.top());
        QVERIFY(contact);
        QCOMPARE(contact->phone(), QString("11955550101"));
        QCOMPARE(contact->name(), QString("Cliente Ficticio"));
        // The request is read from the backend's record afterwards, so the load must have finished
        // first.
        QVERIFY(waitUntil([&] { return !contact->loader()->isLoading(); }));
        // The route was registered without a query; the recorded target includes it, which lets
        // the agent be checked.
        QCOMPARE(c.backend.requests("GET", "/norvi-api/mycampaigns").value(0).target,
                 QByteArray("/norvi-api/mycampaigns?agent=1001"));
        contact->close();

        c.home->openCallInfo();
        auto *info = qobject_cast<CallInfoScreen *>(c.stack.top());
        QVERIFY(info);
        QCOMPARE(info->phoneLine(), QString("Chamada: 11955550101"));
        QVERIFY(waitUntil([&] { return c.backend.count("GET", "/norvi-api/ccinfo") == 1; }));
        QCOMPARE(c.backend.requests("GET", "/norvi-api/ccinfo").value(0).target,
                 QByteArray("/norvi-api/ccinfo?call_id=55"));
        info->close();
        QCOMPARE(c.stack.depth(), 1);
        // A notice here would mean that one of the openings was refused or a load failed.
        QVERIFY(c.notices.history().isEmpty());
    }

    // Covers two degrees of absence in turn: no call at all, then a call that has a phone but no
    // id. Information can be kept in neither case, but the second still gives the schedule a
    // number.
    void withoutACall()
    {
        Console c;
        c.backend.on("GET", "/norvi-api/mycampaigns", ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        c.open();
        // Lets the console read the backend first, so that the refusal rests on an answer and not
        // on having asked nothing yet.
        QVERIFY(waitUntil([&] { return c.reads() >= 1; }));

        c.home->openCallInfo();
        QCOMPARE(c.stack.depth(), 1);
        QCOMPARE(c.lastNotice(), QString("Sem chamada ativa para adicionar info."));

        // A call without a call id has nothing to keep information on either.
        c.backend.on("GET", kLive + "/currentcall",
                     ScriptedAnswer::json(Json::parse(R"({"data":{"phone":"11955550101"}})")));
        QVERIFY(waitUntil([&] { return c.home->hasCall(); }));
        QVERIFY(!c.home->callPanel()->callHasId());
        // Takes the menu's route this time, where the first attempt called the method directly;
        // both must refuse.
        c.home->runMenuAction(QStringLiteral("callInfo"));
        QCOMPARE(c.stack.depth(), 1);
        // One notice per attempt, so the second refusal was announced too.
        QCOMPARE(c.notices.history().size(), 2);

        c.home->openSchedule();
        auto *schedule = qobject_cast<ScheduleScreen *>(c.stack.top());
        QVERIFY(schedule);
        // The phone is taken over, but without an id there is no call to return to or act on,
        // hence the empty text below.
        QVERIFY(!schedule->isReturn());
        QCOMPARE(schedule->phone(), QString("11955550101"));
        QCOMPARE(schedule->followed()->actsOn(), QString());
    }

    void menuHasTheCallInfoTile()
    {
        Console c;
        c.backend.on("GET", "/norvi-api/ccinfo", ScriptedAnswer::json(Json::parse(R"({"data":[]})")));
        c.open();
        c.withCall();
        const QVariantList sections = c.home->menuSections();
        QStringList titles;
        for (const QVariant &s : sections)
            titles << s.toMap().value("title").toString();
        // Also protects the sections[0] access below: a failed comparison leaves the test before
        // an empty list could be indexed.
        QCOMPARE(titles, (QStringList{"Atendimento", "Configuração", "Sessão"}));
        QStringList labels;
        for (const QVariant &tile : sections[0].toMap().value("tiles").toList())
            labels << tile.toMap().value("label").toString();
        QVERIFY(labels.contains("Info da chamada"));

        // The tile as the sheet answers it.
        c.answer(QVariant("callInfo"));
        c.home->openMenu();
        QVERIFY(waitUntil([&] { return qobject_cast<CallInfoScreen *>(c.stack.top()) != nullptr; }));
    }

    // A new call while a follow-up screen is open: the banner tells it, the typed input stays, the
    // screen keeps acting on its own call; the banner goes when no other call is on.
    void newCallShowsOnTheOpenScreen()
    {
        Console c;
        c.open();
        c.withCall();
        c.home->openSchedule();
        auto *schedule = qobject_cast<ScheduleScreen *>(c.stack.top());
        QVERIFY(schedule);
        FollowedCall *followed = schedule->followed();
        QVERIFY(!followed->newCall());
        // Both values differ from the call's own, so an overwrite by a later poll would be
        // noticed.
        schedule->setPhone(QStringLiteral("11 4000-1234"));
        schedule->setName(QStringLiteral("Ana"));
        // At 40 ms a poll, this leaves room for about two more reads of call 55.
        QTest::qWait(100);
        QVERIFY2(!followed->newCall(), "the same call read again is not a new one");

        // Replaces the scripted answer while the screen is open; the next poll finds call 56 where
        // 55 was.
        c.backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(otherCall()));
        QVERIFY(waitUntil([&] { return followed->newCall(); }));
        QCOMPARE(followed->bannerText(),
                 QString("Nova chamada em andamento: 11955550202. Esta tela não age sobre ela."));
        QCOMPARE(schedule->phone(), QString("11 4000-1234"));
        QCOMPARE(schedule->name(), QString("Ana"));
        // The screen stays bound to the call it was opened with, so saving now can't land on call
        // 56.
        QCOMPARE(followed->actsOn(), QString("Chamada 55 · 11955550101"));
        QCOMPARE(c.stack.top(), schedule);

        // An empty object means that no call is on, which clears both the flag and the text.
        c.backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        QVERIFY(waitUntil([&] { return !followed->newCall(); }));
        QCOMPARE(followed->bannerText(), QString());
    }

    // The comparison here starts from no call at all: the first one to arrive counts as new,
    // although it replaces nothing.
    void callArrivingOnAScreenOpenedWithoutOne()
    {
        Console c;
        c.backend.on("GET", "/norvi-api/mycampaigns", ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        c.open();
        // Without this, the screen might open before the console has read that there is no call.
        QVERIFY(waitUntil([&] { return c.reads() >= 1; }));
        c.home->openAddContact();
        auto *contact = qobject_cast<AddContactScreen *>(c.stack.top());
        QVERIFY(contact);
        contact->setPhone(QStringLiteral("1140001234"));
        QVERIFY(!contact->followed()->newCall());
        c.backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(liveCall()));
        QVERIFY(waitUntil([&] { return contact->followed()->newCall(); }));
        QCOMPARE(contact->followed()->bannerText(),
                 QString("Nova chamada em andamento: 11955550101. Esta tela não age sobre ela."));
        // The arriving call has a phone of its own, 11955550101, and must not fill it into the
        // field.
        QCOMPARE(contact->phone(), QString("1140001234"));
    }
};

QTEST_GUILESS_MAIN(TestHomeFollowUp)
#include "test_home_followup.moc"
