// The history and report pages, their sheets (fields, transcription wait, player) and the menu's
// tiles on the real window, offscreen: what the agent sees and clicks, with no QML warning.
#include "agent_report_screen.h"
#include "console_window.h"
#include "dialogs.h"
#include "history_screen.h"
#include "media_playback.h"
#include "mpv_player.h"
#include "notices.h"
#include "quick_items.h"
#include "test_app.h"
#include "test_support.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// Two rows at the two extremes: call 31 has all the fields the page draws, call 32 has an empty
// phone, no campaign, time, duration or fields, and no recording, so it must appear as "(sem
// numero)". The markup in Nome shows whether a label would render it as rich text.
const char *kHistory = R"({"data":{"calls":[
    {"id":31,"phone":"1199","campaign":"Vendas","start_time":"2030-03-07 10:00","duration":75,
     "status":"ANSWERED","has_recording":1,"fields":{"Nome":"Ana <b>Lima</b>","Cidade":"Campo"}},
    {"id":32,"phone":"","status":"NOANSWER","has_recording":0}]}})";

// The page derives some texts from these numbers: 2 "Venda" out of a total of 3 is 66.7 percent,
// drawn as "2  (67%)", and the break's hms and count become "01:00:00  (1x)". Changing a value
// here means changing the texts expected at the end of the test.
const char *kReport = R"({"data":{"agent":"1001","connection":{"hms":"07:30:00","sessions":2,"first":"08:00"},
    "breaks":{"total_hms":"01:00:00","by_type":[{"break":"Almoco","hms":"01:00:00","count":1}]},
    "calls":{"answered":3,"total":4,"per_hour":0.4,"by_status":[{"status":"ANSWERED","count":3}]},
    "tabulations":{"total":3,"by_option":[{"option":"Venda","count":2}]}}})";

} // namespace

// A single slot runs the whole tour on one window, so each step starts from the state the one
// before left: sheets closed, history still on top, then the home page again.
class TestHistoryPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warnings;

private slots:
    void initTestCase()
    {
        initialiseMediaPlayback();
        // Set before any player exists, so the test needs no sound device.
        MpvPlayer::audioOutput() = QStringLiteral("null");
        // Held by the class because it has to outlive the slot, which reads it once at its end.
        m_warnings = prepareConsolePages();
    }

    void historyPageSheetsAndReportPage()
    {
        FakeBackend backend;
        ConsoleWindow::serveIdle(backend);
        backend.on("GET", "/norvi-api/cchistory", ScriptedAnswer::json(Json::parse(kHistory)));
        ScriptedAnswer transcript = ScriptedAnswer::json({{"data", {{"text", "Bom dia"}}}});
        // Holds the answer back for 1.5 s so that the waiting text is on screen long enough to be
        // seen before the transcript replaces it.
        transcript.delayMs = 1500;
        backend.on("POST", "/norvi-api/transcribe", transcript);
        // The recording is refused with a 404, so the player sheet ends in its error state and
        // never gets to playing.
        backend.on("GET", "/norvi-api/cchistory/recording",
                   ScriptedAnswer::json({{"error", "Gravacao nao encontrada."}}, 404));
        backend.on("GET", "/norvi-api/agentreport", ScriptedAnswer::json(Json::parse(kReport)));
        // The key is a readable word so that the test can search for it in the text the player
        // shows on failure.
        TestConfig t = TestConfig::configured(backend.baseUrl(), QStringLiteral("chave-secreta"));
        ConsoleWindow console(std::move(t.config));
        QVERIFY(console.open());
        QQuickWindow *window = console.window;
        QQuickItem *root = window->contentItem();

        // The tiles, in the section where the agent looks for them.
        const QVariantMap first = console.home->menuSections().value(0).toMap();
        // If there were no sections, value(0) would give an empty map and this comparison would
        // fail cleanly instead of reading past the end.
        QCOMPARE(first.value("title").toString(), QStringLiteral("Atendimento"));
        QStringList labels;
        for (const QVariant &tile : first.value("tiles").toList())
            labels << tile.toMap().value("label").toString();
        // Only the first three tiles and their order are fixed; others may follow them.
        QCOMPARE(labels.mid(0, 3), QStringList({"WhatsApp", "Cadastro cliente", "Histórico"}));

        console.home->openHistory();
        // Read at once, without waiting: openHistory() has to put the page on the stack before it
        // returns.
        auto *history = qobject_cast<HistoryScreen *>(console.app.stack()->top());
        QVERIFY(history);
        // The list arrives from the backend later than the page. Once one row is drawn, the other
        // texts can be checked without waiting.
        QVERIFY(waitUntil([&] { return pageShowsText(root, "1199"); }));
        QVERIFY(pageShowsText(root, "Historico de chamadas"));
        QVERIFY(pageShowsText(root, "(sem numero)"));
        QVERIFY(pageShowsText(root, "Vendas  ·  2030-03-07 10:00  ·  75s  ·  ANSWERED"));
        for (const char *name : {"Atualizar", "Filtrar por telefone", "Buscar",
                                 "Retornar (reagenda na campanha)", "Transcrever (GROQ)", "Ouvir gravacao"})
            QVERIFY2(waitUntil([&] { return findAccessible(root, QString::fromUtf8(name)); }, 5000), name);

        QVERIFY(waitForRest()); // the page's rise has ended: clicks land where the agent sees things
        saveShot(window, "history");

        // Typed filter and Enter.
        QQuickItem *filter = findShownNamed(window, "historyFilter");
        QVERIFY(filter);
        filter->forceActiveFocus();
        // The blanks are deliberate: the field keeps " 119 " as typed, while the request must
        // carry phone=119.
        typeText(window, " 119 ");
        QCOMPARE(filter->property("text").toString(), QStringLiteral(" 119 "));
        QTest::keyClick(window, Qt::Key_Return);
        // The first request came from opening the page, the second from Enter.
        QVERIFY(waitUntil([&] { return backend.count("GET", "/norvi-api/cchistory") == 2; }));
        QCOMPARE(backend.requests("GET", "/norvi-api/cchistory").last().target,
                 QByteArray("/norvi-api/cchistory?agent=1001&limit=100&phone=119"));
        // The backend gives the same two calls whatever the filter, so row 1199 is there again for
        // the tap that follows.
        QVERIFY(waitUntil([&] { return pageShowsText(root, "1199"); }));

        // The fields sheet, from a tap on the row: backend text drawn as it is.
        clickItem(window, findShownText(root, "1199"));
        QVERIFY(waitUntil([&] { return pageShowsText(root, "Campos · 1199"); }));
        QVERIFY(pageShowsText(root, "Ana <b>Lima</b>"));
        // Each field is one line a screen reader reads as "key: value", its copy button named.
        for (const auto &[key, value] :
             {std::pair{"Nome", "Ana <b>Lima</b>"}, std::pair{"Cidade", "Campo"}}) {
            const QString spoken = QString::fromUtf8(key) + QStringLiteral(": ") + QString::fromUtf8(value);
            QQuickItem *line = findVisual(root, [&](QQuickItem *item) {
                QAccessibleInterface *iface =
                    item->isVisible() ? QAccessible::queryAccessibleInterface(item) : nullptr;
                // The name must match in full, for example "Cidade: Campo", so a line that exposes
                // only its key or only its value is not found.
                return iface && iface->role() == QAccessible::ListItem &&
                       iface->text(QAccessible::Name) == spoken;
            });
            QVERIFY2(line, qPrintable(spoken));
            // Searched under the line itself, not the whole window, so a copy button belonging to
            // another field does not count.
            QVERIFY2(findAccessible(line, QStringLiteral("Copiar ") + QString::fromUtf8(key)), key);
        }
        QCOMPARE(unnamedControls(root), QStringList());
        clickItem(window, findAccessible(root, "Copiar tudo"));
        QVERIFY(waitUntil([&] { return console.app.notices()->text() == QStringLiteral("Tudo copiado"); }));
        // Dragged down by its handle, the sheet shrinks to its least height and then closes.
        QVERIFY(waitForRest()); // the rise has ended
        // The handle is taken to lie just under the middle of the window, 9 px down, which holds
        // only once the sheet has stopped rising.
        const QPoint handle(window->width() / 2, window->height() / 2 + 9);
        QTest::mousePress(window, Qt::LeftButton, {}, handle);
        // Thirty moves of 10 px, 5 ms apart, make a gradual drag of 300 px; the release happens at
        // the last point reached.
        for (int dy = 10; dy <= 300; dy += 10)
            QTest::mouseMove(window, handle + QPoint(0, dy), 5);
        QTest::mouseRelease(window, Qt::LeftButton, {}, handle + QPoint(0, 300));
        QVERIFY(waitUntil([&] { return console.app.dialogs()->count() == 0; }, 3000));

        // Transcription: the wait, then the text in the sheet.
        clickItem(window, findAccessible(root, "Transcrever (GROQ)"));
        QVERIFY(waitUntil([&] { return pageShowsText(root, "Transcrevendo a gravação..."); }));
        QVERIFY(waitUntil([&] { return pageShowsText(root, "Fechar"); }, 3000));
        QVERIFY(waitUntil([&] { return pageShowsText(root, "Bom dia"); }));
        QVERIFY(waitForRest());
        saveShot(window, "transcription");
        QVERIFY(pageShowsText(root, "Transcrição"));
        QTest::keyClick(window, Qt::Key_Escape);
        // The sheet must be gone before the next click, which is aimed at a button on the page
        // beneath it.
        QVERIFY(waitUntil([&] { return console.app.dialogs()->count() == 0; }));

        // The player: a recording the backend cannot find is told in the sheet, without the key.
        clickItem(window, findAccessible(root, "Ouvir gravacao"));
        QVERIFY(waitUntil([&] { return pageShowsText(root, "Gravação · 1199"); }));
        QQuickItem *error = nullptr;
        // The error comes only after the player has tried to open the recording and given up,
        // hence the much longer limit.
        QVERIFY(waitUntil([&] { return (error = findShownNamed(window, "playerError")) != nullptr; }, 25000));
        // Only the opening words are compared, as the reason after them varies.
        QVERIFY(error->property("text").toString().startsWith(QStringLiteral("Não consegui abrir: ")));
        QVERIFY(!error->property("text").toString().contains(QStringLiteral("chave-secreta")));
        QVERIFY(!findShownNamed(window, "playerControls"));
        saveShot(window, "player_error");
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return console.app.dialogs()->count() == 0; }));

        history->close();
        QVERIFY(waitUntil([&] { return console.app.stack()->top() == console.home; }));

        // The report: cards, sessions, the three sections and the quick periods.
        console.home->openReport();
        // This time occurs only in the report's answer, so seeing it means the answer has been
        // drawn.
        QVERIFY(waitUntil([&] { return pageShowsText(root, "07:30:00"); }));
        QVERIFY(waitForRest());
        saveShot(window, "report");
        for (const char *text :
             {"Relatório do agente", "Agente 1001", "Tempo logado", "Chamadas/h", "0.4", "Pausas por tipo",
              "01:00:00  (1x)", "Chamadas por status", "Tabulações (formulário)", "total 3", "2  (67%)"})
            QVERIFY2(pageShowsText(root, QString::fromUtf8(text)), text);
        for (const char *name : {"Período", "Atualizar", "Hoje", "7d", "30d", "Voltar"})
            QVERIFY2(waitUntil([&] { return findAccessible(root, QString::fromUtf8(name)); }), name);
        clickItem(window, findAccessible(root, "7d"));
        // The console's own strip asks for the day's report too: look for the week's request.
        const QByteArray week = "from=" + QDate::currentDate().addDays(-7).toString(Qt::ISODate).toLatin1();
        // With today at 2030-03-07 the text looked for is "from=2030-02-28"; the rest of the
        // address is left open.
        QVERIFY(waitUntil([&] {
            for (const RecordedRequest &request : backend.requests("GET", "/norvi-api/agentreport"))
                if (request.target.contains(week)) return true;
            return false;
        }));
        QVERIFY(waitUntil([&] { return pageShowsText(root, "07:30:00"); }));

        // Checked last, so a warning raised by any page or sheet along the way fails the test.
        QCOMPARE(m_warnings->take(), QStringList());
    }
};

NORVI_WINDOW_TEST_MAIN(TestHistoryPages)
#include "test_history_pages.moc"
