// The console's actions over real HTTP (fake backend): pause and resume with the break picker,
// transfer, and the strip of the day's figures.
#include "console_fixture.h"
#include "scaled_clock.h"

#include <QTest>

// Drives the home screen through its methods against a scripted backend, with a new Console from
// the fixture in each test. The usual path is to open it, set what the next dialog answers, run an
// action, wait until busy() is false, then compare the requests, notices and dialogs. Polling goes
// on in the background all the while, so checks count requests per path and method. The clock
// speeds up the console's timers, but not QTest::qWait or the delays of the scripted answers.
class TestHomeActions : public QObject
{
    Q_OBJECT

    ScaledClock m_clock{0.02}; // the console's 2 s polls in 40 ms

private slots:
    // The rows pick the three breaks of the fixture's list. An id that is not a number is sent as
    // 0, while the text "7" is sent as the number 7. The banner takes its name from the chosen
    // break.
    void pauseSendsTheChosenBreak_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("banner");
        QTest::newRow("numeric id") << 0 << QByteArray(R"({"action":"pause","pause_type":4})")
                                    << "Em pausa: Almoco";
        QTest::newRow("id not a number")
            << 1 << QByteArray(R"({"action":"pause","pause_type":0})") << "Em pausa: Banheiro";
        QTest::newRow("id as text") << 2 << QByteArray(R"({"action":"pause","pause_type":7})")
                                    << "Em pausa: Treinamento";
    }
    void pauseSendsTheChosenBreak()
    {
        QFETCH(int, row);
        QFETCH(QByteArray, body);
        QFETCH(QString, banner);
        Console c;
        c.open();
        bool busyMeanwhile = false;
        // The script answers the picker with this row and notes in the flag whether the console
        // was busy at that moment. This shows that busy already covers the time the dialog is
        // open.
        c.answer(row, &busyMeanwhile);
        c.home->togglePause();
        // Both conditions are needed: the paused state and the end of the action may come at
        // different moments.
        QVERIFY(waitUntil([&] { return c.home->following()->paused() && !c.home->busy(); }));
        QVERIFY(busyMeanwhile);
        QCOMPARE(c.home->pauseBanner(), banner);
        QCOMPARE(c.home->statusWord(), QString("EM PAUSA"));
        // Compared byte for byte, so the order of keys and the number type of pause_type count
        // too.
        QCOMPARE(c.backend.requests("POST", kLive).value(0).body, body);

        const QVariantMap params = c.asked.value(0);
        QCOMPARE(params.value("kind").toString(), QString("breakPicker"));
        QCOMPARE(params.value("title").toString(), QString("Motivo da pausa"));
        QCOMPARE(params.value("hint").toString(), QString("Pesquisar pausa..."));
        QCOMPARE(params.value("emptyText").toString(), QString("Nenhuma pausa encontrada"));
        // The dialog gets the breaks as a list model, not as plain values, so its rows are read
        // through the model's roles.
        const auto *rows = params.value("breaks").value<BreakList *>();
        QVERIFY(rows);
        QCOMPARE(rows->rowCount(), 3);
        QCOMPARE(rows->data(rows->index(0), BreakList::DescriptionRole).toString(), QString("Uma hora"));
        QCOMPARE(rows->data(rows->index(2), BreakList::DescriptionRole).toString(),
                 QString()); // null is none

        // The second press resumes: the banner goes, the state follows.
        c.home->togglePause();
        // The same method does both jobs: it resumes when the console is paused and opens the
        // picker when it is not.
        QVERIFY(waitUntil([&] { return !c.home->following()->paused() && !c.home->busy(); }));
        QCOMPARE(c.home->pauseBanner(), QString());
        QCOMPARE(c.backend.requests("POST", kLive).value(1).body, QByteArray(R"({"action":"unpause"})"));
        // One read for the pause and none for the resume, which needs no break list.
        QCOMPARE(c.backend.count("GET", "/norvi-api/ccbreaks"), 1); // nothing cached, nothing reloaded
    }

    // An empty QVariant stands for a dialog closed without a choice. That is not an error, so
    // there is no request and no notice either.
    void pickerDismissedSendsNothing()
    {
        Console c;
        c.open();
        c.answer(QVariant());
        c.home->togglePause();
        QVERIFY(waitUntil([&] { return c.asked.size() == 1 && !c.home->busy(); }));
        QVERIFY(!c.home->following()->paused());
        QCOMPARE(c.backend.count("POST", kLive), 0);
        QVERIFY(c.notices.history().isEmpty());
    }

    // A refusal can come at three points: while reading the breaks, before the picker opens; when
    // pausing, after a choice; and when resuming, where there is no picker.
    void refusalsLeaveTheStateAndSayWhy_data()
    {
        QTest::addColumn<bool>("startPaused");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("breaks refused") << false << QByteArray("GET") << QByteArray("/norvi-api/ccbreaks");
        QTest::newRow("pause refused") << false << QByteArray("POST") << kLive;
        QTest::newRow("resume refused") << true << QByteArray("POST") << kLive;
    }
    void refusalsLeaveTheStateAndSayWhy()
    {
        QFETCH(bool, startPaused);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        Console c;
        c.open();
        // Pauses first with the normal answers. The refusal is scripted after that, or this step
        // would fail instead of the one under test.
        if (startPaused) {
            c.answer(0);
            c.home->togglePause();
            QVERIFY(waitUntil([&] { return c.home->following()->paused() && !c.home->busy(); }));
        }
        c.answer(1);
        c.backend.on(method, path, refused("Agente nao esta logado"));
        c.home->togglePause();
        // The backend's own words are shown without a prefix.
        QVERIFY(waitUntil([&] { return c.lastNotice() == "Agente nao esta logado"; }));
        // Waited for on its own, since the notice may come before the action has ended.
        QVERIFY(waitUntil([&] { return !c.home->busy(); }));
        QCOMPARE(c.home->following()->paused(), startPaused);
        // A refused resume keeps the banner of the break that is still running.
        QCOMPARE(c.home->pauseBanner(), startPaused ? QString("Em pausa: Almoco") : QString());
    }

    // When the backend refuses to resume because a form is open, the console asks for the pending
    // one and shows it by itself. The agent stays paused until it is dealt with.
    void refusedResumeBringsUpThePendingForm()
    {
        Console c;
        c.open();
        c.answer(0);
        c.home->togglePause();
        QVERIFY(waitUntil([&] { return c.home->following()->paused() && !c.home->busy(); }));
        QVERIFY(!c.home->form()->shown());
        // Scripted after the pause, so the form can come only from the refused resume. The check
        // just above makes sure that it was not there before.
        c.backend.on("GET", kLive + "/pendingtab",
                     ScriptedAnswer::json(Json::parse(R"({"data":{"pending":true,
            "call_id":88,"campaign_id":3,"form_ids":[9]}})")));
        c.backend.on("POST", kLive, refused("Finalize a tabulacao pendente"));
        c.home->togglePause();
        // Shown and loaded are separate states, and the call is read when both are settled.
        QVERIFY(waitUntil([&] { return c.home->form()->shown() && !c.home->form()->loading(); }));
        QCOMPARE(*c.home->form()->call()->callId, qint64(88));
        QCOMPARE(c.lastNotice(), QString("Finalize a tabulacao pendente"));
        QVERIFY(c.home->following()->paused());
    }

    void busyKeepsEveryActionOff()
    {
        Console c;
        c.open();
        // With a call up, transfer has no other reason to do nothing than the running action.
        c.withCall();
        ScriptedAnswer slow = ScriptedAnswer::json(breaks());
        // The slow list of breaks keeps the first press busy for 400 ms while the other calls are
        // made.
        slow.delayMs = 400;
        c.backend.on("GET", "/norvi-api/ccbreaks", slow);
        c.answer(QVariant());
        c.home->togglePause();
        QVERIFY(c.home->busy());
        c.home->togglePause();
        c.home->transfer();
        QVERIFY(waitUntil([&] { return !c.home->busy(); }));
        QCOMPARE(c.backend.count("GET", "/norvi-api/ccbreaks"), 1);
        // A second press that got through would have read the breaks again and opened another
        // picker.
        QCOMPARE(c.asked.size(), 1); // only the picker: the transfer dialog never opened
        QCOMPARE(c.asked.value(0).value("kind").toString(), QString("breakPicker"));
    }

    void transferWithoutCall()
    {
        Console c;
        c.open();
        // An answer is ready in case the dialog opens, so a missing check for the call would show
        // up as a sent transfer.
        c.answer(QVariantMap{{"destination", "200"}, {"attended", false}});
        c.home->transfer();
        QVERIFY(waitUntil([&] { return c.lastNotice() == "Sem chamada ativa para transferir."; }));
        QVERIFY(c.asked.isEmpty());
        QCOMPARE(c.backend.count("POST", kLive), 0);
    }

    // The two kinds of transfer differ in the action sent: "transfer" for a blind one, "atxfer"
    // for an attended one. The destination is trimmed first, so "  200 " is sent as "200" and "
    // " counts as none given.
    void transferOutcomes_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<int>("answerStatus"); // 200 done, 400 refused, 0 connection dropped
        QTest::addColumn<QByteArray>("body");  // empty: nothing sent
        QTest::addColumn<QString>("notice");   // empty: none
        // Builds what the transfer dialog returns when confirmed: the text as typed and the choice
        // of an attended transfer.
        const auto typed = [](const char *text, bool attended) {
            return QVariant(QVariantMap{{"destination", QString(text)}, {"attended", attended}});
        };
        QTest::newRow("blind, trimmed")
            << typed("  200 ", false) << 200 << QByteArray(R"({"action":"transfer","extension":"200"})")
            << "Chamada transferida para 200.";
        QTest::newRow("attended") << typed("3050", true) << 200
                                  << QByteArray(R"({"action":"atxfer","extension":"3050"})")
                                  << QString::fromUtf8("Transferência assistida iniciada para 3050.");
        QTest::newRow("only blanks") << typed("   ", true) << 200 << QByteArray()
                                     << "Informe o ramal de destino.";
        QTest::newRow("cancelled") << QVariant() << 200 << QByteArray() << QString();
        QTest::newRow("refused") << typed("200", false) << 400
                                 << QByteArray(R"({"action":"transfer","extension":"200"})")
                                 << "Ramal inexistente";
        // The text ends in ": " because what follows is the network error, whose wording the test
        // does not fix.
        QTest::newRow("connection dropped")
            << typed("200", false) << 0 << QByteArray(R"({"action":"transfer","extension":"200"})")
            << "Falha ao transferir: ";
    }
    void transferOutcomes()
    {
        QFETCH(QVariant, answer);
        QFETCH(int, answerStatus);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        Console c;
        c.open();
        c.withCall();
        // With status 200 the fixture's usual answer stays in place.
        if (answerStatus == 400) c.backend.on("POST", kLive, refused("Ramal inexistente"));
        if (answerStatus == 0) c.backend.on("POST", kLive, dropped());
        c.answer(answer);
        c.home->transfer();
        // The dialog is asked for in every row, even where nothing is sent afterwards.
        QVERIFY(waitUntil([&] { return c.asked.size() == 1 && !c.home->busy(); }));
        if (!body.isEmpty()) QVERIFY(waitUntil([&] { return c.backend.count("POST", kLive) == 1; }));
        if (!notice.isEmpty()) QVERIFY(waitUntil([&] { return !c.notices.history().isEmpty(); }));
        // A short pause, so that a second request or a late notice would still be caught by the
        // checks below.
        QTest::qWait(50);
        QVERIFY(!c.home->busy());
        // With nothing sent, value(0) is an empty request whose body equals the empty one in the
        // table, so the same line serves both cases.
        QCOMPARE(c.backend.requests("POST", kLive).value(0).body, body);
        QCOMPARE(c.backend.count("POST", kLive), body.isEmpty() ? 0 : 1);
        // For a prefix, the notice must start with it and also say something after it.
        if (notice.endsWith(": ")) {
            QVERIFY2(c.lastNotice().startsWith(notice) && c.lastNotice().size() > notice.size(),
                     qPrintable(c.lastNotice()));
        } else {
            QCOMPARE(c.lastNotice(), notice);
        }
        QVERIFY(c.home->hasCall()); // its end is learned from the following, not assumed

        const QVariantMap params = c.asked.value(0);
        QCOMPARE(params.value("kind").toString(), QString("transfer"));
        QCOMPARE(params.value("title").toString(), QString("Transferir chamada"));
        QCOMPARE(params.value("caption").toString(), QString("Ramal / destino"));
        QCOMPARE(params.value("hint").toString(), QString("Ex: 200"));
    }

    // The report may be under "data" or at the top level. A part with the wrong shape falls back
    // to its placeholder without spoiling the other: with "calls" as a list, the connected time is
    // still shown. The text "3" is accepted as a number.
    void stripShowsTheDaysFigures_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("full, under data")
            << QByteArray(R"({"data":{"connection":{"hms":"03:12:09"},"calls":{"answered":7,"total":12}}})")
            << QStringList{"03:12:09", "7", "12"};
        QTest::newRow("calls not an object")
            << QByteArray(R"({"connection":{"hms":"01:00:00"},"calls":[7,12]})")
            << QStringList{"01:00:00", "0", "0"};
        QTest::newRow("connection not an object")
            << QByteArray(R"({"connection":"01:00:00","calls":{"answered":"3"}})")
            << QStringList{"--:--:--", "3", "0"};
        QTest::newRow("empty") << QByteArray("{}") << QStringList{"--:--:--", "0", "0"};
    }
    void stripShowsTheDaysFigures()
    {
        QFETCH(QByteArray, report);
        QFETCH(QStringList, shown);
        Console c;
        c.open();
        // Before the first success, and while reading fails: the placeholders.
        QVERIFY(waitUntil([&] { return c.backend.count("GET", kReport) >= 2; }));
        QCOMPARE((QStringList{c.home->figures()->connected(), c.home->figures()->answered(),
                              c.home->figures()->total()}),
                 (QStringList{"--:--:--", "0", "0"}));
        QCOMPARE(c.backend.requests("GET", kReport).value(0).target, QByteArray(kReport + "?agent=1001"));

        // Sent raw, so the odd shapes reach the console exactly as written in the table.
        c.backend.on("GET", kReport, ScriptedAnswer::raw(200, report));
        QVERIFY(waitUntil([&] { return c.home->figures()->report().has_value(); }));
        QCOMPARE((QStringList{c.home->figures()->connected(), c.home->figures()->answered(),
                              c.home->figures()->total()}),
                 shown);

        // A later failure keeps the figures.
        c.backend.on("GET", kReport, dropped());
        // Counted after the failing answer is set. Waiting for two more reads makes sure that at
        // least one of them has failed before the figures are compared.
        const int reads = c.backend.count("GET", kReport);
        QVERIFY(waitUntil([&] { return c.backend.count("GET", kReport) >= reads + 2; }));
        QCOMPARE((QStringList{c.home->figures()->connected(), c.home->figures()->answered(),
                              c.home->figures()->total()}),
                 shown);
    }

    // With the campaign and contact ids a call is ended through its disposition. Without them the
    // console has to read the channels and remove the one it finds. Each way is tried with success
    // and with a refusal.
    void hangUp_data()
    {
        QTest::addColumn<bool>("withIds");
        QTest::addColumn<bool>("fails");
        QTest::newRow("disposition end-call") << true << false;
        QTest::newRow("disposition refused") << true << true;
        QTest::newRow("channel hang-up") << false << false;
        QTest::newRow("channel list refused") << false << true;
    }
    void hangUp()
    {
        QFETCH(bool, withIds);
        QFETCH(bool, fails);
        Console c;
        c.open();
        if (withIds) {
            c.withCall();
        } else {
            // A call known by its phone alone, with no ids, which leads to the hang-up by channel.
            c.backend.on("GET", kLive + "/currentcall",
                         ScriptedAnswer::json(Json::parse(R"({"data":{"phone":"11955550101"}})")));
            // The call is learned from polling, so the test waits for the next answer.
            QVERIFY(waitUntil([&] { return c.home->hasCall(); }));
        }
        // The 3 and 55 are the campaign and contact ids of the call that withCall sets up.
        const QByteArray disposition = "/norvi-api/campaigns/3/contacts/55/disposition";
        c.backend.on("POST", disposition,
                     fails ? refused("Chamada ja encerrada") : ScriptedAnswer::json(Json::object()));
        c.backend.on("GET", "/norvi-api/channels",
                     fails ? refused("PBX indisponivel")
                           : ScriptedAnswer::json(
                                 Json::parse(R"({"data":[{"channel":"SIP/2001-0001","uniqueid":"u1"}]})")));
        c.backend.on("DELETE", "/norvi-api/channels/u1", ScriptedAnswer::json(Json::object()));
        // A refused hang-up leaves the call up, as the backend keeps reporting it.
        if (!fails)
            c.backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        c.home->desligar();
        QVERIFY(c.home->busy());
        QVERIFY(waitUntil([&] { return !c.home->busy(); }));
        // The call is gone after a success and still up after a refusal, which is just the value
        // of fails.
        QCOMPARE(c.home->hasCall(), fails);
        if (withIds) {
            QCOMPARE(c.backend.requests("POST", disposition).value(0).body,
                     QByteArray(R"({"end_call":true})"));
            QCOMPARE(c.backend.count("GET", "/norvi-api/channels"), 0);
        } else {
            QCOMPARE(c.backend.count("POST", disposition), 0);
            // When the list is refused there is no channel id to delete, so no DELETE may follow.
            QCOMPARE(c.backend.count("DELETE", "/norvi-api/channels/u1"), fails ? 0 : 1);
        }
        // Both ways share one prefix, followed by the backend's reason. A success is silent, as
        // the call's end can be seen.
        if (fails)
            QCOMPARE(c.lastNotice(), withIds ? QString("Nao consegui desligar: Chamada ja encerrada")
                                             : QString("Nao consegui desligar: PBX indisponivel"));
        else
            QVERIFY(c.notices.history().isEmpty());
    }

    // While a hang-up runs, the title bar and the menu start nothing ("Trocar agente" least of all).
    void titleBarWaitsWhileAnActionRuns()
    {
        Console c;
        c.open();
        c.withCall();
        ScriptedAnswer slow = ScriptedAnswer::json(Json::object());
        // Long enough for every call below to be made while the hang-up is still running.
        slow.delayMs = 800;
        c.backend.on("POST", "/norvi-api/campaigns/3/contacts/55/disposition", slow);
        // If a menu did open, this answer would switch the agent and leave the console, so a
        // missing guard could not go unnoticed.
        c.answer(QStringLiteral("switchAgent"));
        c.home->desligar();
        QVERIFY(c.home->busy());
        c.home->openMenu();
        c.home->toggleScriptPanel();
        c.home->runMenuAction(QStringLiteral("switchAgent"));
        c.home->encerrar();
        c.home->transfer();
        c.home->togglePause();
        QVERIFY(waitUntil([&] { return !c.home->busy(); }));
        // Leaves time for something put off during the hang-up to start after it. What was refused
        // must be dropped, not queued.
        QTest::qWait(100);
        QCOMPARE(c.asked.size(), 0);
        QCOMPARE(c.stack.top(), c.home);
        // Switching the agent leads to the login page, and no request of that path or of the pause
        // may have been sent.
        QCOMPARE(c.backend.count("GET", "/norvi-api/mycampaigns"), 0);
        QCOMPARE(c.backend.count("GET", "/norvi-api/ccbreaks"), 0);
        QCOMPARE(c.liveBodies().size(), 0); // no logout

        // Idle again: the menu opens.
        c.home->openMenu();
        QVERIFY(waitUntil([&] { return c.asked.size() == 1; }));
        QCOMPARE(c.asked[0].value("kind").toString(), QString("menu"));
    }

    void signOutAsksFirst()
    {
        Console c;
        c.open();
        // The question is answered with no, so the console has to stay as it was.
        c.answer(false);
        c.home->encerrar();
        QVERIFY(waitUntil([&] { return c.asked.size() == 1; }));
        QTest::qWait(50);
        QCOMPARE(c.asked.value(0).value("title").toString(), QString("Encerrar"));
        QCOMPARE(c.asked.value(0).value("text").toString(),
                 QString("Deslogar o agente do callcenter e sair?"));
        QCOMPARE(c.backend.count("POST", kLive), 0);
        QCOMPARE(c.stack.top(), c.home);
        QVERIFY(!c.home->busy());
    }

    // Signing out asks first and ends on the connect page. Switching comes from the menu, asks
    // nothing more and ends on the login page. A backend that refuses the logout must not keep the
    // agent inside.
    void signOutAndSwitchLeaveTheConsole_data()
    {
        QTest::addColumn<bool>("switchAgent");
        QTest::addColumn<bool>("backendDown");
        QTest::newRow("sign out") << false << false;
        QTest::newRow("sign out, backend refusing") << false << true;
        QTest::newRow("switch agent") << true << false;
    }
    void signOutAndSwitchLeaveTheConsole()
    {
        QFETCH(bool, switchAgent);
        QFETCH(bool, backendDown);
        Console c;
        // A session is saved before the console opens, so the end of the test can tell whether it
        // was kept or removed.
        awaitTask(c.t.config->saveSession(agentAuth()));
        c.open();
        c.backend.on("DELETE", "/norvi-api/agentlogin/2001", ScriptedAnswer::json(Json::object()));
        // Replaces the normal answer, so the logout itself is refused.
        if (backendDown) c.backend.on("POST", kLive, refused("fora do ar"));
        c.answer(true);
        if (switchAgent)
            c.home->runMenuAction("switchAgent");
        else
            c.home->encerrar();
        QVERIFY(waitUntil([&] { return c.stack.top() != c.home; }));
        QCOMPARE(c.stack.top()->page(), switchAgent ? QString("LoginPage") : QString("ConnectPage"));
        QCOMPARE(c.backend.requests("POST", kLive).value(0).body, QByteArray(R"({"action":"logout"})"));
        // The agent's login is removed after a logout that worked, and this step is skipped when
        // the logout was refused.
        QCOMPARE(c.backend.count("DELETE", "/norvi-api/agentlogin/2001"), backendDown ? 0 : 1);
        QCOMPARE(c.asked.size(), switchAgent ? 0 : 1);
        // Signing out keeps the saved session even when the backend refuses. Switching the agent
        // removes it, as the next agent must sign in anew.
        QCOMPARE(awaitTask(c.t.config->loadSession()).has_value(), !switchAgent);
        QTest::qWait(100); // a poll sent just before may still be on its way
        const int reads = c.backend.count("GET", kLive + "/currentcall");
        // 200 ms is about five polls at 40 ms each, so polling that went on would raise the count.
        QTest::qWait(200);
        QCOMPARE(c.backend.count("GET", kLive + "/currentcall"), reads); // following stopped
    }

    void stripStopsWithTheConsole()
    {
        Console c;
        c.open();
        QVERIFY(waitUntil([&] { return c.backend.count("GET", kReport) >= 1; }));
        // Replaces the whole stack, so the console is dropped without a sign-out. The reads of the
        // report must end with it.
        c.stack.resetTo(new Blank);
        // Lets a read that was already on its way arrive before the count is taken.
        QTest::qWait(100);
        const int reads = c.backend.count("GET", kReport);
        // At a scale of 0.02 these 2.5 s are 2.5 / 0.02 = 125 s of the console's time.
        QTest::qWait(2500); // more than two report ticks at this scale
        QCOMPARE(c.backend.count("GET", kReport), reads);
    }
};

QTEST_MAIN(TestHomeActions)
#include "test_home_actions.moc"
