// The console over real HTTP (fake backend) and real TCP (fake ECCP engine): following the
// agent in real time and by polling, the call panel, the disposition form, pending forms, drafts.
#include "console_fixture.h"
#include "fake_backend.h"
#include "fake_eccp_engine.h"
#include "home_screen.h"
#include "notices.h"
#include "scaled_clock.h"
#include "screen_stack.h"
#include "test_support.h"
#include "window_util.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <atomic>

namespace {

// Drives the agent's console as a whole program: the HTTP backend and the ECCP engine are scripted
// fakes, while the screen and its parts are the real ones. A typical test scripts the answers
// first, then opens the console, waits on a condition and compares what the agent would see with
// the requests the fakes counted. State reaches the screen by engine status reports or by HTTP
// polling, and some tests hand reports straight to the follower to fix their exact sequence.
// Answers can be replaced while the console runs, which is how a call ends or a pending form
// appears. Counters on the shared window control are compared against a baseline taken earlier.
const QString kChannel = QStringLiteral("Agent/1001");
// The engine's time-outs scale too: at this scale a loaded machine still connects in time.
constexpr double kRealtimeScale = 0.1;

// Builds a current-call answer, with the call wrapped in "data". The campaign and call id reappear
// in the address used to save or hang up: call(90) is saved to
// campaigns/3/contacts/90/disposition. The Nome field differs from contact_name on purpose, so a
// test can tell which of the two the panel shows.
Json call(int callId, QList<int> formIds = {9}, const char *calltype = "outbound")
{
    Json ids = Json::array();
    for (int id : formIds)
        ids.push_back(id);
    Json c = Json::object();
    c["call_id"] = callId;
    c["campaign_id"] = 3;
    c["form_ids"] = ids;
    c["phone"] = "11955550101";
    c["contact_name"] = "Cliente Ficticio";
    c["campaign"] = "Vendas";
    c["calltype"] = calltype;
    c["fields"] = Json::parse(R"({"Cidade":"Curitiba","Plano":"Ouro","Nome":"X"})");
    Json answer = Json::object();
    answer["data"] = c;
    return answer;
}

// An answer whose "data" is an empty object is how the backend says the agent has no call. It is a
// successful answer, not an error, and the console clears the panel on it.
Json noCall()
{
    return Json::parse(R"({"data":{}})");
}

// The definition of form 9, uneven on purpose. The list field names itself with "etiqueta" where
// the others use "label", and it carries both "value" and "options"; listDefaultOnlyWhenOffered
// expects the choices from "value". The ids run 1, 5, 3, 7, so a form sorted by id can be told
// from one kept in the order received.
Json formFields()
{
    return Json::parse(R"({"data":{"fields":[
        {"id":1,"label":"Instrucoes","type":"LABEL"},
        {"id":5,"etiqueta":"Resultado","type":"list","value":["Venda","Sem interesse"],"options":["x"]},
        {"id":3,"label":"Observacao","type":"TEXTAREA"},
        {"id":7,"label":"Retorno","type":"DATE"}]}})");
}

// The console fixture with this file's form.
struct HomeConsole : Console
{
    // Without an account the console has no way into ECCP and follows the agent by polling, which
    // is what tests passing just a host rely on. The form's answer is registered here, before a
    // test calls open(), and a test may replace it afterwards, as formLoadFailure does.
    explicit HomeConsole(const QString &host,
                         std::optional<std::pair<QString, QString>> eccpAccount = std::nullopt)
        : Console(host, std::move(eccpAccount))
    {
        backend.on("GET", "/norvi-api/ccforms/9", ScriptedAnswer::json(formFields()));
    }
};

// One run of the program over a store that outlives it.
struct ProgramRun
{
    // The order of these members matters: api keeps using config and stack is built from dialogs
    // and notices, so each has to be constructed before its user and is destroyed after it.
    AppConfig config;
    NorviApi api{config};
    Dialogs dialogs;
    Notices notices;
    ScreenStack stack{dialogs, notices};
    HomeScreen *home = nullptr;

    // AppConfig takes ownership of the store it is given, so it gets a BorrowedStore around the
    // caller's pointer. The values therefore remain when this run is destroyed, and a second run
    // can read them. The caller must keep the store alive longer than the run.
    explicit ProgramRun(SecureStore *store) : config(std::make_unique<BorrowedStore>(store))
    {
        // The saved address and key have to be loaded before the screen starts, because its first
        // requests already need them.
        awaitTask(config.load());
        home = new HomeScreen(config, api, agentAuth());
        stack.open(home);
        home->start();
    }
};

} // namespace

// Qt Test runs the private slots one after another on a single object, so m_clock stays in force
// for the whole class. Tests that talk to an engine put a slower clock on top for their own scope.
// A slot ending in _data supplies rows to the slot of the same name, which runs once per row.
class TestHomeScreen : public QObject
{
    Q_OBJECT

    ScaledClock m_clock{0.02}; // the console's 2 s polls in 40 ms

private slots:
    // Covers the rule that the engine says which call is up and HTTP merely supplies its details.
    // While the agent is available no current-call request is made, and repeated reports of id 55
    // lead to one read, one window raise and one form load.
    void realtimeReadsEachCallOnceAndRaisesTheWindowOnce()
    {
        // Declared before the engine and the console, so it is destroyed after them and the slower
        // scale holds for their whole life. The engine's address number differs from test to test,
        // which keeps one test's engine apart from another's.
        ScaledClock realtime(kRealtimeScale);
        FakeEccpEngine engine(eccpTestHost(131));
        QVERIFY(engine.isListening());
        engine.setAccount("console", "s3cret");
        engine.setAgentStatus(kChannel, "online");
        HomeConsole c(eccpTestHost(131), std::pair{QString("console"), QString("s3cret")});
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(call(55)));
        c.open();
        QVERIFY(waitUntil([&] { return c.home->following()->realtime(); }));
        QCOMPARE(c.home->following()->hint(), QString("Tempo real (ECCP)"));
        QCOMPARE(c.home->statusWord(), QString("DISPONIVEL"));
        QCOMPARE(c.reads(), 0);

        // The window control is shared by the whole process and its count keeps growing, so the
        // tests compare differences, never absolute numbers.
        const int pops = WindowControl::instance().popCount();
        engine.setAgentStatus(kChannel, "oncall", "55");
        QVERIFY(waitUntil([&] { return c.home->hasCall(); }));
        QCOMPARE(c.home->statusWord(), QString("EM CHAMADA"));
        QVERIFY(waitUntil([&] { return c.home->form()->shown() && !c.home->form()->loading(); }));
        const int polls = engine.count("getagentstatus");
        QVERIFY(waitUntil(
            [&] { return engine.count("getagentstatus") >= polls + 5; })); // same call id again and again
        QCOMPARE(c.reads(), 1);
        QCOMPARE(WindowControl::instance().popCount(), pops + 1);
        QCOMPARE(c.backend.count("GET", "/norvi-api/ccforms/9"), 1);

        // The call ends: the panel clears, the form stays, a pending form is looked for.
        const int pendingBefore = c.backend.count("GET", "/norvi-api/cclive/1001/pendingtab");
        // The baseline of pending reads is taken before this line, because the console may ask for
        // a pending form as soon as it learns that the call ended.
        engine.setAgentStatus(kChannel, "online");
        QVERIFY(waitUntil([&] { return !c.home->hasCall(); }));
        QVERIFY(c.home->form()->shown());
        QVERIFY(waitUntil(
            [&] { return c.backend.count("GET", "/norvi-api/cclive/1001/pendingtab") > pendingBefore; }));

        // A new call id is read once more.
        engine.setAgentStatus(kChannel, "oncall", "56");
        // The backend still describes call 55 here. The second read and the second raise must
        // therefore come from the new id the engine reports, not from a new id in the HTTP answer.
        QVERIFY(waitUntil([&] { return c.reads() == 2; }));
        QCOMPARE(WindowControl::instance().popCount(), pops + 2);
    }

    // The engine keeps reporting the call a refused hang-up left up: its panel and actions stay.
    void refusedHangUpKeepsTheLiveCall()
    {
        ScaledClock realtime(kRealtimeScale);
        FakeEccpEngine engine(eccpTestHost(135));
        engine.setAccount("console", "s3cret");
        engine.setAgentStatus(kChannel, "online");
        HomeConsole c(eccpTestHost(135), std::pair{QString("console"), QString("s3cret")});
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(call(55)));
        c.backend.on("POST", "/norvi-api/campaigns/3/contacts/55/disposition", refused("PBX ocupado"));
        c.open();
        QVERIFY(waitUntil([&] { return c.home->following()->realtime(); }));
        engine.setAgentStatus(kChannel, "oncall", "55");
        QVERIFY(waitUntil([&] { return c.home->hasCall(); }));

        // Hanging up posts to the same disposition address as saving the form, so the refusal
        // scripted above for contact 55 answers this request.
        c.home->desligar();
        QVERIFY(waitUntil([&] { return !c.home->busy(); }));
        QCOMPARE(c.lastNotice(), QString("Nao consegui desligar: PBX ocupado"));
        const int polls = engine.count("getagentstatus");
        // Waiting for two more status polls gives the engine's oncall report time to come in after
        // the refusal. Checking at once would merely show that the refusal itself left the panel
        // alone.
        QVERIFY(waitUntil([&] { return engine.count("getagentstatus") >= polls + 2; }));
        QVERIFY(c.home->hasCall());
        QCOMPARE(c.home->statusWord(), QString("EM CHAMADA"));
        QVERIFY(!c.home->callPanel()->rows().isEmpty());
    }

    // The engine reports call 70 but the backend has no details for it. The console reads once,
    // shows no call, and must remember the id as already read: otherwise each repeated report
    // would send another request for as long as the two disagree.
    void callReportedByEngineButNotByBackend()
    {
        ScaledClock realtime(kRealtimeScale);
        FakeEccpEngine engine(eccpTestHost(132));
        engine.setAccount("console", "s3cret");
        engine.setAgentStatus(kChannel, "oncall", "70");
        HomeConsole c(eccpTestHost(132), std::pair{QString("console"), QString("s3cret")});
        c.open();
        QVERIFY(waitUntil([&] { return c.reads() == 1; }));
        // This wait is in real milliseconds and is not scaled. It leaves room for further reports
        // of id 70, so the unchanged read count means something.
        QTest::qWait(200);
        QVERIFY(!c.home->hasCall());
        QCOMPARE(c.reads(), 1);
    }

    // The agent counts as logged out after two consecutive "out" statuses, and then only if an
    // earlier one showed them logged in. In "one blip", offline and logged-out are each followed
    // by online, which starts the count again. The last two rows show that unknown, an empty text
    // and upper case are counted as out too.
    void loggedOutDetection_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("never seen logged in") << QStringList{"offline", "offline", "offline"} << false;
        QTest::newRow("one blip") << QStringList{"online", "offline", "online", "logged-out", "online"}
                                  << false;
        QTest::newRow("two in a row") << QStringList{"online", "offline", "unknown"} << true;
        QTest::newRow("empty status counts as out") << QStringList{"online", "", "LOGGED-OUT"} << true;
    }
    void loggedOutDetection()
    {
        QFETCH(QStringList, statuses);
        QFETCH(bool, leaves);
        HomeConsole c(QStringLiteral("127.0.0.1"));
        c.open();
        // Reports are handed over directly because a real engine could repeat a status between two
        // changes, and this rule depends on the exact sequence. The fixture has no account here,
        // so no engine adds reports of its own.
        for (const QString &status : statuses)
            c.home->following()->onEccpStatus(EccpAgentStatus{status, std::nullopt});
        QCOMPARE(c.home->following()->leaving(), leaves);
        QCOMPARE(c.notices.history().contains("Voce foi desconectado do callcenter."), leaves);
    }

    // The same rule through a real connection. On leaving, the console tells the agent, raises the
    // window once and drops its ECCP client.
    void loggedOutOverTheWire()
    {
        ScaledClock realtime(kRealtimeScale);
        FakeEccpEngine engine(eccpTestHost(133));
        engine.setAccount("console", "s3cret");
        engine.setAgentStatus(kChannel, "online");
        HomeConsole c(eccpTestHost(133), std::pair{QString("console"), QString("s3cret")});
        c.open();
        QVERIFY(waitUntil([&] { return c.home->following()->realtime(); }));
        // An offline status counts only after the agent was seen logged in, so this leaves time
        // for an online report to arrive before the status changes.
        QTest::qWait(100);
        const int pops = WindowControl::instance().popCount();
        engine.setAgentStatus(kChannel, "offline");
        QVERIFY(waitUntil([&] { return c.home->following()->leaving(); }));
        QCOMPARE(c.lastNotice(), QString("Voce foi desconectado do callcenter."));
        QCOMPARE(WindowControl::instance().popCount(), pops + 1);
        QVERIFY(!c.home->following()->eccp()); // the client is gone: no more polls
        const int polls = engine.count("getagentstatus");
        QTest::qWait(150);
        // One extra poll is tolerated, since a request may already have been on its way when the
        // count was taken.
        QVERIFY(engine.count("getagentstatus") <= polls + 1);
    }

    // A pause is recognised inside the status text and without regard to case: "Em PaUsA" counts
    // just as "paused" does.
    void pausedFollowsTheStatusText_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("paused");
        QTest::newRow("lower") << QString("paused") << true;
        QTest::newRow("mixed") << QString("Em PaUsA") << true;
        QTest::newRow("plain") << QString("online") << false;
    }
    void pausedFollowsTheStatusText()
    {
        QFETCH(QString, status);
        QFETCH(bool, paused);
        HomeConsole c(QStringLiteral("127.0.0.1"));
        c.open();
        // Each row starts from a paused agent. For "online" this proves that a later status lifts
        // the pause; without it, the row would pass even if nothing were ever updated.
        c.home->following()->onEccpStatus(EccpAgentStatus{"paused", std::nullopt});
        c.home->following()->onEccpStatus(EccpAgentStatus{status, std::nullopt});
        QCOMPARE(c.home->following()->paused(), paused);
        QCOMPARE(c.home->statusWord(), paused ? QString("EM PAUSA") : QString("DISPONIVEL"));
    }

    // Three ways in which ECCP is out of reach: no account to log in with, an address where no
    // engine was started, and a base address from which no host can be taken. All must end in
    // polling, with no client left and the hint saying so.
    void pollingWhenEccpCannotBeUsed_data()
    {
        QTest::addColumn<bool>("account");
        QTest::addColumn<QString>("baseUrl");
        QTest::newRow("no account") << false << QString();
        QTest::newRow("no engine listening") << true << QString();
        QTest::newRow("no host in the address") << true << QString("nao-e-url");
    }
    void pollingWhenEccpCannotBeUsed()
    {
        QFETCH(bool, account);
        QFETCH(QString, baseUrl);
        HomeConsole c(eccpTestHost(134),
                      account ? std::optional(std::pair{QString("console"), QString("x")}) : std::nullopt);
        // Saved before open(), so the console starts with the unusable address. HTTP requests fail
        // as well in that row, which is why it can't wait for reads to arrive.
        if (!baseUrl.isEmpty()) awaitTask(c.t.config->save(baseUrl, "test-key"));
        c.open();
        if (baseUrl.isEmpty())
            QVERIFY(waitUntil([&] { return c.reads() >= 3; }, 8000)); // every 2 s (scaled)
        else
            QTest::qWait(100); // the backend is unreachable too; nothing must break
        QVERIFY(!c.home->following()->realtime());
        QVERIFY(!c.home->following()->eccp());
        QCOMPARE(c.home->following()->hint(), QString("Atualizacao por API"));
    }

    // In polling mode the call id also decides when a form is loaded: four or more reads of call
    // 80 still cost one form request. When the call goes, the panel empties but the form stays,
    // since the agent may still have to fill it in.
    void pollingShowsAndClearsTheCallWhileTheFormStays()
    {
        HomeConsole c(QStringLiteral("127.0.0.1"));
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(call(80)));
        c.open();
        QVERIFY(waitUntil(
            [&] { return c.home->hasCall() && c.home->form()->shown() && !c.home->form()->loading(); }));
        QVERIFY(waitUntil([&] { return c.reads() >= 4; }));
        QCOMPARE(c.backend.count("GET", "/norvi-api/ccforms/9"), 1); // one form per call id
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(noCall()));
        QVERIFY(waitUntil([&] { return !c.home->hasCall(); }));
        QVERIFY(c.home->form()->shown());
    }

    // What a screen reader is told without the agent asking: each new call once and at once, with
    // what the panel shows; the status when it changes otherwise; being logged out, at once.
    void announcesCallsStatusAndLogOut()
    {
        HomeConsole c(QStringLiteral("127.0.0.1"));
        // A reference, not a copy: entries announced later show up in it, so the indexes below
        // count from the start of the test.
        const QStringList &told = c.notices.announcer()->history();
        c.open();
        c.home->following()->onEccpStatus(EccpAgentStatus{"online", std::nullopt});
        QCOMPARE(told, QStringList()); // available from the start: nothing changed
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(call(80)));
        QVERIFY(waitUntil([&] { return c.home->hasCall(); }));
        QVERIFY(waitUntil([&] { return c.reads() >= 4; })); // the same call read again
        // The leading "!" marks an announcement made at once, as for a new call and for being
        // logged out. Status changes such as DISPONIVEL carry none. The list must hold exactly one
        // entry although the call was read several times.
        QCOMPARE(told, QStringList{"!Nova chamada: Cliente Ficticio, 11955550101"});
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(noCall()));
        QVERIFY(waitUntil([&] { return !c.home->hasCall(); }));
        QCOMPARE(told.value(1), QString("DISPONIVEL"));
        c.home->following()->onEccpStatus(EccpAgentStatus{"paused", std::nullopt});
        c.home->following()->onEccpStatus(EccpAgentStatus{"paused", std::nullopt});
        // Entries 0 and 1 are the call and the return to DISPONIVEL, so mid(2) holds what came
        // after. Two paused reports in a row must add one entry, because the status changed just
        // once.
        QCOMPARE(told.mid(2), QStringList{"EM PAUSA"});
        c.home->following()->onEccpStatus(EccpAgentStatus{"offline", std::nullopt});
        c.home->following()->onEccpStatus(EccpAgentStatus{"offline", std::nullopt});
        QCOMPARE(told.last(), QString("!Voce foi desconectado do callcenter."));
    }

    // A read answered late (a slow backend) never puts back a call that a newer read cleared, and
    // a poll that finds a read running does not send another.
    void olderCallReadNeverWins()
    {
        HomeConsole c(QStringLiteral("127.0.0.1"));
        // Atomic because the test waits on the counter while the fake backend's handler changes
        // it. The other handlers that count their own requests do the same.
        std::atomic<int> served{0};
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall", [&served](const RecordedRequest &) {
            ScriptedAnswer answer = ScriptedAnswer::json(++served == 1 ? call(82) : noCall());
            // The counter was raised in the line above, so this is true for the first request
            // alone: that answer carries call 82 and stays back until releaseHeld(), while later
            // ones say there is no call.
            answer.held = served == 1; // the call still up when it was read
            return answer;
        });
        c.open();
        QVERIFY(waitUntil([&] { return served == 1; }));
        QTest::qWait(200); // five polls' time
        QCOMPARE(served.load(), 1);

        // A direct refresh goes out even though the first read is still unanswered, unlike a poll
        // tick, which skips. That is what makes two reads overlap, with the newer one answered
        // first.
        c.home->run(c.home->following()->refreshCall()); // a newer read: the call has ended
        QVERIFY(waitUntil([&] { return served >= 2; }));
        c.backend.releaseHeld();
        QTest::qWait(300); // the older answer, with the call, arrives meanwhile
        QVERIFY(!c.home->hasCall());
        // The first read, the refresh and at least one later tick make three. A stale answer that
        // left the follower believing a read was still running would stop here at 2.
        QVERIFY(served >= 3); // and polling went on
    }

    // The day's figures: a tick while a read is held skips, and the held answer still lands. The
    // pending form: a held older answer with a form arrives after a newer one that found none and
    // is dropped.
    void periodicReadsNewestWins()
    {
        HomeConsole c(QStringLiteral("127.0.0.1"));
        std::atomic<int> reports{0};
        c.backend.on("GET", kReport, [&reports](const RecordedRequest &) {
            ScriptedAnswer answer =
                ScriptedAnswer::raw(200, ++reports == 1 ? R"({"calls":{"answered":"7","total":"9"}})"
                                                        : R"({"calls":{"answered":"1"}})");
            answer.held = reports == 1;
            return answer;
        });
        c.open();
        QVERIFY(waitUntil([&] { return reports == 1; }));
        // The wait is worked out from the refresh period under the current clock, so it stays
        // three ticks long if either the period or the scale changes.
        QTest::qWait(
            int(WaitClock::current().realInterval(DayFigures::kRefresh).count() * 3)); // three ticks' time
        QCOMPARE(reports.load(), 1);
        c.backend.releaseHeld();
        // Only the first, held answer says 7; later ones say 1. Seeing 7 proves that the late
        // answer was accepted, because no newer read had been sent in the meantime.
        QVERIFY(waitUntil([&] { return c.home->figures()->answered() == QStringLiteral("7"); }));
        QVERIFY(waitUntil([&] { return reports >= 2; })); // the ticks read again once it answered

        std::atomic<int> pendingReads{0};
        const int before = c.backend.count("GET", kLive + "/pendingtab");
        c.backend.on("GET", kLive + "/pendingtab", [&pendingReads](const RecordedRequest &) {
            // A pending form has the shape of a call with "pending" set to true, so call() can be
            // used to build it.
            Json pending = call(95);
            pending["data"]["pending"] = true;
            ScriptedAnswer answer =
                ScriptedAnswer::json(++pendingReads == 1 ? pending : Json::parse(R"({"data":{}})"));
            answer.held = pendingReads == 1;
            return answer;
        });
        c.home->run(c.home->form()->checkPending(false));
        // The first request must have reached the backend before the agent asks again. Otherwise
        // the second read could be the one that is held, and the test would no longer show an
        // older answer arriving last.
        QVERIFY(waitUntil([&] { return pendingReads == 1; }));
        c.home->form()->recoverPending(); // the agent asks again: nothing is pending now
        QVERIFY(waitUntil([&] { return c.lastNotice() == "Nenhuma tabulacao pendente."; }));
        c.backend.releaseHeld();
        QTest::qWait(300);
        QVERIFY(!c.home->form()->shown());
        // The form definition was not even requested: the old answer is dropped before it has any
        // effect, not hidden afterwards.
        QCOMPARE(c.backend.count("GET", "/norvi-api/ccforms/9"), 0);
        QVERIFY(c.backend.count("GET", kLive + "/pendingtab") >= before + 2);
    }

    void callPanelRows()
    {
        HomeConsole c(QStringLiteral("127.0.0.1"));
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(call(81)));
        c.open();
        QVERIFY(waitUntil([&] { return c.home->hasCall(); }));
        const QVariantList rows = c.home->callPanel()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toMap()["value"].toString(), QString("Cliente Ficticio"));
        // The number counts the call's extra fields, Nome included: Cidade, Plano and Nome make 3.
        // The campaign is not counted.
        QCOMPARE(c.home->callPanel()->detailsLabel(), QString("Ver dados do cliente (3)"));
        QCOMPARE(c.home->agentTitle(), QString("Ana Souza"));
        QCOMPARE(c.home->agentLine(), QString("Ramal 2001 · Ag 1001"));
        c.home->callPanel()->copy("Telefone", "11955550101");
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("11955550101"));
        QCOMPARE(c.lastNotice(), QString("Telefone copiado"));
    }

    // Fixes when the panel offers more details and which name it shows. The contact's name comes
    // first, then the Nome field, else there is no name row. The details label appears when there
    // is something beyond what the rows show, and its number is the count of fields. A lone Nome
    // gives no label, since it is already the name row; adding a campaign brings up the label with
    // (1), and a caller id without fields gives a label with no number.
    void complementaryRule_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("nameRow");
        QTest::newRow("only Nome field")
            << QString(R"({"phone":"1","fields":{"Nome":"Ana"}})") << QString("") << QString("Ana");
        QTest::newRow("caller id, no fields")
            << QString(R"({"phone":"1","callerid":"55"})") << QString("Ver dados do cliente") << QString("");
        QTest::newRow("campaign and Nome")
            << QString(R"({"phone":"1","campaign":"V","fields":{"Nome":"Ana"}})")
            << QString("Ver dados do cliente (1)") << QString("Ana");
        QTest::newRow("contact name wins")
            << QString(R"({"phone":"1","name":"Bia","fields":{"Nome":"Ana","a":1}})")
            << QString("Ver dados do cliente (2)") << QString("Bia");
    }
    void complementaryRule()
    {
        QFETCH(QString, json);
        QFETCH(QString, label);
        QFETCH(QString, nameRow);
        HomeConsole c(QStringLiteral("127.0.0.1"));
        Json answer = Json::object();
        answer["data"] = Json::parse(json.toStdString());
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(answer));
        c.open();
        QVERIFY(waitUntil([&] { return c.home->hasCall(); }));
        QCOMPARE(c.home->callPanel()->detailsLabel(), label);
        const QVariantList rows = c.home->callPanel()->rows();
        // Without a name the phone moves up to the first row, so checking the first label also
        // proves that no empty name row was added.
        QCOMPARE(rows.first().toMap()["label"].toString(),
                 nameRow.isEmpty() ? QString("Telefone") : QString("Nome"));
        if (!nameRow.isEmpty()) QCOMPARE(rows.first().toMap()["value"].toString(), nameRow);
    }

    void formDefaultsAndSaving()
    {
        HomeConsole c(QStringLiteral("127.0.0.1"));
        // The defaults cover three cases: a listed choice for field 5, plain text for 3 and 1, and
        // an empty text for 7. The empty one must not become a value, which leaves Retorno to be
        // filled in and lets the missing-field check be tried.
        awaitTask(c.t.config->saveFormDefaults({{5, "Venda"}, {3, "ligar depois"}, {7, ""}, {1, "x"}}));
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall",
                     ScriptedAnswer::json(call(90, {9, 4}, "INCOMING")));
        c.backend.on("POST", "/norvi-api/campaigns/3/contacts/90/disposition",
                     ScriptedAnswer::json(Json::parse(R"({"ok":true})")));
        c.open();
        QVERIFY(waitUntil([&] { return c.home->form()->shown() && !c.home->form()->loading(); }));
        QCOMPARE(c.backend.count("GET", "/norvi-api/ccforms/4"), 0); // the first form id only
        QCOMPARE(c.home->form()->values(),
                 (QMap<qint64, QString>{{1, "x"}, {3, "ligar depois"}, {5, "Venda"}}));

        c.home->form()->save();
        QCOMPARE(c.lastNotice(), QString("Preencha: Retorno"));
        // Blank text counts as missing, so this save must stop before any request is sent.
        c.home->form()->setValue("7", "   ");
        c.home->form()->save();
        QCOMPARE(c.lastNotice(), QString("Preencha: Retorno"));
        QCOMPARE(c.backend.count("POST", "/norvi-api/campaigns/3/contacts/90/disposition"), 0);

        // The call ends first: with it still up, polling would bring its form back after the save.
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(noCall()));
        QVERIFY(waitUntil([&] { return !c.home->hasCall(); }));
        QVERIFY(c.home->form()->shown());
        c.home->form()->setValue("7", " 2026-12-20 ");
        c.home->form()->save();
        QVERIFY(waitUntil([&] { return c.lastNotice() == "Tabulacao salva."; }));
        QVERIFY(!c.home->form()->shown());
        const auto saved = c.backend.requests("POST", "/norvi-api/campaigns/3/contacts/90/disposition");
        QCOMPARE(saved.size(), 1);
        // The body is compared byte for byte, so the order of the keys is part of the check. It
        // also shows that "INCOMING" is sent in lower case and that the spaces around the date are
        // kept: trimming is used to judge whether a field is filled, not to change what is sent.
        QCOMPARE(
            saved[0].body,
            QByteArray(
                R"({"form":{"1":"x","3":"ligar depois","5":"Venda","7":" 2026-12-20 "},"calltype":"incoming"})"));
        // A successful save also stores the values as the next defaults, exactly as typed.
        QCOMPARE(awaitTask(c.t.config->loadFormDefaults()).value(7), QString(" 2026-12-20 "));
    }

    // A default for a list is applied only if the form still offers it. "Cancelado" is not among
    // the choices of field 5, so the field stays without a value and the agent has to choose.
    void listDefaultOnlyWhenOffered()
    {
        HomeConsole c(QStringLiteral("127.0.0.1"));
        awaitTask(c.t.config->saveFormDefaults({{5, "Cancelado"}}));
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(call(91)));
        c.open();
        QVERIFY(waitUntil([&] { return c.home->form()->shown() && !c.home->form()->loading(); }));
        QVERIFY(!c.home->form()->values().contains(5));
        // Index 1 is field 5, second in the definition although its id is higher than that of the
        // third, so the received order is kept. The choices come from "value"; the "x" under
        // "options" is not used.
        QCOMPARE(c.home->form()->fieldList()[1].options, QStringList({"Venda", "Sem interesse"}));
    }

    void failedSaveKeepsEveryValue()
    {
        HomeConsole c(QStringLiteral("127.0.0.1"));
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(call(92)));
        c.backend.on("POST", "/norvi-api/campaigns/3/contacts/92/disposition",
                     ScriptedAnswer::json(Json::parse(R"({"ok":false,"error":"Campanha encerrada"})")));
        c.open();
        QVERIFY(waitUntil([&] { return c.home->form()->shown() && !c.home->form()->loading(); }));
        // Field 1, the LABEL, is left without a value and the save still reaches the backend, so a
        // label is not among the fields that must be filled in.
        c.home->form()->setValue("5", "Sem interesse");
        c.home->form()->setValue("3", "cliente pediu retorno");
        c.home->form()->setValue("7", "2026-12-21");
        const auto typed = c.home->form()->values();
        c.home->form()->save();
        QVERIFY(waitUntil([&] { return !c.home->form()->saving(); }));
        QCOMPARE(c.lastNotice(), QString("Falha ao salvar: Campanha encerrada")); // a refusal is named too
        QCOMPARE(c.home->form()->values(), typed);
        QVERIFY(c.home->form()->shown());

        ScriptedAnswer dropped;
        dropped.drop = true;
        c.backend.on("POST", "/norvi-api/campaigns/3/contacts/92/disposition", dropped);
        c.home->form()->save();
        QVERIFY(waitUntil([&] { return c.lastNotice().startsWith("Falha ao salvar: "); }));
        QCOMPARE(c.home->form()->values(), typed);
    }

    // The server's own error text reaches the agent even with a 404. The form area stays open with
    // no fields and stops loading, so the failure doesn't look like an endless wait.
    void formLoadFailure()
    {
        HomeConsole c(QStringLiteral("127.0.0.1"));
        c.backend.on("GET", "/norvi-api/ccforms/9",
                     ScriptedAnswer::json(Json::parse(R"({"error":"Formulario removido"})"), 404));
        c.backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(call(93)));
        c.open();
        QVERIFY(waitUntil(
            [&] { return c.lastNotice() == "Falha ao carregar o formulario: Formulario removido"; }));
        QVERIFY(c.home->form()->shown());
        QVERIFY(!c.home->form()->loading());
        QVERIFY(c.home->form()->fieldList().isEmpty());
    }

    // The agent's request to recover a form has three outcomes, each with its own notice: nothing
    // pending, a form loaded, and a failed search.
    void pendingForm()
    {
        HomeConsole c(QStringLiteral("127.0.0.1"));
        c.open();
        c.home->form()->recoverPending();
        QVERIFY(waitUntil([&] { return c.lastNotice() == "Nenhuma tabulacao pendente."; }));

        Json pending = call(94);
        pending["data"]["pending"] = true;
        c.backend.on("GET", "/norvi-api/cclive/1001/pendingtab", ScriptedAnswer::json(pending));
        c.home->form()->recoverPending();
        QVERIFY(waitUntil([&] { return c.lastNotice() == "Formulario pendente carregado abaixo."; }));
        // The notice and the form are waited for separately, and the call id is checked, because
        // the form must belong to the pending call 94 although no call is up.
        QVERIFY(waitUntil([&] { return c.home->form()->shown() && c.home->form()->call()->callId == 94; }));

        // A body that is not JSON has no error text to show, so the notice falls back to a general
        // sentence with the HTTP status.
        c.backend.on("GET", "/norvi-api/cclive/1001/pendingtab", ScriptedAnswer::raw(500, "<html>"));
        c.home->form()->recoverPending();
        QVERIFY(waitUntil([&] {
            return c.lastNotice() == "Falha ao buscar tabulacao: Resposta invalida do servidor (HTTP 500)";
        }));
    }

    void draftSurvivesARestartAndGoesWhenSaved()
    {
        auto memory = std::make_unique<MemoryStore>();
        // The raw pointer lets both runs share the store and lets the test look inside it. The
        // unique_ptr keeps ownership and, being declared first, outlives both runs.
        MemoryStore *store = memory.get();
        FakeBackend backend;
        backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(call(95)));
        backend.on("GET", "/norvi-api/ccforms/9", ScriptedAnswer::json(formFields()));
        backend.on("GET", "/norvi-api/cclive/1001/pendingtab",
                   ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        backend.on("POST", "/norvi-api/campaigns/3/contacts/95/disposition",
                   ScriptedAnswer::json(Json::object()));
        store->values[SettingsKey::baseUrl] = backend.baseUrl();
        store->values[SettingsKey::apiKey] = "k";
        {
            ProgramRun first(store);
            QVERIFY(waitUntil([&] { return first.home->form()->shown() && !first.home->form()->loading(); }));
            first.home->form()->setValue("3", "anotado antes de fechar");
            first.home->form()->setValue("5", "Sem interesse");
            // The draft is not in the store the moment a value is set. Ending the first run before
            // it is written would leave the second nothing to restore.
            QVERIFY(waitUntil([&] { return store->values.contains("norvi_form_drafts"); }));
        } // the program ends
        ProgramRun second(store);
        HomeScreen *home = second.home;
        Notices &notices = second.notices;
        QVERIFY(waitUntil([&] { return home->form()->values().value(3) == "anotado antes de fechar"; }));
        QCOMPARE(home->form()->values().value(5), QString("Sem interesse"));
        home->form()->setValue("7", "2026-12-22");
        home->form()->save();
        QVERIFY(waitUntil([&] { return notices.text() == "Tabulacao salva."; }));
        // Looks for the call id inside the stored drafts, so the test accepts both an entry
        // without call 95 and an entry that is gone altogether, for which value() gives an empty
        // text.
        QVERIFY(waitUntil([&] { return !store->values.value("norvi_form_drafts").contains("95"); }));
    }
};

// QTEST_MAIN creates an application object with GUI support, which the clipboard check in
// callPanelRows needs.
QTEST_MAIN(TestHomeScreen)
#include "test_home_screen.moc"
