// The call history over real HTTP (fake backend): the requests, the rows as drawn, the newest
// request winning, transcription and requeue with their dialogs and notices.
#include "fake_backend.h"
#include "history_screen.h"
#include "stack_fixture.h"
#include "test_support.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTest>

// Lets a data table carry a whole ScriptedAnswer in a column: QTest stores and fetches its values
// by metatype. It stands at global scope, as the macro requires.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Paths as the backend receives them, prefix included. Paths from NorviApi::recordingPath come
// without that prefix.
const QByteArray kHistory = "/norvi-api/cchistory";
const QByteArray kTranscribe = "/norvi-api/transcribe";
const QByteArray kRequeue = "/norvi-api/cchistory/requeue";

// Wraps a list the way the history answer is built, {"ok":true,"data":{"calls":[...]}}, so a test
// states just its entries.
ScriptedAnswer calls(const Json &list)
{
    return ScriptedAnswer::json({{"ok", true}, {"data", {{"calls", list}}}});
}

// The console below the history, so the history can be closed.
class Below : public Screen
{
public:
    QString page() const override { return QStringLiteral("HomePage"); }
};

// Gives an empty map unless there is exactly one row. A wrong count then shows up as a failed
// comparison, and the function can be polled while a list is still loading.
QVariantMap onlyRow(HistoryScreen &screen)
{
    const QVariantList items = screen.list()->items();
    return items.size() == 1 ? items.first().toMap() : QVariantMap();
}

} // namespace

// Tests the screen without QML: it is driven through its methods and judged by its list, the
// dialogs it asks for, the notices and the requests that reached the backend. Each test gets its
// own backend, config, api and fixture from init. Opening the screen already sends a first load,
// so tests wait for it to settle before they script answers or count requests. Dialogs are
// recorded in m_asked and stay open until the test or the screen settles them.
class TestHistoryScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    // Optional because it can be built only when the backend's address is known. It is replaced by
    // each init and not cleared in cleanup.
    std::optional<TestConfig> m_config;
    std::unique_ptr<NorviApi> m_api;
    std::unique_ptr<StackFixture> m_fixture;
    // Requests are deleted once settled: held weakly.
    QList<QPointer<DialogRequest>> m_asked;

    // The agent's name has a blank in it, so each address and body also shows how it is encoded.
    // The screen is handed to the stack and is not deleted here.
    HistoryScreen *openScreen()
    {
        auto *screen = new HistoryScreen(*m_api, QStringLiteral("90 01"));
        m_fixture->stack.open(screen);
        return screen;
    }
    // Relies on the list being marked as loading as soon as a load starts; otherwise it would
    // return at once with the previous rows. False means the wait ran out.
    bool settled(HistoryScreen *screen)
    {
        return waitUntil([&] { return !screen->list()->isLoading(); });
    }

private slots:
    void init()
    {
        // The order matters: the config needs the backend's address, the api needs the config, and
        // the screens opened later need both the api and the fixture.
        m_backend = std::make_unique<FakeBackend>();
        // The key holds "&", "=" and a blank, characters that would break an address if they were
        // not encoded.
        m_config.emplace(TestConfig::configured(m_backend->baseUrl(), QStringLiteral("k&y=1 2")));
        m_api = std::make_unique<NorviApi>(*m_config->config);
        m_fixture = std::make_unique<StackFixture>();
        m_fixture->stack.open(new Below);
        m_asked.clear();
        // The default script records a request and gives no answer, so a dialog stays open until a
        // test dismisses it. Tests that need an answer set their own script.
        m_fixture->dialogs.setScript([this](DialogRequest *request) { m_asked.append(request); });
        // Requests without a route of their own get an empty list, so the first load ends without
        // an error.
        m_backend->fallback(calls(Json::array()));
    }
    void cleanup()
    {
        // The reverse of init: the fixture's screens use the api, and the api talks to the
        // backend, so each goes before what it depends on.
        m_fixture.reset();
        m_api.reset();
        m_backend.reset();
    }

    void requestCarriesAgentLimitAndTrimmedFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("no filter") << "" << QByteArray("/norvi-api/cchistory?agent=90%2001&limit=100");
        // A filter that is empty after trimming is left out of the address, not sent as an empty
        // phone.
        QTest::newRow("blanks only") << "   " << QByteArray("/norvi-api/cchistory?agent=90%2001&limit=100");
        // The outer blanks go, the inner one stays: "+55 11&9" becomes %2B55%2011%269. A bare "+"
        // could be read as a blank, and a bare "&" would start a new parameter.
        QTest::newRow("encoded") << " +55 11&9 "
                                 << QByteArray(
                                        "/norvi-api/cchistory?agent=90%2001&limit=100&phone=%2B55%2011%269");
    }
    void requestCarriesAgentLimitAndTrimmedFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QByteArray, target);
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        // Forgets the load made on opening, so that the first request recorded is the filtered
        // one.
        m_backend->clearRequests();
        screen->setFilter(filter);
        screen->load();
        QVERIFY(settled(screen));
        // When nothing was sent, value(0) gives an empty request and the comparison fails instead
        // of reading past the end.
        QCOMPARE(m_backend->requests("GET", kHistory).value(0).target, target);
    }

    // Odd entries still become rows, with defaults or with actions switched off. Read the flags
    // together: requeue needs a numeric id and a phone, play needs just the id, and neither
    // depends on has_recording.
    void rowsReadEntriesLeniently_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("fields");
        QTest::addColumn<bool>("requeue");
        QTest::addColumn<bool>("play");
        // The id may be text as long as it is a number, and start_time wins over fecha_llamada
        // when both are given.
        QTest::newRow("complete") << QByteArray(R"({"id":"7","phone":"1199","campaign":"Vendas",
            "start_time":"2030-03-07 10:00","fecha_llamada":"old","duration":65,"status":"ANSWERED",
            "has_recording":1,"fields":{"Nome":"Ana"}})")
                                  << "1199"
                                  << "Vendas  ·  2030-03-07 10:00  ·  65s  ·  ANSWERED" << true << true
                                  << true << true;
        // The text "1" does not count as a recording, while the number 1 and true do.
        QTest::newRow("recording as text 1")
            << QByteArray(R"({"id":7,"phone":"1","has_recording":"1"})") << "1"
            << "" << false << false << true << true;
        QTest::newRow("recording true") << QByteArray(R"({"id":7,"phone":"1","has_recording":true})") << "1"
                                        << "" << true << false << true << true;
        // A null start_time falls back to fecha_llamada, and a duration of "0" is left out of the
        // line.
        QTest::newRow("only fecha_llamada, zero duration")
            << QByteArray(R"({"id":7,"phone":"1","fecha_llamada":"ontem","start_time":null,"duration":"0"})")
            << "1"
            << "ontem" << false << false << true << true;
        // A plain zero is dropped, but "00" is kept as it came and drawn as "00s".
        QTest::newRow("two zeros shown") << QByteArray(R"({"id":7,"phone":"1","duration":"00"})") << "1"
                                         << "00s" << false << false << true << true;
        QTest::newRow("no id") << QByteArray(R"({"phone":"1","has_recording":1})") << "1"
                               << "" << true << false << false << false;
        // The id must be a number as a whole: "7a" is not read as 7, so both actions are off.
        QTest::newRow("id not a number") << QByteArray(R"({"id":"7a","phone":"1","has_recording":1})") << "1"
                                         << "" << true << false << false << false;
        // Without a phone there is nothing to redial, so requeue is off, but the id is enough to
        // play.
        QTest::newRow("no phone") << QByteArray(R"({"id":7,"status":"BUSY"})") << "(sem numero)"
                                  << "BUSY" << false << false << false << true;
        // Fields whose values are all blank count as no fields, so the row offers no sheet.
        QTest::newRow("blank fields")
            << QByteArray(R"({"id":7,"phone":"1","fields":{"a":"","b":"  "}})") << "1"
            << "" << false << false << true << true;
        QTest::newRow("fields not an object") << QByteArray(R"({"id":7,"phone":"1","fields":["x"]})") << "1"
                                              << "" << false << false << true << true;
    }
    void rowsReadEntriesLeniently()
    {
        QFETCH(QByteArray, entry);
        // The fallback is set before the screen opens, so the first load already brings the entry.
        m_backend->fallback(calls(Json::array({Json::parse(entry.toStdString())})));
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        const QVariantMap row = onlyRow(*screen);
        QTEST(row.value("title").toString(), "title");
        QTEST(row.value("subtitle").toString(), "subtitle");
        QTEST(row.value("hasRecording").toBool(), "recording");
        QTEST(row.value("hasFields").toBool(), "fields");
        QTEST(row.value("canRequeue").toBool(), "requeue");
        QTEST(row.value("canPlay").toBool(), "play");
    }

    // Upper and lower case make no difference. "broken" is expected green, as it has "ok" inside
    // it, and "NoAnswer" must be red although it contains "answer". Words that fit neither group
    // are grey.
    void statusColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        for (const char *green : {"Success", "ANSWERED", "ok", "broken"})
            QTest::newRow(green) << QString(green) << HistoryScreen::kGreen;
        for (const char *red : {"NoAnswer", "Failure", "busy", "CONGESTION"})
            QTest::newRow(red) << QString(red) << HistoryScreen::kRed;
        // An empty status would give its row an empty name, so that row is called "empty" instead.
        for (const char *grey : {"Abandoned", ""})
            QTest::newRow(grey[0] ? grey : "empty") << QString(grey) << HistoryScreen::kGrey;
    }
    void statusColours()
    {
        QFETCH(QString, status);
        QTEST(HistoryScreen::colorOf(status), "colour");
    }

    // The server's own words follow the prefix when it refuses. An answer of the wrong shape gets
    // a fixed text instead.
    void failedOrMalformedLoadIsShownWithItsPrefix_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << ScriptedAnswer::json({{"error", "Sem acesso."}}, 403)
                                 << "Falha ao carregar: Sem acesso.";
        QTest::newRow("calls not a list") << ScriptedAnswer::json({{"data", {{"calls", {{"id", 1}}}}}})
                                          << "Falha ao carregar: resposta do servidor em formato inesperado";
        // A single entry that is not an object fails the whole load. The leniency shown above is
        // for what is inside an entry, not for the entry itself.
        QTest::newRow("entry not an object")
            << calls(Json::array({1})) << "Falha ao carregar: resposta do servidor em formato inesperado";
    }
    void failedOrMalformedLoadIsShownWithItsPrefix()
    {
        QFETCH(ScriptedAnswer, answer);
        m_backend->fallback(answer);
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        QCOMPARE(screen->list()->state(), LoadedList::State::Error);
        QTEST(screen->list()->error(), "error");
    }

    // An answer without "data" counts as a history with no calls, not as a malformed one. Compare
    // "calls not a list" above, which is an error.
    void emptyHistorySaysSo()
    {
        m_backend->fallback(ScriptedAnswer::json({{"ok", true}}));
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        QCOMPARE(screen->list()->state(), LoadedList::State::Empty);
        QCOMPARE(screen->list()->emptyText(), QStringLiteral("Nenhuma chamada no historico."));
    }

    void slowerOlderFilterNeverWins()
    {
        // The answer depends on the address: phone=111 gets its row after 900 ms, while other
        // requests get the "222" row at once. The older filter is therefore the last to be
        // answered.
        m_backend->on("GET", kHistory, [](const RecordedRequest &request) {
            const bool old = request.target.contains("phone=111");
            ScriptedAnswer answer =
                calls(Json::array({{{"id", old ? 1 : 2}, {"phone", old ? "111" : "222"}}}));
            answer.delayMs = old ? 900 : 0;
            return answer;
        });
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        screen->setFilter(QStringLiteral("111"));
        screen->load();
        screen->setFilter(QStringLiteral("222"));
        screen->load();
        // Three requests: the one on opening, then both filters. This makes sure that the older
        // one was really sent and its late answer is on the way.
        QVERIFY(waitUntil([&] { return m_backend->count("GET", kHistory) == 3; }));
        QVERIFY(waitUntil([&] { return onlyRow(*screen).value("phone") == QStringLiteral("222"); }));
        // 1200 ms is longer than the 900 ms delay, so a late answer that replaced the rows would
        // be seen below.
        QTest::qWait(1200); // the older answer arrives meanwhile
        QCOMPARE(onlyRow(*screen).value("phone").toString(), QStringLiteral("222"));
    }

    void recordingAddressCarriesTheEncodedKeyAndTheTitleThePhone()
    {
        // The key "k&y=1 2" must come out as k%26y%3D1%202, or its "&" would cut it short and
        // start another parameter.
        QCOMPARE(m_api->recordingPath(42, QStringLiteral("9001")),
                 QStringLiteral("/cchistory/recording?call_id=42&agent=9001&apikey=k%26y%3D1%202"));
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        screen->playRecording(42, QStringLiteral("1199"));
        screen->playRecording(43, QString());
        screen->playRecording(0, QStringLiteral("1")); // no id: nothing opens
        // Two dialogs for three calls, since the one with id 0 opens nothing.
        QVERIFY(waitUntil([&] { return m_asked.size() == 2; }));
        QStringList titles;
        for (DialogRequest *request : m_asked) {
            QCOMPARE(request->kind(), QStringLiteral("audioPlayer"));
            // The sheet is read as a plain QObject through its "title" property, the way QML would
            // see it. Without a phone the title loses its " · " part too.
            titles << request->params().value("sheet").value<QObject *>()->property("title").toString();
        }
        QCOMPARE(titles, QStringList({"Gravação · 1199", "Gravação"}));
        for (DialogRequest *request : m_asked)
            request->dismiss();
    }

    // The sheet lists what the backend sent, blanks included: an empty value gives "Vazio: " and
    // null gives the word "null". The order is that of the answer; sorted by name, "Idade" would
    // come first.
    void fieldsSheetListsEveryFieldAndCopies()
    {
        m_backend->fallback(calls(Json::parse(R"([{"id":5,"phone":"","fields":{"Nome":"Ana","Vazio":"",
            "Nulo":null,"Idade":31}}])")));
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        const QVariantMap row = onlyRow(*screen);
        // Phone and fields are taken from the row itself, so the test also covers the form in
        // which the row stores them.
        screen->showFields(row.value("phone").toString(), row.value("fields").toList());
        QVERIFY(waitUntil([&] { return m_asked.size() == 1; }));
        const QVariantMap params = m_asked.first()->params();
        // With an empty phone the title says "chamada" in its place.
        QCOMPARE(params.value("title").toString(), QStringLiteral("Campos · chamada"));
        QCOMPARE(params.value("all").toString(), QStringLiteral("Nome: Ana\nVazio: \nNulo: null\nIdade: 31"));
        QCOMPARE(params.value("lines").toList().size(), 4);
        // The first argument is what the notice names: "Tudo" gives "Tudo copiado". The second
        // goes to the clipboard, which here is the fixture's list of copied texts.
        screen->copy(QStringLiteral("Tudo"), params.value("all").toString());
        QCOMPARE(m_fixture->desktop.copied, QStringList{params.value("all").toString()});
        QCOMPARE(m_fixture->notices.text(), QStringLiteral("Tudo copiado"));
        m_asked.first()->dismiss();
    }

    // The text may be under "data" or at the top level, and a number is turned into text: 12
    // becomes "12". An answer without a text still opens the sheet, with nothing after the label.
    void transcriptionShowsTheTextBeforeTheReloadEnds_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << ScriptedAnswer::json({{"data", {{"text", "Ola, tudo bem?"}}}})
                              << "Ola, tudo bem?";
        QTest::newRow("no data") << ScriptedAnswer::json({{"text", 12}}) << "12";
        QTest::newRow("no text") << ScriptedAnswer::json({{"data", Json::object()}}) << "";
    }
    void transcriptionShowsTheTextBeforeTheReloadEnds()
    {
        QFETCH(ScriptedAnswer, answer);
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        // The delay keeps the transcription running long enough for the waiting sheet to be asked
        // for and checked.
        answer.delayMs = 200;
        m_backend->on("POST", kTranscribe, answer);
        // A held answer is not sent until releaseHeld. The reload after the transcription stays
        // open, so a result sheet that waited for it would not appear. It is scripted after the
        // first load has settled, as that load would hang as well.
        ScriptedAnswer slowList = calls(Json::array());
        slowList.held = true;
        m_backend->on("GET", kHistory, slowList);
        screen->transcrever(9, QStringLiteral("1199"));
        QVERIFY(waitUntil([&] { return !m_asked.isEmpty(); }));
        QCOMPARE(m_asked.first()->kind(), QStringLiteral("progress"));
        QCOMPARE(m_asked.first()->params().value("text").toString(),
                 QStringLiteral("Transcrevendo a gravação..."));
        QVERIFY(waitUntil([&] { return m_asked.size() == 2; }));
        // A settled request may already be deleted, so a null pointer counts as closed too.
        QVERIFY(!m_asked.first() || m_asked.first()->isSettled()); // the waiting sheet closed
        QVERIFY(screen->list()->isLoading());                      // the reload still waits
        const QVariantMap params = m_asked.last()->params();
        // The transcription is shown in the same sheet as a call's fields, as a single line
        // labelled "Transcrição".
        QCOMPARE(params.value("title").toString(), QStringLiteral("Campos · 1199"));
        QFETCH(QString, text);
        QCOMPARE(params.value("all").toString(), QStringLiteral("Transcrição: ") + text);
        const Json body = m_backend->requests("POST", kTranscribe).value(0).json();
        // The whole body is compared as text, so the order of its keys counts as well.
        QCOMPARE(QString::fromStdString(body.dump()), QStringLiteral(R"({"call_id":9,"agent":"90 01"})"));
        // Lets the held reload finish before cleanup takes the objects down.
        m_backend->releaseHeld();
        m_asked.last()->dismiss();
    }

    // Closing the waiting sheet hides the wait but does not cancel the request, so the result
    // still opens as a second dialog.
    void transcriptionClosedByTheAgentStillShowsTheResult()
    {
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        ScriptedAnswer answer = ScriptedAnswer::json({{"data", {{"text", "pronto"}}}});
        answer.delayMs = 400;
        m_backend->on("POST", kTranscribe, answer);
        screen->transcrever(9, QStringLiteral("1"));
        QVERIFY(waitUntil([&] { return !m_asked.isEmpty(); }));
        QVERIFY(m_asked.first()->isDismissable());
        m_asked.first()->dismiss();
        QVERIFY(waitUntil([&] { return m_asked.size() == 2; }));
        QCOMPARE(m_asked.last()->params().value("all").toString(), QStringLiteral("Transcrição: pronto"));
        m_asked.last()->dismiss();
    }

    // One action at a time: while a transcription waits, a second one or a requeue does nothing.
    void oneActionAtATime()
    {
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        ScriptedAnswer answer = ScriptedAnswer::json({{"data", {{"text", "pronto"}}}});
        answer.held = true;
        m_backend->on("POST", kTranscribe, answer);
        screen->transcrever(9, QStringLiteral("1"));
        // Once the request has reached the backend and is held there, the first action is
        // certainly running when the next two calls are made.
        QVERIFY(waitUntil([&] { return m_backend->count("POST", kTranscribe) == 1; }));
        screen->transcrever(9, QStringLiteral("1"));
        screen->retornar(31, QStringLiteral("1199"));
        // Time for a wrongly sent second request to arrive, since a missing one cannot be waited
        // for.
        QTest::qWait(100);
        QCOMPARE(m_backend->count("POST", kTranscribe), 1);
        QCOMPARE(m_asked.size(), 1); // the one waiting sheet: no second, no requeue question
        m_backend->releaseHeld();
        // The second dialog is the result of the first transcription, so the refused calls did not
        // disturb it.
        QVERIFY(waitUntil([&] { return m_asked.size() == 2; }));
        m_asked.last()->dismiss();
    }

    void transcriptionFailureIsANotice()
    {
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        m_backend->on("POST", kTranscribe, ScriptedAnswer::json({{"error", "Sem gravacao."}}, 404));
        screen->transcrever(9, QStringLiteral("1"));
        QVERIFY(waitUntil([&] { return m_fixture->notices.history().size() == 1; }));
        QCOMPARE(m_fixture->notices.text(), QStringLiteral("Falha ao transcrever: Sem gravacao."));
        // One dialog, the waiting sheet: a failure opens no result sheet.
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(!m_asked.first() || m_asked.first()->isSettled()); // settled, perhaps deleted already
    }

    // An empty notice marks the case where nothing may be sent. In the others the notice depends
    // on the answer: "already" is looked at first, then an inactive campaign, and without either
    // of them the return counts as scheduled.
    void requeueAsksFirstAndTellsWhatHappened_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("notice");
        QTest::newRow("cancelled") << false << ScriptedAnswer::json({{"data", Json::object()}}) << "";
        QTest::newRow("scheduled") << true << ScriptedAnswer::json({{"data", {{"already", false}}}})
                                   << "Retorno agendado! O discador vai ligar 1199.";
        QTest::newRow("inactive") << true << ScriptedAnswer::json({{"data", {{"campaign_active", false}}}})
                                  << "Retorno agendado — mas a campanha está inativa. Ative para discar.";
        // Here the flags are at the top level, without "data", and are read just the same.
        QTest::newRow("already wins over inactive")
            << true << ScriptedAnswer::json({{"already", true}, {"campaign_active", false}})
            << "Já existe um retorno agendado para 1199.";
        // Only a real true counts: the text "true" is ignored and the usual notice appears.
        QTest::newRow("already as text is not already")
            << true << ScriptedAnswer::json({{"data", {{"already", "true"}}}})
            << "Retorno agendado! O discador vai ligar 1199.";
        QTest::newRow("refused") << true << ScriptedAnswer::json({{"error", "Campanha encerrada."}}, 409)
                                 << "Falha ao retornar: Campanha encerrada.";
    }
    void requeueAsksFirstAndTellsWhatHappened()
    {
        QFETCH(bool, confirmed);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, notice);
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        // Drops the load made on opening, so the last check can demand that no history request
        // followed.
        m_backend->clearRequests();
        // Replaces the recording script of init: the question is noted and answered right away
        // with the row's choice.
        m_fixture->dialogs.setScript([&](DialogRequest *request) {
            m_asked.append(request);
            request->resolve(confirmed);
        });
        m_backend->on("POST", kRequeue, answer);
        screen->retornar(31, QStringLiteral("1199"));
        QVERIFY(waitUntil([&] { return !m_asked.isEmpty(); }));
        const QVariantMap params = m_asked.first()->params();
        QCOMPARE(params.value("title").toString(), QStringLiteral("Retornar chamada"));
        QCOMPARE(params.value("text").toString(),
                 QStringLiteral(
                     "Reagendar 1199 na mesma campanha para o discador ligar de novo (retorna para você)?"));
        QCOMPARE(params.value("okLabel").toString(), QStringLiteral("Retornar"));
        QCOMPARE(params.value("cancelLabel").toString(), QStringLiteral("Cancelar"));
        if (notice.isEmpty()) {
            // A request that must not happen gives nothing to wait for, so the test allows it some
            // time and then counts.
            QTest::qWait(200);
            QCOMPARE(m_backend->count("POST", kRequeue), 0);
            QVERIFY(m_fixture->notices.history().isEmpty());
            return;
        }
        QVERIFY(waitUntil([&] { return !m_fixture->notices.history().isEmpty(); }));
        QCOMPARE(m_fixture->notices.text(), notice);
        QCOMPARE(QString::fromStdString(m_backend->requests("POST", kRequeue).value(0).json().dump()),
                 QStringLiteral(R"({"call_id":31,"agent":"90 01","sameagent":1})"));
        QCOMPARE(m_backend->count("GET", kHistory), 0); // no reload after a requeue
    }

    // Id 0 stops the requeue before the question, and the agent is told why. playRecording, given
    // the same id, just opens nothing.
    void requeueOfAnInvalidCallAsksNothing()
    {
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        screen->retornar(0, QStringLiteral("1199"));
        QVERIFY(waitUntil([&] { return !m_fixture->notices.history().isEmpty(); }));
        QCOMPARE(m_fixture->notices.text(), QStringLiteral("Chamada inválida."));
        QVERIFY(m_asked.isEmpty());
    }

    void answersAfterTheScreenLeftChangeNothing()
    {
        HistoryScreen *screen = openScreen();
        QVERIFY(settled(screen));
        ScriptedAnswer answer = ScriptedAnswer::json({{"data", {{"text", "tarde"}}}});
        answer.delayMs = 300;
        m_backend->on("POST", kTranscribe, answer);
        m_backend->on("POST", kRequeue, answer);
        screen->transcrever(9, QStringLiteral("1"));
        QVERIFY(waitUntil([&] { return m_asked.size() == 1; }));
        // Closed while the transcription still has most of its 300 ms to go, so its answer finds
        // the screen gone.
        m_fixture->stack.close(screen);
        QVERIFY(!m_asked.first() || m_asked.first()->isSettled()); // its dialog went with it
        // Twice the answer's delay, so a late result sheet or failure notice would have shown up
        // by now.
        QTest::qWait(600);
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_fixture->notices.history().isEmpty());
    }
};

QTEST_MAIN(TestHistoryScreen)
#include "test_history_screen.moc"
