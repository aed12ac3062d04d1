// The administration pages on the real window (offscreen), reached from the console's menu and
// driven by the keyboard: typed numbers, Tab to a button, Space or Enter to press it.
#include "campaign_edit_screen.h"
#include "campaigns_screen.h"
#include "console_window.h"
#include "dnc_screen.h"
#include "quick_items.h"
#include "ramal_did_screen.h"
#include "screen_stack.h"
#include "test_app.h"
#include "test_support.h"

#include <QTest>

namespace {

// Polls for up to 5 seconds until the top screen is a T. The assignment inside the condition runs
// at each poll, so after a timeout the result is null and not a stale screen. Callers must check
// it before use.
template <typename T> T *waitForTop(NorviApp &app)
{
    T *top = nullptr;
    waitUntil([&] { return (top = qobject_cast<T *>(app.stack()->top())) != nullptr; }, 5000);
    return top;
}

// Flattens the menu to one line per section, such as "Sessão: Recuperar tab., Atualizar app,
// Trocar agente", so that titles, tiles and their order are checked in one comparison.
QStringList tileLabels(const QVariantList &sections)
{
    QStringList labels;
    for (const QVariant &section : sections) {
        QStringList tiles;
        for (const QVariant &tile : section.toMap().value("tiles").toList())
            tiles.append(tile.toMap().value("label").toString());
        labels.append(section.toMap().value("title").toString() + ": " + tiles.join(", "));
    }
    return labels;
}

} // namespace

// Each page test follows the same path: script the backend, open the console window, run a menu
// action, wait for the screen and its items, then press keys and compare what the backend
// received. Waits stand between the steps because screens, pages and requests arrive through the
// event loop. The QML warnings collector is shared by the tests and read after each one.
class TestAdminPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warnings;

private slots:
    void initTestCase() { m_warnings = prepareConsolePages(); }
    // Runs after each test function, so a QML warning fails the test that caused it even when its
    // own checks passed.
    void cleanup()
    {
        const QStringList warnings = m_warnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    void theMenuHasTheAdministrationTiles()
    {
        FakeBackend backend;
        // The answers the console itself needs are set first; each test then adds those of its own
        // page.
        ConsoleWindow::serveIdle(backend);
        TestConfig t = TestConfig::configured(backend.baseUrl());
        ConsoleWindow console(std::move(t.config));
        QVERIFY(console.open());
        QCOMPARE(tileLabels(console.home->menuSections()),
                 (QStringList{"Atendimento: WhatsApp, Cadastro cliente, Histórico, Relatório, Info da "
                              "chamada, Não Perturbe",
                              "Configuração: CallerID / DID, Editar campanha",
                              "Sessão: Recuperar tab., Atualizar app, Trocar agente"}));

        // Without an extension the DID screen does not open.
        AuthResult auth;
        auth.username = "ana";
        auth.agentNumber = "1001";
        // An extension made of blanks counts as none.
        auth.ramal = "  ";
        auto *home = new HomeScreen(console.app.config(), console.api, auth);
        console.app.stack()->resetTo(home);
        home->runMenuAction("openRamalDid");
        // The last notice is the one wanted. With an empty history the index is -1 and value()
        // returns an empty string, so the comparison fails without a crash.
        QCOMPARE(console.app.notices()->history().value(console.app.notices()->history().size() - 1),
                 QString("Ramal indisponivel."));
        QCOMPARE(console.app.stack()->top(), home);
    }

    void didPageByKeyboard()
    {
        FakeBackend backend;
        ConsoleWindow::serveIdle(backend);
        backend.on("GET", "/norvi-api/ramaldid", ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        // Saving changes what the next GET returns, as a real backend would. The page can show the
        // new DID only by loading it again after the POST.
        backend.on("POST", "/norvi-api/ramaldid", [&backend](const RecordedRequest &) {
            backend.on("GET", "/norvi-api/ramaldid",
                       ScriptedAnswer::json(Json::parse(R"({"data":{"did":"3432112270","inbound":false}})")));
            return ScriptedAnswer::json(Json::object());
        });
        TestConfig t = TestConfig::configured(backend.baseUrl());
        ConsoleWindow console(std::move(t.config));
        QVERIFY(console.open());
        QQuickWindow *window = console.window;
        console.home->runMenuAction("openRamalDid");
        auto *screen = waitForTop<RamalDidScreen>(console.app);
        QVERIFY(screen);
        QCOMPARE(screen->extension(), QString("2001"));
        // The screen is on top of the stack before its page is necessarily drawn, so the field is
        // awaited before the page is read or given keys.
        QVERIFY(waitUntil([&] { return findShownNamed(window, "didField") != nullptr; }));
        QVERIFY(pageShowsText(window->contentItem(), "Sem DID configurado"));
        QVERIFY(pageShowsText(window->contentItem(), "Configurar"));
        // With no DID stored there is nothing to remove, so the button is not shown.
        QVERIFY(!findShownNamed(window, "clearButton"));

        QVERIFY(tabTo(window, "didField"));
        // Typed with separators, sent as digits: "(34) 3211-2270" becomes "3432112270". Return in
        // this field saves, unlike in the number field of the blocked list.
        typeText(window, "(34) 3211-2270");
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return backend.count("POST", "/norvi-api/ramaldid") == 1; }));
        QCOMPARE(backend.requests("POST", "/norvi-api/ramaldid")[0].body,
                 QByteArray(R"({"ext":"2001","did":"3432112270","apply":1})"));
        QVERIFY(waitUntil([&] { return pageShowsText(window->contentItem(), "DID atual: 3432112270"); }));
        QVERIFY(pageShowsText(window->contentItem(), "Atualizar"));
        saveShot(window, "ramal_did");
        // The reload icon is not a second "Atualizar".
        QCOMPARE(sharedButtonNames(window->contentItem()), QStringList());

        // Remove: Tab to the red button, Space asks; Escape answers no.
        QVERIFY(waitUntil([&] { return findShownNamed(window, "clearButton") != nullptr; }));
        QVERIFY(tabTo(window, "clearButton"));
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return pageShowsText(window->contentItem(), "Remover configuração"); }));
        // The dialog must be open before Escape is pressed, or the key would go to the page
        // underneath.
        QVERIFY(waitUntil([&] { return console.app.dialogs()->count() == 1; }));
        QTest::keyClick(window, Qt::Key_Escape);
        // The action stays in progress while the question is open. Once it has ended, a DELETE
        // count of 0 shows that Escape was taken as a no, and the screen is still on top.
        QVERIFY(waitUntil([&] { return !screen->action()->isBusy(); }));
        QCOMPARE(backend.count("DELETE", "/norvi-api/ramaldid"), 0);
        QCOMPARE(console.app.stack()->top(), screen);
    }

    void dncPageByKeyboard()
    {
        FakeBackend backend;
        ConsoleWindow::serveIdle(backend);
        // Three cases in one list: no status, which is shown; status "A" without an id, shown but
        // not removable; and status "I", which is left out. That gives the 2 rows expected below.
        backend.on("GET", "/norvi-api/dnc", ScriptedAnswer::raw(200, R"({"data":[
            {"id":1,"caller_id":"5511999998888","date_income":"2026-01-05 10:12:00"},
            {"caller_id":"5511000000005","status":"A"},
            {"id":3,"caller_id":"5511000000003","status":"I"}]})"));
        backend.on("POST", "/norvi-api/dnc", ScriptedAnswer::json(Json::object()));
        TestConfig t = TestConfig::configured(backend.baseUrl());
        ConsoleWindow console(std::move(t.config));
        QVERIFY(console.open());
        QQuickWindow *window = console.window;
        console.home->runMenuAction("openDnc");
        auto *screen = waitForTop<DncScreen>(console.app);
        QVERIFY(screen);
        QVERIFY(waitUntil([&] { return findShownNamed(window, "dncList") != nullptr; }));
        QQuickItem *list = findShownNamed(window, "dncList");
        QCOMPARE(list->property("count").toInt(), 2);
        QVERIFY(pageShowsText(window->contentItem(), "Bloqueado em 2026-01-05 10:12:00"));
        saveShot(window, "dnc");
        // The entry without an id cannot be unblocked.
        QStringList enabled;
        // Used as a walk and not as a search: returning false keeps findVisual going, so it passes
        // through the whole list and gathers the state of each visible button in order.
        findVisual(list, [&](QQuickItem *item) {
            if (item->objectName() == "unblockButton" && item->isVisible())
                enabled.append(item->property("enabled").toBool() ? "on" : "off");
            return false;
        });
        QCOMPARE(enabled, (QStringList{"on", "off"}));

        QVERIFY(tabTo(window, "numberField"));
        typeText(window, "11 3333-4444");
        QTest::keyClick(window, Qt::Key_Return); // Enter in the field does nothing
        // Time for a wrongly sent request to arrive before the count is checked.
        QTest::qWait(100);
        QCOMPARE(backend.count("POST", "/norvi-api/dnc"), 0);
        QVERIFY(tabTo(window, "blockButton"));
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return backend.count("POST", "/norvi-api/dnc") == 1; }));
        QCOMPARE(backend.requests("POST", "/norvi-api/dnc")[0].body,
                 QByteArray(R"({"number":"1133334444"})"));
        // The filter is tried after the block has finished, so that the action is no longer at
        // work on the page.
        QVERIFY(waitUntil([&] { return !screen->action()->isBusy(); }));

        QVERIFY(tabTo(window, "filterField"));
        // "9999" occurs in 5511999998888 but not in 5511000000005, which leaves one row. The "7"
        // typed next extends the filter to "99997", which matches neither, so the empty text takes
        // the list's place.
        typeText(window, "9999");
        QVERIFY(waitUntil([&] { return findShownNamed(window, "dncList")->property("count").toInt() == 1; }));
        typeText(window, "7");
        QVERIFY(waitUntil([&] { return findShownNamed(window, "listEmpty") != nullptr; }));
        QCOMPARE(findShownNamed(window, "listEmpty")->property("text").toString(),
                 QString("Nenhum numero encontrado."));
    }

    void campaignPagesByKeyboard()
    {
        FakeBackend backend;
        ConsoleWindow::serveIdle(backend);
        // The name contains markup on purpose: the page has to show the tags as plain characters,
        // and the same text must be the entry's accessible name.
        backend.on("GET", "/norvi-api/mycampaigns",
                   ScriptedAnswer::raw(
                       200, R"({"data":{"campaigns":[{"id":12,"name":"Ativo <b>Renovacao</b>"}]}})"));
        // A few settings are given and the rest left out; the PUT checked below sends back just
        // these three.
        backend.on(
            "GET", "/norvi-api/campaigns/12",
            ScriptedAnswer::raw(200, R"({"data":{"estatus":"A","daytime_init":"08:30:00","script":"Ola"}})"));
        backend.on("PUT", "/norvi-api/campaigns/12", ScriptedAnswer::json(Json::object()));
        TestConfig t = TestConfig::configured(backend.baseUrl());
        ConsoleWindow console(std::move(t.config));
        QVERIFY(console.open());
        QQuickWindow *window = console.window;
        console.home->runMenuAction("openCampaigns");
        auto *list = waitForTop<CampaignsScreen>(console.app);
        QVERIFY(list);
        QVERIFY(waitUntil([&] { return backend.count("GET", "/norvi-api/mycampaigns") == 1; }));
        QCOMPARE(backend.requests("GET", "/norvi-api/mycampaigns").value(0).target,
                 QByteArray("/norvi-api/mycampaigns?agent=1001"));
        QVERIFY(waitUntil([&] { return pageShowsText(window->contentItem(), "Ativo <b>Renovacao</b>"); }));

        QVERIFY(waitUntil(
            [&] { return findAccessible(window->contentItem(), "Ativo <b>Renovacao</b>") != nullptr; },
            5000));
        saveShot(window, "campaigns");
        QVERIFY(tabTo(window, "campaignEntry"));
        QTest::keyClick(window, Qt::Key_Space);
        auto *editor = waitForTop<CampaignEditScreen>(console.app);
        QVERIFY(editor);
        // Both are needed: the field can be on the page before the campaign's values have come
        // from the backend, and keys typed by then could be overwritten.
        QVERIFY(
            waitUntil([&] { return findShownNamed(window, "scriptField") != nullptr && editor->loaded(); }));
        // The page shows hours and minutes, although the backend gave "08:30:00".
        QVERIFY(pageShowsText(window->contentItem(), "08:30"));
        QVERIFY(pageShowsText(window->contentItem(), "Discando (ATIVA)"));
        saveShot(window, "campaign_edit");

        QVERIFY(tabTo(window, "activeSwitch"));
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return !editor->active(); }));
        QVERIFY(pageShowsText(window->contentItem(), "Parada (INATIVA)"));
        QVERIFY(tabTo(window, "scriptField"));
        // Ctrl+End puts the cursor after the existing text, so "Ola" becomes "Ola!" wherever the
        // cursor stood when the field got focus.
        QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
        typeText(window, "!");
        QCOMPARE(editor->script(), QString("Ola!"));
        QVERIFY(tabTo(window, "saveButton")); // Tab leaves the script
        QCOMPARE(editor->script(), QString("Ola!"));
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return backend.count("PUT", "/norvi-api/campaigns/12") == 1; }));
        // The switch turned "A" into "I" and the script gained its "!". The start time goes back
        // as "08:30:00", with the seconds the page does not show, so an untouched value is
        // returned as it came.
        QCOMPARE(backend.requests("PUT", "/norvi-api/campaigns/12")[0].body,
                 QByteArray(R"({"estatus":"I","daytime_init":"08:30:00","script":"Ola!"})"));
        QVERIFY(waitUntil([&] { return console.app.stack()->top() == list; }));
        // The first GET came from opening the list. The second shows that returning from a saved
        // edit loads it again.
        QVERIFY(waitUntil([&] { return backend.count("GET", "/norvi-api/mycampaigns") == 2; }));
    }
};

NORVI_WINDOW_TEST_MAIN(TestAdminPages)
#include "test_admin_pages.moc"
