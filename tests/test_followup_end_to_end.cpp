// The call follow-up against the simulated call center: the application with its real pages
// (offscreen) beside the real sim. A call arrives; the agent schedules a callback for it, adds a
// contact to a campaign, keeps two pieces of information on the call and removes one; the sim
// then holds exactly that.
#include "add_contact_screen.h"
#include "callinfo_screen.h"
#include "home_screen.h"
#include "norvi_app.h"
#include "qml_warnings.h"
#include "quick_items.h"
#include "routes.h"
#include "schedule_screen.h"
#include "sim_console.h"
#include "sim_process.h"
#include "splash_screen.h"
#include "test_app.h"
#include "test_support.h"

#include <QQuickWindow>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

constexpr int kHost = 164; // 127.0.0.164

} // namespace

// One long scenario whose steps build on each other: the id of the ringing call is carried to the
// end, and each page is opened from the home screen once the previous page has left it on top
// again. What the pages showed is kept in locals and compared at the end with what the sim
// reports.
class TestFollowUpEndToEnd : public SimConsoleTestCase
{
    Q_OBJECT

public:
    TestFollowUpEndToEnd() : SimConsoleTestCase(kHost) {}

private slots:
    void scheduleContactAndInfoForACall()
    {
        // The config is moved out of t into the application below. The rest of t stays alive until
        // the application is gone, because locals are destroyed in reverse order.
        TestConfig t = TestConfig::configured(m_sim.baseUrl(), QString::fromLatin1(SimProcess::apiKey));
        const std::optional<AuthResult> auth = signInOnSim(m_sim);
        QVERIFY(auth);
        NorviApp app(std::move(t.config), *auth);
        auto *home = openConsole(app, *auth);
        QVERIFY(home);

        // A campaign call arrives.
        const Json call = m_sim.control("POST", "/ring", {{"kind", "campaign"}}).data();
        const qint64 callId = call["call_id"].get<qint64>();
        // callHasId is tested first, so the optional id is dereferenced only once it is there.
        QVERIFY(waitUntil(
            [&] { return home->callPanel()->callHasId() && *home->currentCall()->callId == callId; }));

        // A callback for it, for another contact name, in the agent's own queue.
        home->openSchedule();
        auto *schedule = waitForTop<ScheduleScreen>(app);
        QVERIFY(schedule);
        // The test never sets the phone: it comes from the call, and the same number is expected
        // in the stored callback.
        QCOMPARE(schedule->phone(), simText(call["phone"]));
        schedule->setName(QStringLiteral("Responsavel Financeiro"));
        // Date and time are read before sending, since the page leaves the stack when the callback
        // is accepted.
        const QString date = schedule->dateText();
        const QString time = schedule->timeText();
        schedule->schedule();
        QVERIFY2(waitUntil([&] { return app.stack()->top() == home; }),
                 qPrintable(schedule->action()->error()));
        QVERIFY(app.notices()->history().contains("Ligacao agendada!"));

        // A new contact in the second of the agent's campaigns.
        home->openAddContact();
        auto *contact = waitForTop<AddContactScreen>(app);
        QVERIFY(contact);
        // The campaigns arrive asynchronously; selecting by index makes sense only after loading
        // has ended, and the size check then covers index 1.
        QVERIFY(waitUntil([&] { return !contact->loader()->isLoading(); }));
        QVERIFY(contact->campaigns().size() >= 2);
        contact->select(1);
        const qint64 campaign = contact->campaigns()[1].id;
        // The leading zeros must survive: the sim is expected to hold the text 0040001234.
        contact->setPhone(QStringLiteral("(00) 4000-1234"));
        // An empty name is left out altogether, so the stored contact has the fields {} and not an
        // empty entry.
        contact->setName(QStringLiteral(""));
        contact->add();
        QVERIFY2(waitUntil([&] { return app.stack()->top() == home; }),
                 qPrintable(contact->action()->error()));

        // Two pieces of information, then the second removed after the agent confirms.
        home->openCallInfo();
        auto *info = waitForTop<CallInfoScreen>(app);
        QVERIFY(info);
        QVERIFY(waitUntil([&] { return info->list()->state() == LoadedList::State::Items; }));
        QCOMPARE(info->list()->items().size(), 1); // the engine's own note, without id
        QCOMPARE(info->list()->items()[0].toMap().value("removable").toBool(), false);
        for (const auto &[campo, valor] : {std::pair{"Protocolo", "A-1"}, std::pair{"Rascunho", "apagar"}}) {
            info->setCampo(QString::fromLatin1(campo));
            info->setValor(QString::fromLatin1(valor));
            info->add();
            // The next item is entered only when the action is idle again, which keeps the two
            // additions in order.
            QVERIFY(waitUntil([&] { return !info->action()->isBusy(); }));
        }
        QCOMPARE(info->list()->items().size(), 3);
        // The list holds the engine's note at 0, Protocolo at 1 and Rascunho at 2; the id for the
        // removal comes from the last one.
        const qint64 draft = info->list()->items()[2].toMap().value("id").toLongLong();
        // The script must be in place before remove is called, as it stands in for the agent's
        // answer. It resolves only dialogs of the confirm kind.
        app.dialogs()->setScript([](DialogRequest *r) {
            if (r->kind() == "confirm") r->resolve(true);
        });
        info->remove(draft);
        // Both conditions are needed: the action has finished, and the list on the page has gone
        // from three items to two.
        QVERIFY(waitUntil([&] { return !info->action()->isBusy() && info->list()->items().size() == 2; }));
        info->close();
        QVERIFY(waitUntil([&] { return app.stack()->top() == home; }));

        // From here on the checks read the sim's own record, not the state of the pages.
        const Json held = m_sim.control("GET", "/collections").data();
        QCOMPARE(held["callbacks"].size(), size_t(1));
        const Json &callback = held["callbacks"][0];
        QVERIFY(callback["call_id"] == Json(callId));
        QCOMPARE(simText(callback["phone"]), simText(call["phone"]));
        QCOMPARE(simText(callback["contact_name"]), QString("Responsavel Financeiro"));
        QCOMPARE(simText(callback["date_init"]), date);
        QCOMPARE(simText(callback["time_init"]), time);
        // The test sets no end time; a callback left as proposed runs to the end of the day.
        QCOMPARE(simText(callback["time_end"]), QString("23:59:59"));
        QVERIFY(callback["sameagent"] == Json(true));

        QCOMPARE(held["contacts"].size(), size_t(1));
        QVERIFY(held["contacts"][0]["campaign_id"] == Json(campaign));
        QCOMPARE(simText(held["contacts"][0]["phone"]), QString("0040001234"));
        QCOMPARE(held["contacts"][0]["fields"].dump(), std::string("{}"));

        // The page still listed two items, but one of them is the engine's note, which is not
        // counted here.
        QCOMPARE(held["ccinfo"].size(), size_t(1));
        QVERIFY(held["ccinfo"][0]["call_id"] == Json(callId));
        QCOMPARE(simText(held["ccinfo"][0]["campo"]), QString("Protocolo"));
        QCOMPARE(simText(held["ccinfo"][0]["valor"]), QString("A-1"));
        // Running transitions are let finish first, so that warnings they raise are still caught
        // by the check after it.
        QVERIFY(waitForRest());
        QCOMPARE(m_warnings->take(), QStringList());
    }
};

NORVI_WINDOW_TEST_MAIN(TestFollowUpEndToEnd)
#include "test_followup_end_to_end.moc"
