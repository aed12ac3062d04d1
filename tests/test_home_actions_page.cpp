// The console's action dialogs on the real page, offscreen: the break picker's search and the
// transfer dialog's switch, driven with the keyboard and the mouse.
#include "console_window.h"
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
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

// Two long scenarios, each with its own FakeBackend and ConsoleWindow, so a route or request count
// from one can't reach the other. The QML warning collector is what they share: both end by
// letting the page come to rest and then requiring an empty list, so a binding error fails the
// scenario even if its other checks pass. Within a scenario the steps depend on order, since
// request positions and counts add up from the start.
class TestHomeActionsPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warnings;

private slots:
    // Runs once before the scenarios; the collector has to outlive both, hence a member and not a
    // local.
    void initTestCase() { m_warnings = prepareConsolePages(); }

    void breakPickerSearchAndTransferDialog()
    {
        // Declared before the console so that it is destroyed after it: the console still has a
        // server to talk to while it shuts down.
        FakeBackend backend;
        ConsoleWindow::serveIdle(backend);
        // Registered before open(), so the console's first read of the current call already finds
        // one.
        backend.on("GET", "/norvi-api/cclive/1001/currentcall",
                   ScriptedAnswer::json(Json::parse(R"({"data":{"phone":"11955550123"}})")));
        // Only the first break has a description, and "hora" occurs in no name, so a hit on it
        // proves that descriptions are searched too.
        backend.on("GET", "/norvi-api/ccbreaks", ScriptedAnswer::json(Json::parse(R"({"data":[
            {"id":4,"name":"Almoco","description":"Uma hora"},{"id":5,"name":"Banheiro"},{"id":6,"name":"Feedback"}]})")));
        // Pause and transfer post to this same path, so the checks below tell them apart by
        // position: request 0 is the pause, request 1 the transfer.
        backend.on("POST", "/norvi-api/cclive/1001", ScriptedAnswer::json(Json::object()));
        TestConfig t = TestConfig::configured(backend.baseUrl());
        ConsoleWindow console(std::move(t.config));
        QVERIFY(console.open());
        QQuickWindow *window = console.window;
        HomeScreen *home = console.home;
        NorviApp &app = console.app;
        // Items are looked up by name again at each use and not kept in a pointer, because the
        // page may create or hide them between steps.
        QVERIFY(waitUntil([&] { return findShownNamed(window, "pauseButton") != nullptr; }));

        // The picker: a description matches, nothing matches, the whole list again.
        clickItem(window, findShownNamed(window, "pauseButton"));
        QVERIFY(waitUntil([&] { return findShownNamed(window, "breakList") != nullptr; }));
        QCOMPARE(findShownNamed(window, "breakList")->property("count").toInt(), 3);
        // Capitals against "Uma hora" show that case is ignored. The keys go to the window without
        // a click first, so this also needs the search field to have focus when the picker opens.
        typeText(window, "HORA");
        QVERIFY(
            waitUntil([&] { return findShownNamed(window, "breakList")->property("count").toInt() == 1; }));
        // Adds to what is there: the search is now "HORAzz", which matches neither a name nor a
        // description.
        typeText(window, "zz");
        QVERIFY(waitUntil([&] { return findShownNamed(window, "breaksEmpty") != nullptr; }));
        QCOMPARE(findShownNamed(window, "breaksEmpty")->property("text").toString(),
                 QString("Nenhuma pausa encontrada"));
        // Six presses for the six characters of "HORAzz"; a change to the typed text needs the
        // same change here, or a rest of it would keep the list filtered.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(window, Qt::Key_Backspace);
        QVERIFY(waitUntil([&] { return findShownNamed(window, "breakList") != nullptr; }));
        QCOMPARE(findShownNamed(window, "breakList")->property("count").toInt(), 3);
        // Matches the end of "Feedback" alone, so the search also finds text inside a word.
        typeText(window, "back");
        QVERIFY(
            waitUntil([&] { return findShownNamed(window, "breakList")->property("count").toInt() == 1; }));
        // Rows are numbered within the filtered list: row 0 is Feedback here, while in the full
        // list it would be Almoco.
        clickItem(window, findShownNamed(window, "breakRow_0"));
        QVERIFY(waitUntil([&] { return home->following()->paused() && !home->busy(); }));
        // Type 6 is the id of Feedback. A row number used as an index into the unfiltered list
        // would have sent 4. If no request was made, value(0) yields an empty one and the
        // comparison fails without a crash.
        QCOMPARE(backend.requests("POST", "/norvi-api/cclive/1001").value(0).body,
                 QByteArray(R"({"action":"pause","pause_type":6})"));
        QCOMPARE(home->pauseBanner(), QString("Em pausa: Feedback"));
        QVERIFY(waitUntil(
            [&] { return findShownNamed(window, "pauseButton")->property("text") == "Despausar"; }));

        // The transfer dialog: typed destination, the switch and its subtitle.
        QVERIFY(waitUntil([&] { return findShownNamed(window, "transferButton") != nullptr; }));
        clickItem(window, findShownNamed(window, "transferButton"));
        QVERIFY(waitUntil([&] { return findShownNamed(window, "transferDestination") != nullptr; }));
        // typeText is given the window and not the field, so the keys land wherever the focus is.
        // The pause gives the dialog time to settle after its field appears.
        QTest::qWait(100);
        // The blanks are deliberate: the request and the notice below must both carry a bare
        // "200".
        typeText(window, " 200 ");
        // Reads the starting mode before the click, which proves that the later text comes from
        // the switch and not from a default.
        QCOMPARE(findShownNamed(window, "transferMode")->property("text").toString(),
                 QString("Cega (passa direto)"));
        clickItem(window, findShownNamed(window, "transferAttended"));
        QVERIFY(waitUntil([&] {
            return findShownNamed(window, "transferMode")->property("text").toString() ==
                   "Fala antes de passar";
        }));
        clickItem(window, findShownNamed(window, "transferConfirm"));
        // Two because the pause was the first post to this path.
        QVERIFY(waitUntil([&] { return backend.count("POST", "/norvi-api/cclive/1001") == 2; }));
        // The action name follows the switch, which stands at attended.
        QCOMPARE(backend.requests("POST", "/norvi-api/cclive/1001").value(1).body,
                 QByteArray(R"({"action":"atxfer","extension":"200"})"));
        // Waited for separately: the backend counts the request before the console has handled the
        // answer.
        QVERIFY(waitUntil([&] {
            return app.notices()->text() == QString::fromUtf8("Transferência assistida iniciada para 200.");
        }));
        // Warnings can still come while a dialog closes, so the list is read after the page is at
        // rest.
        QVERIFY(waitForRest());
        QCOMPARE(m_warnings->take(), QStringList());
    }

    void menuSheetAndScriptPanel()
    {
        FakeBackend backend;
        ConsoleWindow::serveIdle(backend);
        // A single campaign, so the question further down can't be explained by there being
        // several to choose from.
        backend.on("GET", "/norvi-api/mycampaigns",
                   ScriptedAnswer::json(Json::parse(R"({"data":{"campaigns":[{"id":7,"name":"Unica"}]}})")));
        // Inside the raw string the \n is a JSON escape, so parsing turns it into a real line
        // break and the script has two lines. The tags are there to show whether markup gets
        // interpreted.
        backend.on(
            "GET", "/norvi-api/campaigns/7",
            ScriptedAnswer::json(Json::parse(R"({"data":{"script":"Bom dia, <b>cliente</b>!\nLinha 2"}})")));
        TestConfig t = TestConfig::configured(backend.baseUrl());
        ConsoleWindow console(std::move(t.config));
        QVERIFY(console.open());
        QQuickWindow *window = console.window;
        HomeScreen *home = console.home;
        NorviApp &app = console.app;
        QVERIFY(waitUntil([&] { return findShownNamed(window, "menuButton") != nullptr; }));
        // Opening the console makes one such read by itself. Waiting for it fixes the baseline at
        // 1, so that the 2 checked below must come from the tile.
        QVERIFY(waitUntil([&] { return backend.count("GET", "/norvi-api/cclive/1001/pendingtab") == 1; }));
        QQuickItem *root = window->contentItem();

        // The sheet: its section title in capitals, a tile runs its action after closing.
        clickItem(window, findShownNamed(window, "menuButton"));
        QVERIFY(waitUntil([&] { return findShownText(root, "Recuperar tab.") != nullptr; }));
        QVERIFY(pageShowsText(root, QString::fromUtf8("SESSÃO")));
        QVERIFY(pageShowsText(root, "Trocar agente"));
        // A tile still sliding could have moved away from the point where the click lands.
        QVERIFY(waitForRest()); // the slide-in
        clickItem(window, findShownText(root, "Recuperar tab."));
        QVERIFY(waitUntil([&] { return app.notices()->text() == "Nenhuma tabulacao pendente."; }));
        QCOMPARE(backend.count("GET", "/norvi-api/cclive/1001/pendingtab"), 2);
        // The sheet is gone and the action has opened no dialog in its place.
        QCOMPARE(app.dialogs()->count(), 0);

        // Escape closes the sheet and leaves the console in place.
        clickItem(window, findShownNamed(window, "menuButton"));
        // The sheet must be up before Escape is sent; otherwise the wait for a count of 0 would
        // pass at once and prove nothing.
        QVERIFY(waitUntil([&] { return app.dialogs()->count() == 1; }));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return app.dialogs()->count() == 0; }));
        QCOMPARE(app.stack()->top(), home);

        // The script panel: even a single campaign is offered; the window widens and comes back.
        // Near the screen's right edge it moves left to stay on the screen, and back after.
        const QRect area = window->screen()->availableGeometry();
        // QRect::right() is the last column inside the area. With columns 0 to 999 and a frame 400
        // wide, x is 595 and the frame ends at column 994, leaving 5 free columns: too few for the
        // wider window, so it has to move.
        const QPoint start(area.right() - window->frameGeometry().width() - 4, area.top() + 2);
        window->setFramePosition(start);
        // Moving a window may take effect later. The position must have settled here, since the
        // same point is expected again after the panel closes.
        QTRY_COMPARE(window->framePosition(), start);
        clickItem(window, findShownNamed(window, "scriptButton"));
        QVERIFY(waitUntil([&] { return findShownText(root, "Unica") != nullptr; }));
        QVERIFY(pageShowsText(root, "Script de qual campanha?"));
        clickItem(window, findShownText(root, "Unica"));
        QVERIFY(waitUntil([&] { return findShownNamed(window, "scriptBody") != nullptr; }));
        QCOMPARE(window->size(), CallScript::kWindow);
        // The frame ends flush with the area's right edge: for columns 0 to 999 and a frame 600
        // wide, left is 400. A frame wider than the area, say 1200, would give -200, and the max
        // holds it at the left edge.
        QTRY_COMPARE(window->frameGeometry().left(),
                     std::max(area.left(), area.right() + 1 - window->frameGeometry().width()));
        QCOMPARE(findShownNamed(window, "scriptTitle")->property("text").toString(), QString("Unica"));
        // Shown as written: markup in a script is text, not formatting.
        QQuickItem *body = findShownNamed(window, "scriptBody");
        QString shown;
        // The text item's C++ class isn't public in Qt, so its getText is called by name. If the
        // call fails, the string stays empty and the next check reports it.
        QMetaObject::invokeMethod(body, "getText", Q_RETURN_ARG(QString, shown), Q_ARG(int, 0),
                                  Q_ARG(int, body->property("length").toInt()));
        // Interpreted markup would have swallowed the tags. Checking just the two ends leaves open
        // which separator stands between the lines.
        QVERIFY2(shown.startsWith("Bom dia, <b>cliente</b>!") && shown.endsWith("Linha 2"),
                 qPrintable(shown));
        // Every line spaced at 155 %, the text still plain.
        const auto *document = body->property("textDocument").value<QQuickTextDocument *>();
        // The conversion from the property gives null if the type doesn't match, and the loop
        // below dereferences it.
        QVERIFY(document);
        for (QTextBlock block = document->textDocument()->begin(); block.isValid(); block = block.next())
            QCOMPARE(block.blockFormat().lineHeight(), 155.0);
        // Keeps the loop above meaningful: it would also pass on a document without blocks, or
        // with both lines run together in one.
        QVERIFY(document->textDocument()->blockCount() >= 2);
        QCOMPARE(findShownNamed(window, "scriptButton")->property("name").toString(),
                 QString("Fechar script"));
        clickItem(window, findShownNamed(window, "scriptClose"));
        QVERIFY(waitUntil([&] { return findShownNamed(window, "scriptPanel") == nullptr; }));
        QCOMPARE(window->size(), HomeScreen::kConsoleWindow);
        // Back at the exact starting point, not merely somewhere on the screen, so the shift made
        // for the panel has been undone.
        QTRY_COMPARE(window->framePosition(), start);
        QVERIFY(waitForRest());
        QCOMPARE(m_warnings->take(), QStringList());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
NORVI_WINDOW_TEST_MAIN(TestHomeActionsPage)
#include "test_home_actions_page.moc"
