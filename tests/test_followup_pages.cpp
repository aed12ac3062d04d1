// The follow-up pages on the real window, offscreen, typed through with the keyboard: scheduling,
// adding a contact and keeping call information, the phone field's preview, removal through the
// confirm dialog, the new-call banner, and no control without a name for a screen reader.
#include "add_contact_screen.h"
#include "callinfo_screen.h"
#include "console_window.h"
#include "quick_items.h"
#include "schedule_screen.h"
#include "test_app.h"
#include "test_support.h"
#include "wall_clock.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// The phone is pasted between the quotes as it is, so it must not contain quotes or backslashes.
// The contact name carries markup on purpose, as a name from outside may.
Json callJson(int id, const char *phone)
{
    return Json::parse(QStringLiteral(R"({"data":{"call_id":%1,"campaign_id":3,"phone":"%2",
        "contact_name":"<b>Cliente</b> Ficticio","fields":{}}})")
                           .arg(id)
                           .arg(QString::fromLatin1(phone))
                           .toStdString());
}

// A console on the real window with a call on, the clock at 10:00 today.
struct Pages
{
    // Declared before the console, so the server is still there while the console is being
    // destroyed.
    FakeBackend backend;
    std::unique_ptr<ConsoleWindow> console;

    // The clock is fixed before the console exists, so nothing in it starts from the real time.
    // The idle answers come first and the answer with call 55 after them; a test may register its
    // own answer for the same path before opening.
    Pages()
    {
        WallClock::set([] { return QDateTime(QDate::currentDate(), QTime(10, 0, 30)); });
        ConsoleWindow::serveIdle(backend);
        backend.on("GET", "/norvi-api/cclive/1001/currentcall",
                   ScriptedAnswer::json(callJson(55, "11955550101")));
        TestConfig t = TestConfig::configured(backend.baseUrl());
        console = std::make_unique<ConsoleWindow>(std::move(t.config));
    }
    // The clock is shared by the whole process; clearing it keeps the fixed time from leaking into
    // the next test.
    ~Pages() { WallClock::set({}); }

    // Waits for the call as well as for the window, so a test that starts without a call must open
    // the console directly instead.
    bool open()
    {
        return console->open() && waitUntil([&] { return console->home->callPanel()->callHasId(); });
    }
    QQuickWindow *window() const { return console->window; }
    QQuickItem *shown(const char *name) const { return findShownNamed(console->window, name); }
    void type(const QByteArray &text) const { typeText(console->window, text); }
    void key(Qt::Key key, Qt::KeyboardModifiers mods = {}) const
    {
        QTest::keyClick(console->window, key, mods);
    }
    // The item called `name` on the page in front, once it stands still.
    QQuickItem *waitShown(const char *name) const
    {
        // The result of the wait is not used: if the item never appears the function returns null,
        // and the caller has to check.
        QQuickItem *item = nullptr;
        waitUntil([&] { return (item = shown(name)) != nullptr; });
        waitForRest(); // the page's entering transition
        return item;
    }
    void shot(const char *name) const { saveShot(console->window, name); }
    // Empties the focused field and types `text` in it.
    void retype(const QByteArray &text) const
    {
        // Works on whatever has the focus, so the field must be focused before the call. Select
        // all and one Backspace also clear a prefilled value of any length.
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Backspace);
        type(text);
    }
};

} // namespace

// Each test builds its own Pages, registers the server answers it needs, and works the window with
// clicks and keys. Results are checked in three places: the screen object on the stack, the text
// visible in the window, and the requests recorded by the fake server. The warnings collector is
// shared, so every test takes its warnings at the end, and one left behind would show up in the
// next test.
class TestFollowUpPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warnings;

private slots:
    void initTestCase()
    {
        prepareQuickTests();
        m_warnings = prepareConsolePages();
    }

    // Starts with no call, then lets one arrive only by changing the server's answer. The console
    // has to notice it by itself, and the call information button must appear without any click.
    void titleBarButtonsFollowTheCall()
    {
        Pages p;
        // Replaces the answer with call 55 set by the constructor, and must do so before the
        // console opens. With empty data there is no call id, which is why the plain open is used
        // below.
        p.backend.on("GET", "/norvi-api/cclive/1001/currentcall",
                     ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        QVERIFY(p.console->open());
        QVERIFY(waitUntil([&] { return p.shown("scheduleButton") != nullptr; }));
        // Scheduling is offered without a call; call information needs one.
        QVERIFY(!p.shown("callInfoButton"));
        QVERIFY(findAccessible(p.window()->contentItem(), "Agendar"));
        QVERIFY(findAccessible(p.window()->contentItem(), "Nova chamada"));
        p.backend.on("GET", "/norvi-api/cclive/1001/currentcall",
                     ScriptedAnswer::json(callJson(55, "11955550101")));
        QVERIFY(waitUntil([&] { return p.shown("callInfoButton") != nullptr; }));
        // The order of the bar: call info, script, schedule, new call, menu.
        QList<qreal> xs;
        // The positions are mapped to the scene because x alone is relative to each button's
        // parent and could not be compared between buttons.
        for (const char *name :
             {"callInfoButton", "scriptButton", "scheduleButton", "addContactButton", "menuButton"})
            xs << p.shown(name)->mapToScene({0, 0}).x();
        QVERIFY2(std::is_sorted(xs.begin(), xs.end()), "title-bar buttons in their order");
        clickItem(p.window(), p.shown("callInfoButton"));
        // The cast gives null as long as another screen is on top, so the wait goes on until the
        // right page is there.
        QVERIFY(waitUntil([&] { return qobject_cast<CallInfoScreen *>(p.console->app.stack()->top()); }));
        QCOMPARE(m_warnings->take(), QStringList());
    }

    // Fills in the whole page and follows each entry into the request: a loosely typed phone, a
    // name, a time moved by one hour, and the same-agent choice switched off.
    void scheduleTypedWithTheKeyboard()
    {
        Pages p;
        p.backend.on("POST", "/norvi-api/cclive/1001", ScriptedAnswer::json(Json::object()));
        QVERIFY(p.open());
        clickItem(p.window(), p.waitShown("scheduleButton"));
        // Returns only once the entering transition has ended, so later clicks land where the
        // items finally stand.
        QQuickItem *send = p.waitShown("sendScheduleButton");
        QVERIFY(send && send->property("text").toString() == "Agendar");
        auto *screen = qobject_cast<ScheduleScreen *>(p.console->app.stack()->top());
        QVERIFY(screen);
        QVERIFY(
            pageShowsText(p.window()->contentItem(), "Agendando um retorno desta chamada (copia os dados)."));
        QVERIFY(pageShowsText(p.window()->contentItem(), "Chamada 55 · 11955550101"));
        // The proposed time is one hour after the fixed clock, with the 30 seconds dropped:
        // 10:00:30 gives 11:00:00.
        QVERIFY(pageShowsText(p.window()->contentItem(), "11:00:00"));
        QCOMPARE(unnamedControls(p.window()->contentItem()), QStringList());
        p.shot("schedule");

        // The phone field has the focus; another number, typed loosely, and its preview.
        p.retype("(11) 4000-1234");
        // The screen holds the text as typed, separators included; only the note and the request
        // use the cleaned number.
        QCOMPARE(screen->phone(), QString("(11) 4000-1234"));
        QCOMPARE(p.shown("phoneNote")->property("text").toString(), QString("Será enviado: 1140001234"));
        p.retype("11 4000-12a");
        QCOMPARE(p.shown("phoneNote")->property("text").toString(),
                 QString("Telefone invalido: use apenas numeros."));
        // Removes the letter from "11 4000-12a"; with 34 added the field reads "11 4000-1234",
        // which is sent as 1140001234.
        p.key(Qt::Key_Backspace);
        p.type("34");
        p.key(Qt::Key_Return); // on to the name
        p.type("Ana");

        // The time picker from the keyboard: one hour up, confirmed with Enter.
        clickItem(p.window(), findAccessible(p.window()->contentItem(), "Escolher horario, 11:00:00"));
        // The keys below go to the focused item, so the hours must have the focus before Up is
        // pressed. The item is checked for null first because it appears only when the picker
        // opens.
        QVERIFY(waitUntil([&] { return p.shown("timeHours") && p.shown("timeHours")->hasActiveFocus(); }));
        p.key(Qt::Key_Up);
        p.key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return screen->timeText() == "12:00:00"; }));
        QVERIFY(waitUntil([&] { return pageShowsText(p.window()->contentItem(), "12:00:00"); }));

        // One click turns the choice off, which shows that it was on by default; the request then
        // carries sameagent as 0.
        clickItem(p.window(), p.shown("sameAgent"));
        QVERIFY(!screen->sameAgent());
        // The named item wraps the real input, reached through its "field" property; that one must
        // have the focus for Return to send the form.
        findNamed(p.window(), "nameField")->property("field").value<QQuickItem *>()->forceActiveFocus();
        p.key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return p.backend.count("POST", "/norvi-api/cclive/1001") == 1; }));
        const Json body = p.backend.requests("POST", "/norvi-api/cclive/1001")[0].json();
        QCOMPARE(QString::fromStdString(body["schedule"]["time_init"]), QString("12:00:00"));
        // Matching a piece of the serialized text checks key order and types together: sameagent
        // is the number 0 and the phone a string without separators.
        QCOMPARE(
            QString::fromStdString(body.dump())
                .contains(R"("sameagent":0,"newphone":"1140001234","newcontactname":"Ana","call_id":55)"),
            true);
        // The page closes by itself after a successful answer, and the notice is then shown over
        // the home screen.
        QVERIFY(waitUntil([&] { return p.console->app.stack()->top() == p.console->home; }));
        QCOMPARE(p.console->app.notices()->text(), QString("Ligacao agendada!"));
        QVERIFY(waitForRest());
        QCOMPARE(m_warnings->take(), QStringList());
    }

    // Picks the second campaign, has a bad phone refused, then corrects it and sends. The name in
    // the request must be the typed one, not the one prefilled from the call.
    void addContactTypedWithTheKeyboard()
    {
        Pages p;
        p.backend.on("GET", "/norvi-api/mycampaigns",
                     ScriptedAnswer::json(Json::parse(R"({"data":{"campaigns":[
            {"id":12,"name":"<i>Ativo</i> Renovacao"},{"id":11,"name":"Receptivo SAC"}]}})")));
        // Only campaign 11, the second in the list, gets an answer for new contacts, and the
        // request is looked for under its path. Staying on the first campaign, 12, would leave the
        // count at 0.
        p.backend.on("POST", "/norvi-api/campaigns/11/contacts", ScriptedAnswer::json(Json::object()));
        QVERIFY(p.open());
        clickItem(p.window(), p.waitShown("addContactButton"));
        QQuickItem *box = p.waitShown("campaignBox");
        QVERIFY(box);
        auto *screen = qobject_cast<AddContactScreen *>(p.console->app.stack()->top());
        QVERIFY(screen);
        // The first campaign is selected at the start, and its name is shown with the tags as
        // plain characters.
        QCOMPARE(box->property("displayText").toString(), QString("<i>Ativo</i> Renovacao"));
        QVERIFY(pageShowsText(p.window()->contentItem(), "<i>Ativo</i> Renovacao"));
        QCOMPARE(unnamedControls(p.window()->contentItem()), QStringList());
        p.shot("add_contact");

        // The second campaign, chosen from the keyboard.
        box->forceActiveFocus();
        // Moves the selection from index 0 to index 1, that is from campaign 12 to campaign 11.
        p.key(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return screen->selectedIndex() == 1; }));

        QQuickItem *phone = findNamed(p.window(), "phoneField")->property("field").value<QQuickItem *>();
        phone->forceActiveFocus();
        p.retype("0800 NORVI");
        clickItem(p.window(), p.shown("addButton"));
        // The refusal happens on the page. The first recorded request, checked below, is already
        // the one with the corrected number, so this attempt sent nothing.
        QCOMPARE(p.shown("errorLine")->property("text").toString(),
                 QString("Telefone invalido: use apenas numeros."));
        phone->forceActiveFocus();
        p.retype("+55 11 4000 1234");
        p.key(Qt::Key_Return); // on to the name, prefilled from the call
        p.retype("Bruno");
        p.key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return p.backend.count("POST", "/norvi-api/campaigns/11/contacts") == 1; }));
        // Compares the whole body byte for byte: spaces are gone from the phone, the leading plus
        // stays, and the name goes under "nome".
        QCOMPARE(p.backend.requests("POST", "/norvi-api/campaigns/11/contacts")[0].body,
                 QByteArray(R"({"contacts":[{"phone":"+551140001234","fields":{"nome":"Bruno"}}]})"));
        QVERIFY(waitUntil([&] { return p.console->app.stack()->top() == p.console->home; }));
        QVERIFY(waitForRest());
        QCOMPARE(m_warnings->take(), QStringList());
    }

    // Goes through the life of a list of call information: read, added to, removed from after a
    // question, and finally left while another call is ringing. The page must stay with call 55 to
    // the end, even after call 56 has arrived.
    void callInfoTypedRemovedAndLeftForANewCall()
    {
        Pages p;
        // Plays the server's stored state. The handlers below capture it by reference, so what
        // POST and DELETE write is what the next GET returns.
        QByteArray list =
            R"({"data":[{"campo":"Origem","valor":"URA"},{"id":7,"campo":"<b>Protocolo</b>","valor":"A-1"}]})";
        // A function instead of a fixed answer, because the list has to be looked up anew at each
        // request.
        p.backend.on("GET", "/norvi-api/ccinfo",
                     [&list](const RecordedRequest &) { return ScriptedAnswer::raw(200, list); });
        // Stores the same item whatever was sent; the body of the request is checked separately
        // further down.
        p.backend.on("POST", "/norvi-api/ccinfo", [&list](const RecordedRequest &) {
            list =
                R"({"data":[{"campo":"Origem","valor":"URA"},{"id":7,"campo":"<b>Protocolo</b>","valor":"A-1"},
                {"id":8,"campo":"Retorno","valor":"amanha"}]})";
            return ScriptedAnswer::json(Json::object());
        });
        p.backend.on("DELETE", "/norvi-api/ccinfo/7", [&list](const RecordedRequest &) {
            list =
                R"({"data":[{"campo":"Origem","valor":"URA"},{"id":8,"campo":"Retorno","valor":"amanha"}]})";
            return ScriptedAnswer::json(Json::object());
        });
        QVERIFY(p.open());
        p.console->home->openCallInfo();
        QVERIFY(p.waitShown("campoField"));
        QVERIFY(waitUntil([&] { return pageShowsText(p.window()->contentItem(), "<b>Protocolo</b>"); }));
        QVERIFY(pageShowsText(p.window()->contentItem(), "Chamada: 11955550101"));
        QCOMPARE(unnamedControls(p.window()->contentItem()), QStringList());
        // Only the item with an id can be removed.
        QQuickItem *origem = findAccessible(p.window()->contentItem(), "Remover Origem");
        QQuickItem *protocolo = findAccessible(p.window()->contentItem(), "Remover <b>Protocolo</b>");
        QVERIFY(origem && protocolo);
        // Origem came without an id, so there is nothing to address a DELETE to; its button is
        // there but disabled.
        QVERIFY(!origem->isEnabled());
        QVERIFY(protocolo->isEnabled());

        // Field, Enter, value, Enter: added, and the list read again.
        p.type("Retorno");
        p.key(Qt::Key_Return);
        p.type("amanha");
        p.key(Qt::Key_Return);
        // The second GET is the reading after the addition, the first being the one on opening.
        // The new value on the page together with that count shows that it came from the server.
        QVERIFY(waitUntil([&] {
            return pageShowsText(p.window()->contentItem(), "amanha") &&
                   p.backend.count("GET", "/norvi-api/ccinfo") == 2;
        }));
        QCOMPARE(p.backend.requests("POST", "/norvi-api/ccinfo")[0].body,
                 QByteArray(R"({"call_id":55,"campo":"Retorno","valor":"amanha"})"));

        // Removing asks first, in the window's confirm dialog.
        clickItem(p.window(), findAccessible(p.window()->contentItem(), "Remover <b>Protocolo</b>"));
        QVERIFY(waitUntil([&] {
            return pageShowsText(p.window()->contentItem(), "Remover \"<b>Protocolo</b>\" desta chamada?");
        }));
        // Opening the question must not delete anything yet; the request may go out only after the
        // confirmation.
        QCOMPARE(p.backend.count("DELETE", "/norvi-api/ccinfo/7"), 0);
        QQuickItem *yes = nullptr;
        QVERIFY(waitUntil([&] {
            // Other items may show the same word, so the button is told apart by having a
            // clicked() signal as well as the text.
            return (yes = findVisual(p.window()->contentItem(), [](QQuickItem *item) {
                        return item->isVisible() && item->property("text").toString() == "Remover" &&
                               item->metaObject()->indexOfSignal("clicked()") >= 0;
                    })) != nullptr;
        }));
        clickItem(p.window(), yes);
        QVERIFY(waitUntil([&] { return p.backend.count("DELETE", "/norvi-api/ccinfo/7") == 1; }));
        // The row disappears only when the page has taken in the shorter list, some time after the
        // DELETE was received.
        QVERIFY(waitUntil([&] { return !pageShowsText(p.window()->contentItem(), "<b>Protocolo</b>"); }));

        // A new call: the banner on top, what was typed kept, and the way back.
        p.shown("campoField")->property("field").value<QQuickItem *>()->forceActiveFocus();
        p.type("Meio");
        // Only the server's answer changes; the page is left alone with "Meio" half typed, to see
        // that the new call does not disturb it.
        p.backend.on("GET", "/norvi-api/cclive/1001/currentcall",
                     ScriptedAnswer::json(callJson(56, "11955550202")));
        QVERIFY(waitUntil([&] { return p.shown("newCallText") != nullptr; }));
        QCOMPARE(p.shown("newCallText")->property("text").toString(),
                 QString("Nova chamada em andamento: 11955550202. Esta tela não age sobre ela."));
        // The page still names the call it was opened for, while the banner names the new one.
        QVERIFY(pageShowsText(p.window()->contentItem(), "Chamada: 11955550101"));
        auto *screen = qobject_cast<CallInfoScreen *>(p.console->app.stack()->top());
        QVERIFY(screen);
        QCOMPARE(screen->campo(), QString("Meio"));
        p.shot("call_info_new_call");
        // The text is checked in the visible field as well as in the screen object, since the two
        // could drift apart.
        QCOMPARE(p.shown("campoField")->property("text").toString(), QString("Meio"));
        QCOMPARE(unnamedControls(p.window()->contentItem()), QStringList());
        clickItem(p.window(), p.shown("backToConsole"));
        QVERIFY(waitUntil([&] { return p.console->app.stack()->top() == p.console->home; }));
        QVERIFY(waitForRest());
        QCOMPARE(m_warnings->take(), QStringList());
    }
};

NORVI_WINDOW_TEST_MAIN(TestFollowUpPages)
#include "test_followup_pages.moc"
