// The console's menu, the campaign choice and the script panel over real HTTP (fake backend),
// with a real (offscreen) window for the panel's sizes.
#include "console_fixture.h"
#include "scaled_clock.h"
#include "window_util.h"

#include <QTest>
#include <QWindow>

// Lets Qt Test hold a ScriptedAnswer as a column value: addColumn<ScriptedAnswer>() and QFETCH in
// the script panel tests go through the metatype system. The macro specialises a Qt template, so
// it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// The path alone. Requests are scripted and counted by it even when they carry a query: the target
// recorded under this path ends in "?agent=10%2001".
const QByteArray kMyCampaigns = "/norvi-api/mycampaigns";

// `list` is pasted in as raw JSON text, so it must be a complete array: "[]" gives
// {"data":{"campaigns":[]}}.
ScriptedAnswer campaigns(const char *list)
{
    return ScriptedAnswer::json(Json::parse(std::string(R"({"data":{"campaigns":)") + list + "}}"));
}

// The two entries differ on purpose. Index 0 has its id as text and WhatsApp off; index 1 has a
// numeric id, a null name, no flags at all and a member the console does not know. The rows that
// pick 0 or 1 rely on this order.
const char *kTwoCampaigns = R"([{"id":"8","name":"Cobranca","wa_enabled":false,"crm_enabled":null},
                                 {"id":9,"name":null,"extra":"kept"}])";

// `fields` adds members to "data" itself, not to the "fields" object, which stays empty. It needs
// at least one "name":value pair without braces, because the text before it ends in a comma;
// callers with nothing to say pass "x":1. The campaign is number 3, so its script is read from
// /norvi-api/campaigns/3.
Json callOf(const char *fields)
{
    return Json::parse(std::string(R"({"data":{"call_id":55,"campaign_id":3,"campaign":"Vendas",
        "phone":"11955550101","calltype":"outbound","fields":{}, )") +
                       fields + "}}");
}

} // namespace

// Each test builds its own backend and console, but m_window is shared by them all. A test that
// opens the script panel therefore has to leave the window at kConsoleWindow, since later tests
// compare against that size without setting it first.
class TestHomeMenu : public QObject
{
    Q_OBJECT

    QWindow m_window;

    ScaledClock m_clock{0.02}; // the console's 2 s polls in 40 ms

private slots:
    // Qt Test runs this once, before the first test. WindowControl is a single instance and is
    // given the address of m_window, so the resizes that the panel tests measure happen on this
    // window.
    void initTestCase()
    {
        m_window.resize(HomeScreen::kConsoleWindow);
        m_window.show();
        WindowControl::instance().setWindow(&m_window);
    }
    // A missing level gives an empty list, while a value of the wrong type where the list or an
    // entry belongs is a failure. In the first row the answer's order is kept, "label" stands in
    // for a missing "name", and {"id":3} has neither, so its empty name leaves the trailing "|" in
    // "B|A|".
    void campaignOperationsUnwrapTheirAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("names"); // getMyCampaigns, joined by "|"; "!" when it fails
        QTest::newRow("in order") << QByteArray(R"({"data":{"campaigns":[{"id":2,"name":"B"},
            {"id":"1","label":"A"},{"id":3}]}})")
                                  << "B|A|";
        QTest::newRow("no campaigns member") << QByteArray(R"({"data":{}})") << "";
        QTest::newRow("no data") << QByteArray(R"({"campaigns":[{"id":1}]})") << "";
        QTest::newRow("data not an object") << QByteArray(R"({"data":[{"id":1}]})") << "";
        QTest::newRow("campaigns not a list") << QByteArray(R"({"data":{"campaigns":{"id":1}}})") << "!";
        QTest::newRow("entry not an object") << QByteArray(R"({"data":{"campaigns":[1]}})") << "!";
    }
    // Both outcomes meet in `names`: if the call throws, the catch demands "!", and if it returns,
    // the joined names can't equal "!", so a failure that does not come is noticed as well.
    void campaignOperationsUnwrapTheirAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, names);
        FakeBackend backend;
        TestConfig t = TestConfig::configured(backend.baseUrl());
        NorviApi api(*t.config);
        backend.on("GET", kMyCampaigns, ScriptedAnswer::raw(200, answer));
        try {
            // The agent contains a space so that the escaping shows in the request: "10 01" has to
            // arrive as 10%2001.
            const QList<IdName> list = awaitTask(api.getMyCampaigns(QStringLiteral("10 01")));
            QStringList got;
            for (const IdName &campaign : list)
                got.append(campaign.name);
            QCOMPARE(got.join('|'), names);
        } catch (const std::exception &) {
            QCOMPARE(names, QString("!"));
        }
        // Checked outside the try, so the rows that fail must have sent the right request too.
        // value(0) yields an empty request when there was none, which fails the comparison instead
        // of reading past the end.
        QCOMPARE(backend.requests("GET", kMyCampaigns).value(0).target,
                 QByteArray("/norvi-api/mycampaigns?agent=10%2001"));
    }

    void getCampaignGivesTheObject_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("object"); // empty: fails
        QTest::newRow("under data") << QByteArray(R"({"data":{"id":3,"script":"Ola"}})")
                                    << QByteArray(R"({"id":3,"script":"Ola"})");
        // Null under "data" counts as no wrapper: the whole answer is then the campaign, with its
        // null "data" member left in. A list under "data" is refused instead.
        QTest::newRow("data null") << QByteArray(R"({"data":null,"script":"Oi"})")
                                   << QByteArray(R"({"data":null,"script":"Oi"})");
        QTest::newRow("bare") << QByteArray(R"({"script":"Oi"})") << QByteArray(R"({"script":"Oi"})");
        QTest::newRow("data a list") << QByteArray(R"({"data":[1]})") << QByteArray();
    }
    void getCampaignGivesTheObject()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, object);
        FakeBackend backend;
        TestConfig t = TestConfig::configured(backend.baseUrl());
        NorviApi api(*t.config);
        backend.on("GET", "/norvi-api/campaigns/3", ScriptedAnswer::raw(200, answer));
        if (object.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(api.getCampaign(3)));
        } else {
            // The comparison is on the dumped text, so the order of members counts as well as
            // their values.
            QCOMPARE(QByteArray::fromStdString(awaitTask(api.getCampaign(3)).dump()), object);
        }
    }

    // Only the JSON boolean false switches a campaign's feature off. Absent and null leave it on,
    // and so do the text "false" and the number 0; a loose conversion to bool would break the
    // "zero" row.
    void flagsOnlyFalseDisables_data()
    {
        QTest::addColumn<QByteArray>("choice");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("absent") << QByteArray(R"({"id":1})") << true;
        QTest::newRow("null") << QByteArray(R"({"wa_enabled":null})") << true;
        QTest::newRow("true") << QByteArray(R"({"wa_enabled":true})") << true;
        QTest::newRow("false") << QByteArray(R"({"wa_enabled":false})") << false;
        QTest::newRow("text false") << QByteArray(R"({"wa_enabled":"false"})") << true;
        QTest::newRow("zero") << QByteArray(R"({"wa_enabled":0})") << true;
    }
    void flagsOnlyFalseDisables()
    {
        QFETCH(QByteArray, choice);
        QFETCH(bool, enabled);
        QCOMPARE(HomeScreen::campaignFlagEnabled(Json::parse(choice.toStdString()), "wa_enabled"), enabled);
    }

    // The sources are tried in order: the current call, then the agent's list, and the dialog only
    // when the list has several entries. No choice comes with a notice when the list is empty or
    // refused, but without one when the agent dismissed the dialog.
    void resolveCampaign_data()
    {
        QTest::addColumn<QByteArray>("callFields"); // empty: no call
        QTest::addColumn<QByteArray>("list");       // empty: the list is refused
        QTest::addColumn<QVariant>("answer");       // the dialog's answer
        QTest::addColumn<QString>("asked");         // the dialog's entries, "|"-joined; "-": not asked
        QTest::addColumn<QByteArray>("choice");     // empty: none
        QTest::addColumn<QString>("notice");
        // The choice is built from the call: campaign_id 3 becomes "id", whatsapp_enabled becomes
        // "wa_enabled", and the CRM flag, which the call does not give, comes out as true. The
        // list is scripted only to show that it is not used.
        QTest::newRow("call first") << QByteArray(R"("whatsapp_enabled":false)") << QByteArray(kTwoCampaigns)
                                    << QVariant() << "-"
                                    << QByteArray(R"({"id":3,"wa_enabled":false,"crm_enabled":true})") << "";
        QTest::newRow("one campaign, not asked")
            << QByteArray() << QByteArray(R"([{"id":7,"name":"Unica"}])") << QVariant() << "-"
            << QByteArray(R"({"id":7,"name":"Unica"})") << "";
        // The dialog answers with an index into its options, so 1 is the entry with id 9. It comes
        // back whole, unknown member included, and its null name was offered as an empty option,
        // hence "Cobranca|".
        QTest::newRow("several, picked")
            << QByteArray() << QByteArray(kTwoCampaigns) << QVariant(1) << "Cobranca|"
            << QByteArray(R"({"id":9,"name":null,"extra":"kept"})") << "";
        // An invalid QVariant stands for a dialog closed without a choice.
        QTest::newRow("several, dismissed")
            << QByteArray() << QByteArray(kTwoCampaigns) << QVariant() << "Cobranca|" << QByteArray() << "";
        QTest::newRow("none") << QByteArray() << QByteArray("[]") << QVariant() << "-" << QByteArray()
                              << "Nenhuma campanha vinculada ao agente.";
        QTest::newRow("refused") << QByteArray() << QByteArray() << QVariant() << "-" << QByteArray()
                                 << "Falha ao listar campanhas: sem permissao";
    }
    void resolveCampaign()
    {
        QFETCH(QByteArray, callFields);
        QFETCH(QByteArray, list);
        QFETCH(QVariant, answer);
        QFETCH(QString, asked);
        QFETCH(QByteArray, choice);
        QFETCH(QString, notice);
        Console c;
        // An empty `list` means a refusal here, not an empty list; the latter is written "[]".
        c.backend.on("GET", kMyCampaigns,
                     list.isEmpty() ? refused("sem permissao") : campaigns(list.constData()));
        c.open();
        // The call is picked up by polling, so it has to be waited for. If resolveCampaign() ran
        // before hasCall() is true, it would go to the list and the row would test the wrong
        // source.
        if (!callFields.isEmpty()) {
            c.backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(callOf(callFields.constData())));
            QVERIFY(waitUntil([&] { return c.home->hasCall(); }));
        }
        // Set in advance, because awaitTask() returns only once the whole resolution is over, the
        // dialog included.
        c.answer(answer);
        const std::optional<Json> got = awaitTask(c.home->resolveCampaign());
        QCOMPARE(got ? QByteArray::fromStdString(got->dump()) : QByteArray(), choice);
        if (asked == "-") {
            QVERIFY(c.asked.isEmpty());
        } else {
            QCOMPARE(c.asked.size(), 1);
            QCOMPARE(c.asked[0].value("title").toString(), QString("Qual campanha?"));
            QCOMPARE(c.asked[0].value("options").toStringList().join('|'), asked);
        }
        // With a call the list must not be requested at all; without one it is requested exactly
        // once, even when it is refused.
        QCOMPARE(c.backend.count("GET", kMyCampaigns), callFields.isEmpty() ? 1 : 0);
        QCOMPARE(c.lastNotice(), notice);
        if (got) QCOMPARE(HomeScreen::campaignChoiceId(*got).has_value(), true);
    }

    // The wording of a connection failure is not fixed here: the notice only has to start with the
    // prefix and have something after it.
    void listFailureNoticeCarriesThePrefix()
    {
        Console c;
        c.backend.on("GET", kMyCampaigns, dropped());
        c.open();
        QVERIFY(!awaitTask(c.home->resolveCampaign()));
        QVERIFY2(c.lastNotice().startsWith("Falha ao listar campanhas: ") &&
                     c.lastNotice().size() > QString("Falha ao listar campanhas: ").size(),
                 qPrintable(c.lastNotice()));
    }

    // In the rows with a call the list is "[]", so the campaign can come only from the call, whose
    // name "Vendas" is the title. Without a call the title is the name of the list entry.
    void scriptPanel_data()
    {
        QTest::addColumn<bool>("withCall");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<ScriptedAnswer>("campaign");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text"); // what the panel holds
        QTest::addColumn<bool>("hasText");
        // `value` is raw JSON, so a string brings its own quotes. That is what lets a row send
        // null in place of a text.
        const auto script = [](const char *value) {
            return ScriptedAnswer::json(
                Json::parse(std::string(R"({"data":{"id":7,"script":)") + value + "}}"));
        };
        // Inside the raw string \n is two characters that the JSON parser turns into a line break;
        // the expected text writes the line break directly.
        QTest::newRow("the call's campaign")
            << true << QByteArray("[]") << script(R"("Bom dia!\nSou da Norvi.")") << "Vendas"
            << "Bom dia!\nSou da Norvi." << true;
        // The panel asks even when there is a single campaign, unlike resolveCampaign(), which
        // takes it without a question.
        QTest::newRow("single campaign still asked")
            << false << QByteArray(R"([{"id":7,"name":"Unica"}])") << script(R"("Oi")") << "Unica"
            << "Oi" << true;
        // The text is kept as it came, blanks included, but it does not count as text.
        QTest::newRow("blank script") << true << QByteArray("[]") << script(R"("  \n ")") << "Vendas"
                                      << "  \n " << false;
        // The script arrives as null here and gives an empty text, not a failure.
        QTest::newRow("no script member") << true << QByteArray("[]") << script("null") << "Vendas"
                                          << "" << false;
        // The failure message takes the place of the script in the panel, and so it does count as
        // text.
        QTest::newRow("refused") << true << QByteArray("[]") << refused("campanha removida") << "Vendas"
                                 << "Falha ao carregar o script: campanha removida" << true;
    }
    void scriptPanel()
    {
        QFETCH(bool, withCall);
        QFETCH(QByteArray, list);
        QFETCH(ScriptedAnswer, campaign);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, hasText);
        Console c;
        c.backend.on("GET", kMyCampaigns, campaigns(list.constData()));
        // The ids come from the scripted data: 3 from callOf(), 7 from the list entry of the row
        // without a call.
        const QByteArray campaignPath = withCall ? "/norvi-api/campaigns/3" : "/norvi-api/campaigns/7";
        // Holds the script back long enough for the panel to be seen open and still loading. With
        // an immediate answer the loading() check could come too late.
        campaign.delayMs = 150;
        c.backend.on("GET", campaignPath, campaign);
        c.open();
        if (withCall) {
            c.backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(callOf(R"("x":1)")));
            QVERIFY(waitUntil([&] { return c.home->hasCall(); }));
        }
        // Picks the first entry of the question "Script de qual campanha?", which is put only when
        // there is no call.
        c.answer(0);
        // A known starting point: the checks below expect y to stay 10 while the panel is open,
        // and the window to return to (10, 10) after it.
        m_window.setPosition(10, 10);
        c.home->toggleScriptPanel();
        // Without a call the list and the question come before the panel, so opening has to be
        // waited for.
        QVERIFY(waitUntil([&] { return c.home->script()->isOpen(); }));
        QVERIFY(c.home->script()->loading());
        QCOMPARE(c.home->script()->title(), title);
        QCOMPARE(m_window.size(), CallScript::kWindow);
        // Widened where it is: moved left only as far as the screen's edge needs, not centred.
        const QRect area = m_window.screen()->availableGeometry();
        // The second half covers a screen too narrow for the widened window: the right edge can't
        // fit there, and the window has to stop at the left edge.
        QVERIFY(m_window.frameGeometry().right() <= area.right() ||
                m_window.frameGeometry().left() == area.left());
        QCOMPARE(m_window.position().y(), 10);
        QVERIFY(waitUntil([&] { return !c.home->script()->loading(); }));
        QCOMPARE(c.home->script()->text(), text);
        QCOMPARE(c.home->script()->hasText(), hasText);
        QCOMPARE(c.backend.count("GET", campaignPath), 1);
        // With a call the campaign is already known, so the list is not fetched.
        QCOMPARE(c.backend.count("GET", kMyCampaigns), withCall ? 0 : 1);
        if (!withCall) {
            QCOMPARE(c.asked.size(), 1);
            QCOMPARE(c.asked[0].value("title").toString(), QString("Script de qual campanha?"));
        }

        // The same action closes an open panel. Its state and the window's size must change within
        // the call, while the position is retried because a move may be confirmed only when the
        // event loop runs.
        c.home->toggleScriptPanel();
        QVERIFY(!c.home->script()->isOpen());
        QCOMPARE(m_window.size(), HomeScreen::kConsoleWindow);
        QTRY_COMPARE(m_window.position(), QPoint(10, 10)); // back where it was
    }

    // The second press comes while the list is still on its way, before the panel is open. It must
    // neither close what the first press is about to open nor start a second question.
    void aSecondPressWhileAskingIsIgnored()
    {
        Console c;
        ScriptedAnswer slow = campaigns(R"([{"id":7,"name":"Unica"}])");
        // Keeps the first press waiting for the list, so that the second one surely falls into
        // that time.
        slow.delayMs = 300;
        c.backend.on("GET", kMyCampaigns, slow);
        // The object comes without a "data" wrapper, which getCampaign() accepts too; the tests
        // below use the same short form.
        c.backend.on("GET", "/norvi-api/campaigns/7",
                     ScriptedAnswer::json(Json::parse(R"({"script":"Oi"})")));
        c.open();
        c.answer(0);
        c.home->toggleScriptPanel();
        c.home->toggleScriptPanel();
        QVERIFY(waitUntil([&] { return c.home->script()->isOpen() && !c.home->script()->loading(); }));
        // Longer than the 300 ms delay, so that a list request made by the second press would also
        // have been answered, and its question or its closing of the panel would show in the
        // checks below.
        QTest::qWait(500);
        QVERIFY(c.home->script()->isOpen());
        QCOMPARE(c.backend.count("GET", kMyCampaigns), 1);
        QCOMPARE(c.asked.size(), 1);
        QCOMPARE(c.backend.count("GET", "/norvi-api/campaigns/7"), 1);
        // Gives the shared window its console size back before the next test compares it.
        c.home->script()->close();
    }

    // A refused list ends in the same notice as an empty one, so the server's "erro" is not shown,
    // unlike in resolveCampaign(). Dismissing the picker was the agent's own decision and brings
    // no notice.
    void scriptPanelWithoutCampaign_data()
    {
        QTest::addColumn<ScriptedAnswer>("list");
        QTest::addColumn<QString>("notice");
        QTest::newRow("none") << campaigns("[]") << "Nenhuma campanha para mostrar o script.";
        QTest::newRow("list refused counts as none")
            << refused("erro") << "Nenhuma campanha para mostrar o script.";
        QTest::newRow("picker dismissed") << campaigns(R"([{"id":7,"name":"Unica"}])") << "";
    }
    void scriptPanelWithoutCampaign()
    {
        QFETCH(ScriptedAnswer, list);
        QFETCH(QString, notice);
        Console c;
        c.backend.on("GET", kMyCampaigns, list);
        c.open();
        c.answer(QVariant());
        // Calls the panel directly to get a task that can be awaited: once it ends, the asking is
        // over, and "not open" can't just mean "not yet". With no campaign handed in, the panel
        // turns to the agent's list.
        awaitTask(c.home->script()->toggle(std::nullopt, std::nullopt));
        QVERIFY(!c.home->script()->isOpen());
        QCOMPARE(c.lastNotice(), notice);
        QCOMPARE(m_window.size(), HomeScreen::kConsoleWindow);
    }

    // Two loads overlap: the script of campaign 3 is still on its way when the panel is closed and
    // opened again for campaign 7. The late answer "antigo" belongs to the first opening and must
    // not replace "novo" or the title.
    void aReopenedPanelKeepsItsOwnScript()
    {
        Console c;
        ScriptedAnswer slow = ScriptedAnswer::json(Json::parse(R"({"script":"antigo"})"));
        // Long enough for the 40 ms polls to notice the end of the call and for the second load to
        // finish first; otherwise the answers would arrive in order and nothing would be tested.
        slow.delayMs = 400;
        c.backend.on("GET", "/norvi-api/campaigns/3", slow);
        c.backend.on("GET", "/norvi-api/campaigns/7",
                     ScriptedAnswer::json(Json::parse(R"({"script":"novo"})")));
        c.backend.on("GET", kMyCampaigns, campaigns(R"([{"id":7,"name":"Outra"}])"));
        c.open();
        c.backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(callOf(R"("x":1)")));
        QVERIFY(waitUntil([&] { return c.home->hasCall(); }));
        c.home->toggleScriptPanel();
        // Not waited for: with a call the campaign is known, so the panel is already loading when
        // the toggle returns.
        QVERIFY(c.home->script()->loading());
        c.home->script()->close();
        // An empty "data" means no call. The end has to be seen before the next toggle, which
        // would otherwise load campaign 3 once more.
        c.backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        QVERIFY(waitUntil([&] { return !c.home->hasCall(); }));
        c.answer(0);
        c.home->toggleScriptPanel();
        QVERIFY(waitUntil([&] { return c.home->script()->text() == "novo"; }));
        QTest::qWait(1000); // the first load (held 400 ms) answers meanwhile
        QCOMPARE(c.home->script()->text(), QString("novo"));
        QCOMPARE(c.home->script()->title(), QString("Outra"));
    }

    // The panel is left open on purpose: taking the console off the stack has to undo the widening
    // by itself.
    void consoleGoingAwayRestoresTheWindow()
    {
        Console c;
        c.backend.on("GET", "/norvi-api/campaigns/3", ScriptedAnswer::json(Json::parse(R"({"script":"x"})")));
        c.open();
        c.backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(callOf(R"("x":1)")));
        QVERIFY(waitUntil([&] { return c.home->hasCall(); }));
        c.home->toggleScriptPanel();
        QVERIFY(waitUntil([&] { return !c.home->script()->loading(); }));
        QCOMPARE(m_window.size(), CallScript::kWindow);
        // The size is compared straight after this without waiting, so the window must be restored
        // within replace() and not by a later event.
        c.stack.replace(c.stack.top(), new Blank);
        QCOMPARE(m_window.size(), HomeScreen::kConsoleWindow);
    }

    // The flag comes from the same choice that resolveCampaign() makes, so the rows cover a call,
    // a single campaign and a picked one. Where the screen opens, the campaign_id of its first
    // request shows which campaign it was given.
    void whatsappOpensOnlyWhereItIsOn_data()
    {
        QTest::addColumn<QByteArray>("callFields"); // empty: no call
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QVariant>("answer"); // to "Qual campanha?"
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QByteArray>("inboxes"); // what the opened screen asks; empty: not opened
        // The call's own flag settles it. The list also holds campaigns, and a dismissed question
        // would give no notice, so the notice shows that the call was used.
        QTest::newRow("call with WhatsApp off, nobody asked")
            << QByteArray(R"("whatsapp_enabled":false)") << QByteArray(kTwoCampaigns) << QVariant()
            << "WhatsApp desativado nesta campanha." << QByteArray();
        QTest::newRow("call with WhatsApp on")
            << QByteArray(R"("whatsapp_enabled":true)") << QByteArray(kTwoCampaigns) << QVariant() << ""
            << QByteArray("/norvi-api/whatsapp/inboxes?campaign_id=3");
        // The id is the text "7" here and still ends up as campaign_id=7; the missing flag counts
        // as on.
        QTest::newRow("one campaign without the flag")
            << QByteArray() << QByteArray(R"([{"id":"7","name":"Unica"}])") << QVariant() << ""
            << QByteArray("/norvi-api/whatsapp/inboxes?campaign_id=7");
        // Index 0 is "Cobranca", whose wa_enabled is false.
        QTest::newRow("picked campaign with WhatsApp off")
            << QByteArray() << QByteArray(kTwoCampaigns) << QVariant(0)
            << "WhatsApp desativado nesta campanha." << QByteArray();
        QTest::newRow("picked campaign with a null name")
            << QByteArray() << QByteArray(kTwoCampaigns) << QVariant(1) << ""
            << QByteArray("/norvi-api/whatsapp/inboxes?campaign_id=9");
        // The choice dismissed: nothing is disabled, so nothing is said.
        QTest::newRow("choice dismissed")
            << QByteArray() << QByteArray(kTwoCampaigns) << QVariant() << "" << QByteArray();
        QTest::newRow("no campaign") << QByteArray() << QByteArray("[]") << QVariant()
                                     << "Nenhuma campanha vinculada ao agente." << QByteArray();
    }
    void whatsappOpensOnlyWhereItIsOn()
    {
        QFETCH(QByteArray, callFields);
        QFETCH(QByteArray, list);
        QFETCH(QVariant, answer);
        QFETCH(QString, notice);
        QFETCH(QByteArray, inboxes);
        Console c;
        c.backend.on("GET", kMyCampaigns, campaigns(list.constData()));
        c.open();
        if (!callFields.isEmpty()) {
            // The temporary QByteArray lives until the end of the whole statement, so the pointer
            // from constData() stays valid while callOf() reads it.
            c.backend.on(
                "GET", kLive + "/currentcall",
                ScriptedAnswer::json(callOf((callFields + R"(, "contact_name":"Ana")").constData())));
            QVERIFY(waitUntil([&] { return c.home->hasCall(); }));
        }
        c.answer(answer);
        c.home->runMenuAction("whatsapp");
        if (inboxes.isEmpty()) {
            // There is no event to wait for when nothing should happen, so a screen that opened by
            // mistake gets 100 ms to appear.
            QTest::qWait(100);
            QCOMPARE(c.stack.top(), c.home);
            QCOMPARE(c.backend.count("GET", "/norvi-api/whatsapp/inboxes"), 0);
        } else {
            QVERIFY(waitUntil([&] { return c.backend.count("GET", "/norvi-api/whatsapp/inboxes") == 1; }));
            QCOMPARE(c.stack.top()->page(), QString("WhatsappPage"));
            QCOMPARE(c.backend.requests("GET", "/norvi-api/whatsapp/inboxes")[0].target, inboxes);
            // The caller's number is handed on to the WhatsApp page; without a call it stays
            // empty.
            QCOMPARE(c.stack.top()->property("phone").toString(),
                     callFields.isEmpty() ? QString() : QString("11955550101"));
        }
        QCOMPARE(c.lastNotice(), notice);
    }

    // `answer` is the key of the chosen tile as the menu dialog returns it. Actions that stay on
    // the console are known by their notice, those that open a screen by its page.
    void menuRunsTheChosenTile_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("page");
        QTest::newRow("dismissed") << QVariant() << ""
                                   << "HomePage";
        QTest::newRow("recover pending") << QVariant("recoverPending") << "Nenhuma tabulacao pendente."
                                         << "HomePage";
        QTest::newRow("call info without a call")
            << QVariant("callInfo") << "Sem chamada ativa para adicionar info."
            << "HomePage";
        QTest::newRow("switch agent") << QVariant("switchAgent") << ""
                                      << "LoginPage";
        // The scripted update file also says build 57, so there is nothing newer to install and
        // the console only says so.
        QTest::newRow("update check")
            << QVariant("updateApp") << "Voce ja esta na versao mais recente (build 57)."
            << "HomePage";
        QTest::newRow("do-not-call list") << QVariant("openDnc") << ""
                                          << "DncPage";
        QTest::newRow("extension DID") << QVariant("openRamalDid") << ""
                                       << "RamalDidPage";
        QTest::newRow("campaigns") << QVariant("openCampaigns") << ""
                                   << "CampaignsPage";
        QTest::newRow("history") << QVariant("history") << ""
                                 << "HistoryPage";
        QTest::newRow("report") << QVariant("report") << ""
                                << "AgentReportPage";
        // With a single campaign in the list no second question gets in the way of the page.
        QTest::newRow("whatsapp for the only campaign") << QVariant("whatsapp") << ""
                                                        << "WhatsappPage";
    }
    void menuRunsTheChosenTile()
    {
        QFETCH(QVariant, answer);
        QFETCH(QString, notice);
        QFETCH(QString, page);
        Console c;
        c.backend.on("GET", "/apk/norvi_callcenter_update.json",
                     ScriptedAnswer::json(Json::parse(R"({"build":57})")));
        c.backend.on("GET", kMyCampaigns, campaigns(R"([{"id":7,"name":"Unica"}])"));
        c.open();
        // The console asks for a pending tabulation once on opening. Waiting for that request
        // makes the count at the end exact: one for it, plus one if the tile asks again.
        QVERIFY(waitUntil([&] { return c.backend.count("GET", kLive + "/pendingtab") == 1; }));
        c.answer(answer);
        c.home->openMenu();
        QVERIFY(waitUntil([&] { return c.asked.size() == 1; }));
        QCOMPARE(c.asked[0].value("kind").toString(), QString("menu"));
        QStringList labels;
        // Flattens the menu into section titles, marked with ":", each followed by its tile
        // labels, so one comparison fixes the wording, the grouping and the order.
        for (const QVariant &section : c.asked[0].value("sections").toList()) {
            labels.append(section.toMap().value("title").toString() + ":");
            for (const QVariant &tile : section.toMap().value("tiles").toList())
                labels.append(tile.toMap().value("label").toString());
        }
        QCOMPARE(
            labels.join('|'),
            QString::fromUtf8(
                "Atendimento:|WhatsApp|Cadastro cliente|Histórico|Relatório|Info da chamada|Não Perturbe|"
                "Configuração:|CallerID / DID|Editar campanha|Sessão:|Recuperar tab.|"
                "Atualizar app|Trocar agente"));
        if (!notice.isEmpty()) QVERIFY(waitUntil([&] { return c.lastNotice() == notice; }));
        if (page != "HomePage") QVERIFY(waitUntil([&] { return c.stack.top()->page() == page; }));
        // Rows that stay on "HomePage" have no page change to wait for; the pause lets an
        // unexpected one happen before the page is compared.
        QTest::qWait(50);
        QCOMPARE(c.stack.top()->page(), page);
        // "recoverPending" queries the backend anew instead of relying on the answer from opening,
        // hence 2.
        QCOMPARE(c.backend.count("GET", kLive + "/pendingtab"), answer == "recoverPending" ? 2 : 1);
    }
};

// The Q_OBJECT class is defined in this .cpp, so moc's output is included after it, where the
// class is already complete.
QTEST_MAIN(TestHomeMenu)
#include "test_home_menu.moc"
