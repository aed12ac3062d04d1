// The WhatsApp page on the real window, offscreen, used with the keyboard: the backend's names shown
// as plain text, every control named for a screen reader, a canned response taken over a typed
// message only through the confirm dialog, the panel of a campaign without WhatsApp and the note
// of lists shown from the cache.
#include "console_window.h"
#include "quick_items.h"
#include "test_app.h"
#include "test_support.h"
#include "whatsapp_screen.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// The fixture scripts this path with two inboxes, and two tests script it again with an empty or a
// dropped answer. They do so before openWhatsapp(), because the lists are asked for when the
// screen opens.
const QByteArray kInboxes = "/norvi-api/whatsapp/inboxes";
const QByteArray kSend = "/norvi-api/whatsapp/send";

// One console window on its own fake backend. Members are destroyed in reverse order, so the
// console, which was given the backend's address, goes before the backend does. A test changes
// answers on `backend` first, then calls open(), then opens the WhatsApp screen from home.
struct Page
{
    FakeBackend backend;
    std::unique_ptr<ConsoleWindow> console;

    Page()
    {
        ConsoleWindow::serveIdle(backend);
        // The call supplies what the agent does not type: its phone fills the phone field, and its
        // contact name and campaign 3 come back in the body that is sent.
        backend.on("GET", "/norvi-api/cclive/1001/currentcall",
                   ScriptedAnswer::json(Json::parse(R"({"data":{"call_id":55,"campaign_id":3,
                       "phone":"11955550101","contact_name":"Cliente","fields":{}}})")));
        // The tags in the names are there to be compared literally. Inbox 1 has an "api" channel
        // and is the one offered first; inbox 2 has WhatsApp in neither name nor channel, so it is
        // selected only when the agent moves to it.
        backend.on("GET", kInboxes, ScriptedAnswer::json(Json::parse(R"({"data":{"inboxes":[
            {"id":1,"name":"<b>Suporte</b> WhatsApp","channel":"whatsapp_api"},
            {"id":2,"name":"Vendas","channel":"email"}]}})")));
        backend.on("GET", "/norvi-api/whatsapp/canned",
                   ScriptedAnswer::json(Json::parse(R"({"data":{"canned":[
            {"id":5,"short_code":"<i>oi</i>","content":"Olá, <b>tudo</b> bem?"}]}})")));
        backend.on("GET", "/norvi-api/whatsapp/macros",
                   ScriptedAnswer::json(Json::parse(R"({"data":{"macros":[
            {"id":3,"name":"Encerrar"}]}})")));
        // An empty object is enough for a successful send: no link has to come back for the screen
        // to close.
        backend.on("POST", kSend, ScriptedAnswer::json(Json::object()));
        TestConfig t = TestConfig::configured(backend.baseUrl());
        console = std::make_unique<ConsoleWindow>(std::move(t.config));
    }

    // Waits for the call as well as the window, since the WhatsApp screen takes its phone, name
    // and campaign from the call. If the window does not open, the wait is skipped.
    bool open()
    {
        return console->open() && waitUntil([&] { return console->home->callPanel()->callHasId(); });
    }
    QQuickWindow *window() const { return console->window; }
    QQuickItem *root() const { return console->window->contentItem(); }
    QQuickItem *shown(const char *name) const { return findShownNamed(console->window, name); }
    void key(Qt::Key key, Qt::KeyboardModifiers mods = {}) const
    {
        QTest::keyClick(console->window, key, mods);
    }
    void type(const QByteArray &text) const { typeText(console->window, text); }
    // The result of the wait is not checked here: on a timeout `item` is still null and the
    // caller's QVERIFY reports it. The second wait keeps clicks and pictures from landing in the
    // middle of the transition.
    QQuickItem *waitShown(const char *name) const
    {
        QQuickItem *item = nullptr;
        waitUntil([&] { return (item = shown(name)) != nullptr; });
        waitForRest(); // the page's entering transition
        return item;
    }
    // Null when another screen is on top, so comparing it with an earlier pointer also proves that
    // the screen was not left.
    WhatsappScreen *screen() const { return qobject_cast<WhatsappScreen *>(console->app.stack()->top()); }
    void shot(const char *name) const { saveShot(console->window, name); }
};

} // namespace

class TestWhatsappPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warnings;

private slots:
    void initTestCase() { m_warnings = prepareConsolePages(); }

    // Follows one message from the prefilled form to the request body. The steps build on each
    // other: the inbox, phone, canned text and macro chosen along the way are all checked together
    // in the JSON at the end.
    void sentWithTheKeyboard()
    {
        Page p;
        QVERIFY(p.open());
        p.console->home->openWhatsapp();
        QQuickItem *inbox = p.waitShown("inboxBox");
        QVERIFY(inbox);
        WhatsappScreen *screen = p.screen();
        QVERIFY(screen);
        QVERIFY(pageShowsText(p.root(), "WhatsApp"));
        QCOMPARE(inbox->property("displayText").toString(), QString("<b>Suporte</b> WhatsApp"));
        QVERIFY(pageShowsText(p.root(), "<b>Suporte</b> WhatsApp"));
        QVERIFY(pageShowsText(p.root(), "Telefone do cliente"));
        QVERIFY(pageShowsText(p.root(), "Resposta rapida"));
        QVERIFY(pageShowsText(p.root(), "Macro (opcional)"));
        QCOMPARE(findNamed(p.window(), "phoneField")->property("text").toString(), QString("11955550101"));
        QVERIFY(!p.shown("staleNote"));
        QVERIFY(!p.shown("disabledPanel"));
        QCOMPARE(unnamedControls(p.root()), QStringList());
        p.shot("whatsapp");

        // The second inbox, from the keyboard.
        inbox->forceActiveFocus();
        // Down on the closed box moves from index 0 to index 1, which is inbox 2.
        p.key(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return screen->selectedInbox() == 2; }));

        // The phone, then Enter on to the message.
        QQuickItem *phone = findNamed(p.window(), "phoneField")->property("field").value<QQuickItem *>();
        // The named item wraps the real input, so the focus goes to the item in its `field`
        // property.
        phone->forceActiveFocus();
        // Selects the phone taken from the call, so that typing replaces it instead of adding to
        // it.
        p.key(Qt::Key_A, Qt::ControlModifier);
        p.type("5511988887777");
        p.key(Qt::Key_Return);
        QQuickItem *message = p.shown("messageField");
        QVERIFY(message->hasActiveFocus());
        p.type("Bom dia");
        QCOMPARE(screen->message(), QString("Bom dia"));

        // Escape with a list open closes the list only: the screen and the typed message stay.
        inbox->forceActiveFocus();
        p.key(Qt::Key_Space);
        auto *list = inbox->property("popup").value<QObject *>();
        QVERIFY(list);
        QVERIFY(waitUntil([&] { return list->property("opened").toBool(); }));
        // The list lies below the box (or above it), never over it: a second click hits the box.
        const auto scene = [](QQuickItem *item) { return item->mapRectToScene(item->boundingRect()); };
        const QRectF entries = scene(list->property("contentItem").value<QQuickItem *>());
        const QRectF box = scene(inbox);
        // One pixel of tolerance lets the borders of list and box touch or overlap slightly.
        QVERIFY2(entries.top() >= box.bottom() - 1 || entries.bottom() <= box.top() + 1,
                 qPrintable(QStringLiteral("%1 %2").arg(entries.top()).arg(box.bottom())));
        p.key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !list->property("visible").toBool(); }));
        // If the same Escape also closed the screen, that would show only after a moment; the
        // pause gives it time to happen before the checks.
        QTest::qWait(300);
        QCOMPARE(p.screen(), screen);
        QCOMPARE(screen->message(), QString("Bom dia"));
        QCOMPARE(screen->selectedInbox(), 2);

        // A canned response over the typed text: asked first, taken on "Substituir".
        QQuickItem *canned = p.shown("cannedBox");
        canned->forceActiveFocus();
        QCOMPARE(canned->property("currentIndex").toInt(), -1);
        // The box rests at index -1, so Down picks entry 0. It must be back at -1 while the dialog
        // is still open, since nothing has been taken yet and the same response can then be picked
        // again.
        p.key(Qt::Key_Down);
        QVERIFY(waitUntil([&] {
            return pageShowsText(p.root(),
                                 "A mensagem digitada será trocada pela resposta rápida /<i>oi</i>.");
        }));
        QCOMPARE(screen->message(), QString("Bom dia"));
        QCOMPARE(canned->property("currentIndex").toInt(), -1);
        QVERIFY(waitForRest()); // the dialog's opening transition
        QCOMPARE(unnamedControls(p.root()), QStringList());
        p.shot("whatsapp_replace");
        QQuickItem *yes = nullptr;
        QVERIFY(waitUntil([&] {
            // Matching the text alone could find a label; asking for a clicked() signal as well
            // finds the button itself.
            return (yes = findVisual(p.root(), [](QQuickItem *item) {
                        return item->isVisible() && item->property("text").toString() == "Substituir" &&
                               item->metaObject()->indexOfSignal("clicked()") >= 0;
                    })) != nullptr;
        }));
        clickItem(p.window(), yes);
        QVERIFY(waitUntil([&] { return screen->message() == "Olá, <b>tudo</b> bem?"; }));
        // The field was typed into earlier, so this shows that a change made by the screen still
        // reaches it.
        QVERIFY(waitUntil([&] { return message->property("text").toString() == "Olá, <b>tudo</b> bem?"; }));

        // A macro, then the button from the keyboard.
        QQuickItem *macro = p.shown("macroBox");
        macro->forceActiveFocus();
        // The first Down goes from -1 to "(nenhum)" at index 0, the second to "Encerrar" at index
        // 1, whose id is 3.
        p.key(Qt::Key_Down);
        p.key(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return screen->selectedMacro() == 3; }));
        QCOMPARE(macro->property("displayText").toString(), QString("Encerrar"));
        p.shown("sendButton")->forceActiveFocus();
        p.key(Qt::Key_Space);
        QVERIFY(waitUntil([&] { return p.backend.count("POST", kSend) == 1; }));
        // Compared byte by byte, so the order of the keys counts too. Phone and inbox are the ones
        // changed by keyboard; name and campaign come from the call.
        QCOMPARE(p.backend.requests("POST", kSend)[0].body,
                 QByteArray(R"({"phone":"5511988887777","message":"Olá, <b>tudo</b> bem?","inbox_id":2,)"
                            R"("name":"Cliente","macro_id":3,"campaign_id":3})"));
        QVERIFY(waitUntil([&] { return p.console->app.stack()->top() == p.console->home; }));
        QCOMPARE(p.console->app.notices()->text(), QString("WhatsApp enviado!"));
        QVERIFY(waitForRest());
        QCOMPARE(m_warnings->take(), QStringList());
    }

    void validationOnTheRedLine()
    {
        Page p;
        QVERIFY(p.open());
        p.console->home->openWhatsapp();
        QVERIFY(p.waitShown("sendButton"));
        clickItem(p.window(), p.shown("sendButton"));
        // Read straight after the click, without waiting: the form is checked before any request
        // is made.
        QCOMPARE(p.shown("errorLine")->property("text").toString(),
                 QString("Escreva a mensagem ou escolha um macro."));
        QCOMPARE(p.backend.count("POST", kSend), 0);
        QVERIFY(waitForRest());
        QCOMPARE(m_warnings->take(), QStringList());
    }

    void campaignWithoutInboxes()
    {
        Page p;
        // Replaces the fixture's two inboxes. An answered but empty list is what turns the panel
        // on; a failed request takes the other path, tested below.
        p.backend.on("GET", kInboxes, ScriptedAnswer::json(Json::parse(R"({"data":{"inboxes":[]}})")));
        QVERIFY(p.open());
        p.console->home->openWhatsapp();
        QVERIFY(p.waitShown("disabledPanel"));
        QVERIFY(pageShowsText(p.root(), "WhatsApp desativado nesta campanha."));
        QVERIFY(!p.shown("inboxBox"));
        QVERIFY(!p.shown("sendButton"));
        p.shot("whatsapp_off");
        p.key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return p.console->app.stack()->top() == p.console->home; }));
        QVERIFY(waitForRest());
        QCOMPARE(m_warnings->take(), QStringList());
    }

    void savedListsWhenTheBackendIsDown()
    {
        Page p;
        ScriptedAnswer down;
        down.drop = true;
        p.backend.on("GET", kInboxes, down);
        QVERIFY(p.open());
        // Saved for campaign 3, the campaign of the fixture's call, because lists of another
        // campaign are not offered. The save is awaited so that the cache is in place before the
        // screen looks for it.
        awaitTask(p.console->app.config().saveWaCache(Json::parse(
            R"({"campaign_id":3,"inboxes":[{"id":9,"name":"Salvo","channel":"api"}],"canned":[],"macros":[]})")));
        p.console->home->openWhatsapp();
        QQuickItem *note = p.waitShown("staleNote");
        QVERIFY(note);
        QCOMPARE(note->property("text").toString(),
                 QString("Mostrando a lista salva; não consegui atualizar agora."));
        QCOMPARE(p.shown("inboxBox")->property("displayText").toString(), QString("Salvo"));
        // With no saved responses or macros their boxes are hidden altogether, even though
        // "(nenhum)" would still be an entry for the macro box.
        QVERIFY(!p.shown("cannedBox"));
        QVERIFY(!p.shown("macroBox"));
        QVERIFY(!p.shown("errorLine"));
        QCOMPARE(unnamedControls(p.root()), QStringList());
        p.shot("whatsapp_saved");
        QVERIFY(waitForRest());
        QCOMPARE(m_warnings->take(), QStringList());
    }
};

NORVI_WINDOW_TEST_MAIN(TestWhatsappPage)
#include "test_whatsapp_page.moc"
