// The console's real page, offscreen: a call arrives and shows the customer, the agent types
// into the form and saves it with the mouse, and the customer details page.
#include "console_window.h"
#include "customer_details_screen.h"
#include "fake_backend.h"
#include "home_screen.h"
#include "norvi_app.h"
#include "qml_warnings.h"
#include "quick_items.h"
#include "splash_screen.h"
#include "test_app.h"
#include "test_support.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The tests share nothing but the collector of QML warnings. Each one ends by comparing what it
// gathered with an empty list, so a warning from a page fails the test even when its other checks
// pass.
class TestHomePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warnings;

private slots:
    // The pages must be prepared before a test opens a console. The collector that comes back is
    // kept for the whole run.
    void initTestCase() { m_warnings = prepareConsolePages(); }

    // One long story in which each step builds on the one before: the form exists only because of
    // the call, the saved body holds what was typed, and the details page shows the same call's
    // fields.
    void callArrivesFormIsTypedAndSaved()
    {
        FakeBackend backend;
        ConsoleWindow::serveIdle(backend);
        // Form 9 is the one the call names in form_ids. The field ids 1 and 2 return in the item
        // names formField_1 and formField_2 and as keys of the saved body.
        backend.on("GET", "/norvi-api/ccforms/9", ScriptedAnswer::json(Json::parse(R"({"data":{"fields":[
            {"id":1,"label":"Observacao","type":"TEXT"},{"id":2,"label":"Resultado","type":"LIST","options":["Venda","Recusa"]}]}})")));
        backend.on("POST", "/norvi-api/campaigns/3/contacts/77/disposition",
                   ScriptedAnswer::json(Json::object()));
        TestConfig t = TestConfig::configured(backend.baseUrl());
        // The default is stored under field id 2, and before the configuration is moved into the
        // console on the next line. "Recusa" is therefore selected when the form appears and is
        // saved without anyone touching the list.
        awaitTask(t.config->saveFormDefaults({{2, "Recusa"}}));
        ConsoleWindow console(std::move(t.config));
        QVERIFY(console.open());
        QQuickWindow *window = console.window;
        HomeScreen *home = console.home;
        NorviApp &app = console.app;
        QVERIFY(waitUntil([&] { return pageShowsText(window->contentItem(), "Aguardando chamada..."); }));
        saveShot(window, "console_idle");

        backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(Json::parse(R"({"data":{
            "call_id":77,"campaign_id":3,"form_ids":[9],"phone":"11955550123","contact_name":"Cliente Ficticio",
            "fields":{"Cidade":"Curitiba"}}})")));
        QVERIFY(waitUntil([&] { return pageShowsText(window->contentItem(), "Cliente Ficticio"); }));
        QVERIFY(pageShowsText(window->contentItem(), "EM CHAMADA"));
        // The (1) matches the single entry in the call's "fields", Cidade.
        QVERIFY(pageShowsText(window->contentItem(), "Ver dados do cliente (1)"));
        // Told to a screen reader through the window's alert item, once, with what the panel shows.
        QQuickItem *alert = findNamed(window, "announcement");
        QVERIFY(alert);
        QVERIFY(alert->isVisible());
        const QString said = QStringLiteral("Nova chamada: Cliente Ficticio, 11955550123");
        QCOMPARE(alert->property("spoken").toString(), said);
        // The item's own property does not prove what assistive technology gets, so role and name
        // are also read through the accessibility interface.
        QAccessibleInterface *alertInterface = QAccessible::queryAccessibleInterface(alert);
        QVERIFY(alertInterface);
        QCOMPARE(alertInterface->role(), QAccessible::AlertMessage);
        QCOMPARE(alertInterface->text(QAccessible::Name), said);
        QTest::qWait(300); // several polls read the same call
        // Polls that return the same call must not announce it again; the history entry has a "!"
        // in front of the spoken text.
        QCOMPARE(app.notices()->announcer()->history().count(u'!' + said), 1);
        // The form is fetched separately from the call, so its fields can appear later than the
        // customer's name.
        QVERIFY(waitUntil([&] { return findNamed(window, "formField_1") != nullptr; }));
        saveShot(window, "console_call");
        QCOMPARE(findNamed(window, "formField_2")->property("currentText").toString(), QString("Recusa"));

        findNamed(window, "formField_1")->forceActiveFocus(); // the field may lie below the fold
        QVERIFY(waitUntil([&] { return findNamed(window, "formField_1")->hasActiveFocus(); }));
        // The keys go to the window, which passes them to the focused item, hence the wait for
        // focus above. The text has to reach form()->values() under id 1 before anything is saved.
        for (const char ch : QByteArray("cliente satisfeito"))
            QTest::keyClick(window, ch);
        QCOMPARE(home->form()->values().value(1), QString("cliente satisfeito"));
        saveShot(window, "console_form_typed");
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier); // the save shortcut
        QVERIFY(waitUntil([&] { return app.notices()->text() == "Tabulacao salva."; }));
        // The notice hides neither "Pausar" nor "Encerrar".
        QQuickItem *toast = findNamed(window, "toast");
        // The toast is measured only once it is fully shown, so that its place is not read too
        // early.
        QVERIFY(waitUntil([&] { return toast->isVisible() && toast->opacity() == 1; }));
        // The items have different parents, so their rectangles can be compared only in scene
        // coordinates.
        const auto scene = [](QQuickItem *item) { return item->mapRectToScene(item->boundingRect()); };
        for (const char *button : {"pauseButton", "signOutButton"})
            QVERIFY2(!scene(toast).intersects(scene(findNamed(window, button))), button);
        // The path is made from the call: campaign_id 3 and call_id 77 as the contact. The body
        // lists the values by field id, the typed one and the default.
        QCOMPARE(backend.requests("POST", "/norvi-api/campaigns/3/contacts/77/disposition").value(0).body,
                 QByteArray(R"({"form":{"1":"cliente satisfeito","2":"Recusa"}})"));

        // The customer details page, with its scale steps.
        home->callPanel()->openCustomerDetails();
        QVERIFY(waitUntil([&] { return qobject_cast<CustomerDetailsScreen *>(app.stack()->top()); }));
        auto *details = qobject_cast<CustomerDetailsScreen *>(app.stack()->top());
        // The field name "Cidade" is shown in capitals on this page.
        QVERIFY(waitUntil([&] { return pageShowsText(window->contentItem(), "CIDADE"); }));
        saveShot(window, "customer_details");
        // Two steps end at 130%. The scale is not the page's own: after going back, the console's
        // call panel must have 1.3 as well.
        details->larger();
        details->larger();
        QCOMPARE(details->scaleText(), QString("130%"));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return app.stack()->top() == home; }));
        QVERIFY(waitUntil([&] { return qFuzzyCompare(home->callPanel()->textScale(), 1.3); }));
        QVERIFY(waitForRest());
        // Read last, so that warnings from opening and leaving the details page count too.
        QCOMPARE(m_warnings->take(), QStringList());
    }

    // Tab leaves a multi-line field for the next one: no tab character, no trap before "Data".
    void tabLeavesTheFormsTextArea()
    {
        FakeBackend backend;
        ConsoleWindow::serveIdle(backend);
        backend.on("GET", "/norvi-api/ccforms/9", ScriptedAnswer::json(Json::parse(R"({"data":{"fields":[
            {"id":1,"label":"Obs","type":"TEXTAREA"},{"id":2,"label":"Data","type":"DATE"}]}})")));
        backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(Json::parse(R"({"data":{
            "call_id":77,"campaign_id":3,"form_ids":[9],"phone":"11955550123","contact_name":"Cliente"}})")));
        TestConfig t = TestConfig::configured(backend.baseUrl());
        ConsoleWindow console(std::move(t.config));
        QVERIFY(console.open());
        QQuickWindow *window = console.window;
        QVERIFY(waitUntil([&] { return findNamed(window, "formField_1") != nullptr; }));
        QQuickItem *obs = findNamed(window, "formField_1");
        obs->forceActiveFocus();
        QVERIFY(waitUntil([&] { return obs->hasActiveFocus(); }));
        // A letter goes in first so that the text can be compared afterwards: a Tab taken as input
        // would leave "a" plus a tab character.
        QTest::keyClick(window, Qt::Key_A);
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(waitUntil([&] { return findNamed(window, "formField_2")->hasActiveFocus(); }));
        QCOMPARE(obs->property("text").toString(), QString("a"));
        // The way back must work too, so the date field may not hold the focus either.
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(waitUntil([&] { return obs->hasActiveFocus(); }));
        QCOMPARE(m_warnings->take(), QStringList());
    }

    // Logged out elsewhere while the customer details are open: the connect page takes the
    // console's place and the details' with it; nothing is left to go back to.
    void replacingTheConsoleTakesThePagesAboveIt()
    {
        FakeBackend backend;
        ConsoleWindow::serveIdle(backend);
        // No form_ids here: the test needs only a call with a field to show on the details page.
        backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(Json::parse(R"({"data":{
            "call_id":77,"phone":"11955550123","contact_name":"Cliente Ficticio","fields":{"Cidade":"Curitiba"}}})")));
        TestConfig t = TestConfig::configured(backend.baseUrl());
        ConsoleWindow console(std::move(t.config));
        QVERIFY(console.open());
        QQuickWindow *window = console.window;
        NorviApp &app = console.app;
        // The details belong to the call, so it must have arrived before they are opened.
        QVERIFY(waitUntil([&] { return console.home->hasCall(); }));
        console.home->callPanel()->openCustomerDetails();
        QVERIFY(waitUntil([&] { return pageShowsText(window->contentItem(), "CIDADE"); }));
        QCOMPARE(app.stack()->depth(), 2);

        // Called directly instead of through a server answer. The app's own stack must have
        // changed by the time it returns, so depth and page are compared without waiting.
        console.home->handleLoggedOut();
        QCOMPARE(app.stack()->depth(), 1);
        QCOMPARE(app.stack()->top()->page(), QString("ConnectPage"));
        // The visible StackView is separate from app.stack() and has to be checked too. It is
        // found by its class name, as Qt offers no public C++ type for it.
        QQuickItem *pages = findVisual(window->contentItem(),
                                       [](QQuickItem *item) { return item->inherits("QQuickStackView"); });
        QVERIFY(pages);
        // The visible stack follows with a transition; "busy" stays true until that is over, so
        // depth alone would not be enough.
        QVERIFY(waitUntil(
            [&] { return pages->property("depth").toInt() == 1 && !pages->property("busy").toBool(); }));
        // Escape leaves the details page in the first test. Here it must find nothing to return
        // to, in either stack.
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::qWait(100);
        QCOMPARE(app.stack()->top()->page(), QString("ConnectPage"));
        QCOMPARE(pages->property("depth").toInt(), 1);
        QVERIFY(waitForRest());
        QCOMPARE(m_warnings->take(), QStringList());
    }
};

NORVI_WINDOW_TEST_MAIN(TestHomePage)
#include "test_home_page.moc"
