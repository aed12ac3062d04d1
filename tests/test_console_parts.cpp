// The console's parts made alone: each under a bare screen on a stack (or under no screen), against
// the fake backend over loopback, without the console that normally owns them.
#include "agent_following.h"
#include "break_list.h"
#include "call_panel.h"
#include "call_script.h"
#include "console_fixture.h"
#include "day_figures.h"
#include "disposition_form.h"
#include "form_drafts.h"
#include "scaled_clock.h"
#include "stack_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A backend, its configuration and a bare screen on a stack: what a part needs around it.
struct Parts
{
    // Members are built top to bottom, and the order matters: the configuration needs the
    // backend's address and the API needs the configuration. They go in reverse, so the stack is
    // torn down while the API and backend still exist.
    FakeBackend backend;
    TestConfig t = TestConfig::configured(backend.baseUrl());
    NorviApi api{*t.config};
    StackFixture f;
    // This pointer turns null when the screen is deleted, so a test that has left the screen can
    // ask whether it still exists before calling it.
    QPointer<Blank> screen = new Blank;

    Parts() { f.stack.open(screen); }
    // Replaces the whole stack with a fresh bare screen. The first screen is then off the stack,
    // though it may still be in memory.
    void leave() { f.stack.resetTo(new Blank); }
};

// Takes the call's own fields, without the "data" envelope. An answer such as liveCall() has that
// envelope, so its "data" member is passed to fromJson instead.
CurrentCall callOf(const char *json)
{
    return CurrentCall::fromJson(Json::parse(json));
}

// Marks a copy of the answer as held: the request is counted when it arrives, but the reply waits
// for releaseHeld(). That gives a test a moment in which a read is surely still running.
ScriptedAnswer heldAnswer(ScriptedAnswer answer)
{
    answer.held = true;
    return answer;
}

// Builds the nested shape the figures are read from. All three values are strings, the connection
// time included.
Json reportOf(const char *answered, const char *total, const char *hms)
{
    Json report = Json::object();
    report["data"]["connection"]["hms"] = hms;
    report["data"]["calls"]["answered"] = answered;
    report["data"]["calls"]["total"] = total;
    return report;
}

} // namespace

// Every test builds its own backend and parts, so scripted answers, request counts and notices
// don't carry over from one to the next. Only the shortened clock is shared.
class TestConsoleParts : public QObject
{
    Q_OBJECT

    ScaledClock m_clock{0.02}; // polls of 2 s in 40 ms

private slots:
    // ---- DayFigures ----

    void figuresKeepTheLastGoodReport()
    {
        Parts p;
        auto *figures = new DayFigures(p.api, QStringLiteral("1001"), p.screen);
        QCOMPARE(figures->connected(), QString("--:--:--"));
        p.backend.on("GET", kReport, ScriptedAnswer::json(reportOf("7", "9", "01:02:03")));
        awaitTask(figures->load());
        QCOMPARE(figures->connected(), QString("01:02:03"));
        QCOMPARE(figures->answered(), QString("7"));
        QCOMPARE(figures->total(), QString("9"));
        // Requests are looked up by path alone, so the query with the agent's number has to be
        // checked on the target. value(0) gives an empty request when none came, which fails the
        // comparison instead of crashing.
        QCOMPARE(p.backend.requests("GET", kReport).value(0).target, kReport + "?agent=1001");

        // Scripting the same path again replaces the earlier answer for the next read.
        p.backend.on("GET", kReport, ScriptedAnswer::raw(500, "falhou", "text/plain"));
        awaitTask(figures->load());
        QCOMPARE(figures->answered(), QString("7")); // a failed read keeps the figures
        // The failed read is silent too: no notice is shown to the agent.
        QCOMPARE(p.f.notices.history(), QStringList());
    }

    void figuresSkipATickWhileAReadRunsAndDropAnswersAfterTheScreenLeft()
    {
        Parts p;
        auto *figures = new DayFigures(p.api, QStringLiteral("1001"), p.screen);
        p.backend.on("GET", kReport, heldAnswer(ScriptedAnswer::json(reportOf("3", "4", "00:10:00"))));
        // Started on the screen and not awaited, because the held answer would keep an await from
        // ever finishing. It also makes the read one of the screen's running operations, which are
        // counted below.
        p.screen->run(figures->load());
        QVERIFY(waitUntil([&] { return p.backend.count("GET", kReport) == 1; }));
        awaitTask(figures->load()); // the second tick finds the first still reading
        QCOMPARE(p.backend.count("GET", kReport), 1);

        // The screen stays in memory while its read runs; the answer finds it gone from the stack.
        QPointer<DayFigures> kept(figures);
        // The screen must leave before the answer is released, or the figures would be filled in
        // the normal way and the test would prove nothing.
        p.leave();
        p.backend.releaseHeld();
        // The null check comes first because the screen may be deleted as soon as its last
        // operation ends.
        QVERIFY(waitUntil([&] { return !p.screen || p.screen->runningOperations() == 0; }));
        QVERIFY(kept);
        // Still the starting value, although the released report said 3.
        QCOMPARE(kept->answered(), QString("0"));
    }

    void figuresWorkUnderNoScreen()
    {
        // The backend, configuration and API are made by hand because Parts would bring a screen.
        // The figures are declared last, so they are destroyed before the API they use.
        FakeBackend backend;
        TestConfig t = TestConfig::configured(backend.baseUrl());
        NorviApi api(*t.config);
        backend.on("GET", kReport, ScriptedAnswer::json(reportOf("2", "5", "00:00:09")));
        DayFigures figures(api, QStringLiteral("1001"), nullptr);
        awaitTask(figures.load());
        QCOMPARE(figures.total(), QString("5"));
    }

    // ---- CallScript ----

    void scriptOpensForTheCallsCampaignOrThePickedOne_data()
    {
        // Supplies the rows for the test of the same name. The script opens if the call names a
        // campaign or the agent picks one; with neither, it stays closed and the title is empty.
        QTest::addColumn<bool>("callNamesCampaign");
        QTest::addColumn<bool>("picks");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("title");
        QTest::newRow("the call's campaign") << true << false << true << "Vendas";
        QTest::newRow("picked by the agent") << false << true << true << "Cobranca";
        QTest::newRow("picker dismissed") << false << false << false << "";
    }
    void scriptOpensForTheCallsCampaignOrThePickedOne()
    {
        QFETCH(bool, callNamesCampaign);
        QFETCH(bool, picks);
        QFETCH(bool, opens);
        QFETCH(QString, title);
        Parts p;
        // The two campaigns have different scripts, so opening the wrong one would show in the
        // text: 3 is the call's campaign, 8 is the one the picker returns.
        p.backend.on("GET", "/norvi-api/campaigns/3",
                     ScriptedAnswer::json(Json::parse(R"({"data":{"script":"Bom dia, <b>Ana</b>"}})")));
        p.backend.on("GET", "/norvi-api/campaigns/8",
                     ScriptedAnswer::json(Json::parse(R"({"data":{"script":"Cobrar com calma"}})")));
        int asked = 0;
        // Stands in for the picker. It counts how often it is asked and, by the row, returns
        // campaign 8 or nothing. It refers to locals of this test, which outlive it because each
        // toggle is awaited here.
        auto *script = new CallScript(p.api, p.screen, [&]() -> QCoro::Task<std::optional<IdName>> {
            ++asked;
            if (!picks) co_return std::nullopt;
            co_return IdName{8, QStringLiteral("Cobranca")};
        });
        if (callNamesCampaign)
            awaitTask(script->toggle(3, QStringLiteral("Vendas")));
        else
            awaitTask(script->toggle(std::nullopt, std::nullopt));
        // The picker is asked only when the call names no campaign.
        QCOMPARE(asked, callNamesCampaign ? 0 : 1);
        QCOMPARE(script->isOpen(), opens);
        QCOMPARE(script->title(), title);
        if (!opens) {
            // A dismissed picker costs no request at all, neither for the campaign nor for
            // anything else.
            QCOMPARE(p.backend.requests().size(), 0);
            return;
        }
        // The script's markup arrives as it was sent, with the bold tags neither stripped nor
        // escaped.
        QCOMPARE(script->text(), QString(callNamesCampaign ? "Bom dia, <b>Ana</b>" : "Cobrar com calma"));
        QVERIFY(!script->loading());
        awaitTask(script->toggle(3, QStringLiteral("Vendas"))); // the same press closes it
        QVERIFY(!script->isOpen());
    }

    void scriptTellsAFailedReadAndIgnoresALoadItsCloseOvertook()
    {
        Parts p;
        auto *script = new CallScript(p.api, p.screen,
                                      []() -> QCoro::Task<std::optional<IdName>> { co_return std::nullopt; });
        p.backend.on("GET", "/norvi-api/campaigns/3", ScriptedAnswer::raw(500, "fora do ar", "text/plain"));
        awaitTask(script->toggle(3, QStringLiteral("Vendas")));
        // The failure is told in the script's own text, where the agent is looking. Only the
        // beginning is compared, since the error's details follow it.
        QVERIFY(script->text().startsWith("Falha ao carregar o script: "));
        // Without this close, the next toggle would close the open script instead of loading it
        // again.
        script->close();

        p.backend.on("GET", "/norvi-api/campaigns/3",
                     heldAnswer(ScriptedAnswer::json(Json::parse(R"({"data":{"script":"velho"}})"))));
        p.screen->run(script->toggle(3, QStringLiteral("Vendas")));
        // The count runs on across both scripted answers: the failed read was the first request
        // and this held one is the second.
        QVERIFY(waitUntil([&] { return p.backend.count("GET", "/norvi-api/campaigns/3") == 2; }));
        QVERIFY(script->loading());
        // Closing before the release is the point of the test: the late "velho" must neither
        // reopen the script nor fill its text.
        script->close();
        p.backend.releaseHeld();
        QVERIFY(waitUntil([&] { return p.screen->runningOperations() == 0; })); // the answer came
        QVERIFY(!script->isOpen());
        QCOMPARE(script->text(), QString());
    }

    // ---- CallPanel ----

    void panelAnnouncesEachNewCallOnce()
    {
        Parts p;
        auto *panel = new CallPanel(*p.t.config, p.screen);
        // The spy is attached before the first call is set, so the first announcement is counted.
        QSignalSpy arrived(panel, &CallPanel::callArrived);
        const CurrentCall call =
            callOf(R"({"call_id":55,"phone":"11955550101","contact_name":"Cliente Ficticio","fields":{}})");
        panel->setCall(call);
        panel->setCall(call); // read again by the next poll
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(arrived.at(0).at(0).toString(), QString("Nova chamada: Cliente Ficticio, 11955550101"));
        QCOMPARE(panel->rowsModel()->rowCount(), 2);
        QCOMPARE(panel->detailsLabel(), QString()); // nothing more than the panel shows

        // A different call_id makes this a new call, so it is announced. Its single entry in
        // "fields" gives the (1) in the label.
        panel->setCall(callOf(R"({"call_id":56,"phone":"1140001234","fields":{"Plano":"Ouro"}})"));
        QCOMPARE(arrived.size(), 2);
        QCOMPARE(panel->detailsLabel(), QString("Ver dados do cliente (1)"));
        // The end of a call clears the rows and announces nothing.
        panel->setCall(std::nullopt);
        QVERIFY(!panel->hasCall());
        QCOMPARE(panel->rowsModel()->rowCount(), 0);
        QCOMPARE(arrived.size(), 2);
    }

    void panelAsksForDetailsAndCopiesOnlyWhileItsScreenIsShown()
    {
        Parts p;
        auto *panel = new CallPanel(*p.t.config, p.screen);
        // Keeps the id of the call each request for details carries, so both the number of
        // requests and their subject can be checked.
        QList<std::optional<qint64>> details;
        connect(panel, &CallPanel::detailsRequested, this,
                [&](const CurrentCall &call) { details.append(call.callId); });
        panel->openCustomerDetails(); // no call: nothing to show
        QCOMPARE(details.size(), 0);
        panel->setCall(callOf(R"({"call_id":55,"phone":"11955550101","fields":{"Plano":"Ouro"}})"));
        panel->openCustomerDetails();
        QCOMPARE(details.size(), 1);
        QCOMPARE(details.value(0), std::optional<qint64>(55));
        panel->copy(QStringLiteral("Telefone"), QStringLiteral("11955550101"));
        QCOMPARE(p.f.desktop.copied, QStringList{"11955550101"});
        QCOMPARE(p.f.notices.text(), QString("Telefone copiado"));

        QPointer<CallPanel> kept(panel);
        p.leave();
        // Nothing is running on the screen, so it may already have been deleted along with the
        // panel. If the panel is still there, it must ignore the request: the count stays at 1.
        if (kept) {
            kept->openCustomerDetails();
            QCOMPARE(details.size(), 1);
        }
    }

    // ---- AgentFollowing ----

    void pollingReportsTheCallAsRead()
    {
        Parts p;
        p.backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(liveCall()));
        auto *panel = new CallPanel(*p.t.config, p.screen);
        auto *following = new AgentFollowing(*p.t.config, p.api, QStringLiteral("1001"), *panel, p.screen);
        QList<std::optional<CurrentCall>> reads;
        connect(following, &AgentFollowing::callRead, this,
                [&](const std::optional<CurrentCall> &call) { reads.append(call); });
        p.screen->run(following->start()); // no ECCP account: polls
        // Two reads, not one, show that the polling repeats after its first answer.
        QVERIFY(waitUntil([&] { return reads.size() >= 2; }));
        QVERIFY(!following->realtime());
        QCOMPARE(following->hint(), QString("Atualizacao por API"));
        QCOMPARE(reads.first()->callId, std::optional<qint64>(55));

        // The answer is changed while polling goes on. An empty "data" object must be reported as
        // no call, not as a call with empty fields.
        p.backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        QVERIFY(waitUntil([&] { return !reads.last().has_value(); }));

        following->stop();
        const int polls = p.backend.count("GET", kLive + "/currentcall");
        QTest::qWait(200); // five poll intervals
        // One more request is allowed because a poll may have been under way when it stopped.
        // Polling that carried on would add about five in this wait.
        QVERIFY(p.backend.count("GET", kLive + "/currentcall") <= polls + 1);
    }

    void engineStatusesRingPauseAndLogOut()
    {
        Parts p;
        // start() is not called in this test: statuses are handed in directly. The answer is still
        // needed, because a ringing call makes the part read its details from the API.
        p.backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(liveCall()));
        auto *panel = new CallPanel(*p.t.config, p.screen);
        auto *following = new AgentFollowing(*p.t.config, p.api, QStringLiteral("1001"), *panel, p.screen);
        QSignalSpy ringing(following, &AgentFollowing::callRinging);
        QSignalSpy ended(following, &AgentFollowing::callEnded);
        QSignalSpy loggedOut(following, &AgentFollowing::loggedOut);
        QSignalSpy read(following, &AgentFollowing::callRead);
        const auto status = [](const char *word, std::optional<QString> callId = std::nullopt) {
            EccpAgentStatus s;
            s.status = QString::fromLatin1(word);
            if (callId) {
                // The optional call must be given a value before its id can be set through it.
                s.call = EccpCallInfo{};
                s.call->callid = *callId;
            }
            return s;
        };

        following->onEccpStatus(status("offline")); // before it was seen logged in
        // Two offline statuses in a row count as a logout further down. Here they don't, because
        // no other status has come before them.
        following->onEccpStatus(status("offline"));
        QCOMPARE(loggedOut.size(), 0);

        following->onEccpStatus(status("oncall", QStringLiteral("77")));
        following->onEccpStatus(status("oncall", QStringLiteral("77"))); // the same call
        QCOMPARE(ringing.size(), 1);
        // Ringing is reported at once, while the call's details come later from the backend, so
        // this one has to be waited for.
        QVERIFY(waitUntil([&] { return read.size() == 1; }));
        following->onEccpStatus(status("paused"));
        QVERIFY(following->paused());
        // Going from on call to paused also ends call 77, with no separate status for its end.
        QCOMPARE(ended.size(), 1);
        following->onEccpStatus(status("online"));
        QVERIFY(!following->paused());

        following->onEccpStatus(status("offline"));
        QCOMPARE(loggedOut.size(), 0); // once may be a blip
        following->onEccpStatus(status("offline"));
        QCOMPARE(loggedOut.size(), 1);

        following->leave();
        // Call 78 is new and would ring if the part were still following.
        following->onEccpStatus(status("oncall", QStringLiteral("78")));
        QCOMPARE(ringing.size(), 1); // on its way out, statuses change nothing
    }

    // ---- DispositionForm ----

    void formChecksRequiredFieldsSavesAndForgetsTheCall()
    {
        Parts p;
        // Two kinds of field: the TEXT one must be filled before saving, while the LABEL one holds
        // no answer. So the notice below names only Obs, and the saved body has no entry for id 2.
        p.backend.on(
            "GET", "/norvi-api/ccforms/9",
            ScriptedAnswer::json(Json::parse(
                R"({"data":{"fields":[{"id":1,"label":"Obs","type":"TEXT"},{"id":2,"label":"Nota","type":"LABEL"}]}})")));
        const QByteArray save = "/norvi-api/campaigns/3/contacts/55/disposition";
        p.backend.on("POST", save, ScriptedAnswer::json(Json::object()));
        auto *form = new DispositionForm(*p.t.config, p.api, QStringLiteral("1001"), p.screen);
        const CurrentCall call = CurrentCall::fromJson(liveCall()["data"]);
        QVERIFY(DispositionForm::hasFormIds(call));
        awaitTask(form->loadFor(call));
        QVERIFY(form->shown());
        QVERIFY(form->canSave());
        QCOMPARE(form->fieldList().size(), 2);

        form->save();
        // save() returns nothing to await, so the test watches the form's state or its notices
        // instead.
        QVERIFY(waitUntil([&] { return !form->saving(); }));
        QCOMPARE(p.f.notices.text(), QString("Preencha: Obs"));
        QCOMPARE(p.backend.count("POST", save), 0);

        form->setValue(QStringLiteral("1"), QStringLiteral("retornar amanha"));
        form->save();
        QVERIFY(waitUntil([&] { return p.f.notices.text() == QStringLiteral("Tabulacao salva."); }));
        // Compared byte for byte: values are sent under "form", keyed by the field's id as a
        // string.
        QCOMPARE(p.backend.requests("POST", save).value(0).body,
                 QByteArray(R"({"form":{"1":"retornar amanha"}})"));
        QVERIFY(!form->shown());
        // The form is hidden after saving, but what was typed stays behind as the default for
        // field 1.
        QCOMPARE(form->defaults(), (QMap<qint64, QString>{{1, "retornar amanha"}}));
    }

    void formTellsAFailedSaveAndKeepsTheValues()
    {
        Parts p;
        p.backend.on("GET", "/norvi-api/ccforms/9",
                     ScriptedAnswer::json(
                         Json::parse(R"({"data":{"fields":[{"id":1,"label":"Obs","type":"TEXT"}]}})")));
        p.backend.on("POST", "/norvi-api/campaigns/3/contacts/55/disposition", refused("Contato encerrado"));
        auto *form = new DispositionForm(*p.t.config, p.api, QStringLiteral("1001"), p.screen);
        awaitTask(form->loadFor(CurrentCall::fromJson(liveCall()["data"])));
        form->setValue(QStringLiteral("1"), QStringLiteral("sem interesse"));
        form->save();
        QVERIFY(waitUntil([&] { return !p.f.notices.history().isEmpty(); }));
        QCOMPARE(p.f.notices.text(), QString("Falha ao salvar: Contato encerrado"));
        // After a refusal the form stays open with its values, so the agent can save again without
        // retyping.
        QVERIFY(form->shown());
        QCOMPARE(form->values().value(1), QString("sem interesse"));
    }

    void formTellsWhatThePendingCheckFound_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << QByteArray(R"({"data":{"pending":false}})") << "Nenhuma tabulacao pendente."
                              << false;
        // The pending answer names its own call and form, so the form can load with no current
        // call. Form 9 is the one the backend is scripted to serve.
        QTest::newRow("one")
            << QByteArray(R"({"data":{"pending":true,"call_id":56,"campaign_id":3,"form_ids":[9]}})")
            << "Formulario pendente carregado abaixo." << true;
    }
    void formTellsWhatThePendingCheckFound()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, notice);
        QFETCH(bool, shown);
        Parts p;
        p.backend.on("GET", kLive + "/pendingtab", ScriptedAnswer::raw(200, answer));
        p.backend.on("GET", "/norvi-api/ccforms/9",
                     ScriptedAnswer::json(
                         Json::parse(R"({"data":{"fields":[{"id":1,"label":"Obs","type":"TEXT"}]}})")));
        auto *form = new DispositionForm(*p.t.config, p.api, QStringLiteral("1001"), p.screen);
        form->recoverPending();
        // The notice is awaited first: in the "none" row the form is hidden from the start, so its
        // state alone would not show that the check had run.
        QVERIFY(waitUntil([&] { return p.f.notices.text() == notice; }));
        QVERIFY(waitUntil([&] { return form->shown() == shown && !form->loading(); }));
    }

    // ---- BreakList ----

    void breaksNarrowByTheSearchAndAnswerTheirSourceRow()
    {
        // The list needs neither backend nor screen, so it is made alone.
        BreakList list;
        list.setBreaks({BreakType{4, QStringLiteral("Almoco"), QStringLiteral("Uma hora")},
                        BreakType{5, QStringLiteral("Banheiro"), std::nullopt},
                        BreakType{7, QStringLiteral("Treinamento"), QStringLiteral("Sala 2")}});
        QCOMPARE(list.count(), 3);
        list.setSearch(QStringLiteral("sala"));
        QCOMPARE(list.count(), 1);
        // After the search, Treinamento is row 0 of what is shown but index 2 of the breaks as
        // given. The source role returns the latter. It was found by its description, "Sala 2",
        // regardless of case.
        QCOMPARE(list.data(list.index(0), BreakList::SourceRole).toInt(), 2);
        list.setSearch(QStringLiteral("AL")); // "Almoco" and "Sala 2"
        QCOMPARE(list.count(), 2);
        // Setting new breaks also clears the search, so an old filter can't hide entries of the
        // new list.
        list.setBreaks({});
        QCOMPARE(list.search(), QString());
        QCOMPARE(list.count(), 0);
    }
};

// Supplies main() with the Qt application whose event loop the waits and polls need. The moc file
// is included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestConsoleParts)
#include "test_console_parts.moc"
