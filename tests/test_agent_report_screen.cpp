// The agent report over real HTTP (fake backend): the period sent, the figures and sections as
// drawn, percentages, the newest period winning, and the range picker.
#include "agent_report_screen.h"
#include "fake_backend.h"
#include "report_view.h"
#include "stack_fixture.h"
#include "test_support.h"

#include <QTest>
#include <ctime>

namespace {

// Drives the agent report screen against a local fake HTTP server and checks both ends: the query
// that is sent, and the texts and bar lengths made from the reply. Before each case init builds
// server, settings, API client and screen stack and pins today's date; openScreen puts a screen on
// the stack, settled waits for its load, and lastTarget or shown reads the outcome. A case with
// its own scripted answer sets it before openScreen, because opening already sends a request. The
// percentage, huge count and sessions line cases skip the network and hand parsed JSON straight to
// ReportView.
const QByteArray kReport = "/norvi-api/agentreport";

// Gives the report only when the list holds exactly one item. Before an answer has arrived the map
// is empty, so a lookup yields an invalid QVariant and the comparison fails cleanly instead of
// reading past an empty list.
QVariantMap shown(AgentReportScreen &screen)
{
    const QVariantList items = screen.report()->items();
    return items.size() == 1 ? items.first().toMap() : QVariantMap();
}

// Joins each card to "label=value" in list order, so a single comparison checks the texts, their
// order and the number of cards.
QStringList cardTexts(const QVariantMap &view)
{
    QStringList texts;
    for (const QVariant &card : view.value("cards").toList())
        texts << card.toMap().value("label").toString() + "=" + card.toMap().value("value").toString();
    return texts;
}

// Same idea for a list section, as "title|value". A misspelt section name gives an empty list
// rather than an error, so compare against a non-empty expectation.
QStringList lineTexts(const QVariantMap &view, const char *section)
{
    QStringList texts;
    for (const QVariant &line : view.value(section).toList())
        texts << line.toMap().value("title").toString() + "|" + line.toMap().value("value").toString();
    return texts;
}

} // namespace

class TestAgentReportScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    // Optional so that init can build it anew for each case. The API client is made from the
    // config inside it, and cleanup drops that client before the next emplace replaces this
    // object.
    std::optional<TestConfig> m_config;
    std::unique_ptr<NorviApi> m_api;
    std::unique_ptr<StackFixture> m_fixture;

    AgentReportScreen *openScreen()
    {
        auto *screen = new AgentReportScreen(*m_api, QStringLiteral("9001"), QStringLiteral("Ana"));
        m_fixture->stack.open(screen);
        return screen;
    }
    // Also true after a failed load, since an error ends loading too; cases that care check the
    // state or the content afterwards. It relies on the loading flag being set by the time
    // openScreen or quick returns, otherwise it would pass before the request was made.
    bool settled(AgentReportScreen *screen)
    {
        return waitUntil([&] { return !screen->report()->isLoading(); });
    }
    // Needs at least one recorded report request, because last() on an empty list is not allowed.
    // Call it after settled.
    QByteArray lastTarget() const { return m_backend->requests("GET", kReport).last().target; }

private slots:
    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_config.emplace(TestConfig::configured(m_backend->baseUrl()));
        m_api = std::make_unique<NorviApi>(*m_config->config);
        m_fixture = std::make_unique<StackFixture>();
        // The answer when a case scripts nothing: a valid reply with an empty report, enough for
        // the cases that only look at the query.
        m_backend->fallback(ScriptedAnswer::json({{"data", Json::object()}}));
        // today() hands out a replaceable function shared by all screens, so the expected dates
        // can be written as constants. It must be set before a screen opens, as the opening period
        // is taken from it.
        AgentReportScreen::today() = [] { return QDate(2028, 3, 7); }; // a leap year
    }
    void cleanup()
    {
        // Taken down in the reverse order of init: first the fixture with its screen stack, then
        // the API client those screens were built on, then the server that client talks to. The
        // clock goes back to the real date because the replacement would outlive the case.
        m_fixture.reset();
        m_api.reset();
        m_backend.reset();
        AgentReportScreen::today() = [] { return QDate::currentDate(); };
    }

    // The value -1 means no button is pressed and the opening period is checked; 0 and above go to
    // quick(). Both ends count as whole dates: 7 days back from 2028-03-07 is 2028-02-29, which
    // exists only in a leap year, and 30 days back is 2028-02-06.
    void periodsAreCalendarDays_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("period");
        QTest::newRow("opening") << -1 << QByteArray("agent=9001&from=2028-03-07&to=2028-03-07")
                                 << "2028-03-07  →  2028-03-07";
        QTest::newRow("Hoje") << 0 << QByteArray("agent=9001&from=2028-03-07&to=2028-03-07")
                              << "2028-03-07  →  2028-03-07";
        QTest::newRow("7d") << 7 << QByteArray("agent=9001&from=2028-02-29&to=2028-03-07")
                            << "2028-02-29  →  2028-03-07";
        QTest::newRow("30d") << 30 << QByteArray("agent=9001&from=2028-02-06&to=2028-03-07")
                             << "2028-02-06  →  2028-03-07";
    }
    void periodsAreCalendarDays()
    {
        QFETCH(int, days);
        AgentReportScreen *screen = openScreen();
        QVERIFY(settled(screen));
        if (days >= 0) {
            screen->quick(days);
            QVERIFY(settled(screen));
        }
        QFETCH(QByteArray, query);
        QCOMPARE(lastTarget(), kReport + "?" + query);
        QTEST(screen->periodText(), "period");
    }

    void sevenDaysAcrossTheSpringDaylightChange()
    {
        // São Paulo kept daylight saving until 2019; a 24-hour step from a midnight in a changed
        // day lands on the wrong date, calendar days do not.
        qputenv("TZ", "America/Sao_Paulo");
        // The C library keeps the zone it has already read, so a changed TZ needs tzset() to take
        // effect. With 24-hour steps, seven days back from midnight on 8 November would be 23:00
        // on 31 October, because the clock moved forward on the 4th; the expected start is 1
        // November.
        tzset();
        AgentReportScreen::today() = [] { return QDate(2018, 11, 8); }; // DST began on 2018-11-04
        AgentReportScreen *screen = openScreen();
        QVERIFY(settled(screen));
        screen->quick(7);
        QVERIFY(settled(screen));
        // TZ is cleared before the comparison, since a failing QCOMPARE returns at once and would
        // leave the following cases in this zone.
        qunsetenv("TZ");
        tzset();
        QCOMPARE(lastTarget(), kReport + "?agent=9001&from=2018-11-01&to=2018-11-08");
    }

    // With an empty data object the cards keep their places and show zeros, while the agent line,
    // the sessions line and the three sections stay empty. The name still reads Ana because it
    // comes from the constructor, not from the reply.
    void emptyReportShowsDefaultsAndNoSection()
    {
        AgentReportScreen *screen = openScreen();
        QVERIFY(settled(screen));
        const QVariantMap view = shown(*screen);
        QCOMPARE(cardTexts(view), QStringList({"Tempo logado=00:00:00", "Disponível=00:00:00", "Atendidas=0",
                                               "Total chamadas=0", "Em pausa=00:00:00", "Chamadas/h=0"}));
        QCOMPARE(view.value("agentLine").toString(), QString());
        QCOMPARE(view.value("sessionsLine").toString(), QString());
        for (const char *section : {"breaks", "statuses", "options"})
            QVERIFY(view.value(section).toList().isEmpty());
        QCOMPARE(screen->displayName(), QStringLiteral("Ana"));
    }

    void fullReportIsShownAsReceived()
    {
        // The reply carries irregular values on purpose: a bare 7 among the breaks, which is
        // skipped; no "last" time, which is drawn as "-"; and a count of 2.9, which is cut to 2
        // and so gives 2 of 3, or 67%.
        m_backend->fallback(ScriptedAnswer::json(Json::parse(R"({"ok":true,"data":{"agent":9001,
            "connection":{"hms":"07:30:00","sessions":2,"first":"08:00:01"},
            "available":{"hms":"06:00:00"},
            "breaks":{"total_hms":"01:30:00","by_type":[{"break":"Almoco","hms":"01:00:00","count":1},
                      {"break":"Cafe","hms":"00:30:00","count":2}, 7]},
            "calls":{"answered":12,"total":15,"per_hour":2.5,
                     "by_status":[{"status":"ANSWERED","count":12},{"status":"BUSY","count":3}]},
            "tabulations":{"total":3,"by_option":[{"option":"Venda","count":1},{"option":"Recusa","count":2.9}]}}})")));
        AgentReportScreen *screen = openScreen();
        QVERIFY(settled(screen));
        const QVariantMap view = shown(*screen);
        QCOMPARE(view.value("agentLine").toString(), QStringLiteral("Agente 9001"));
        QCOMPARE(cardTexts(view), QStringList({"Tempo logado=07:30:00", "Disponível=06:00:00", "Atendidas=12",
                                               "Total chamadas=15", "Em pausa=01:30:00", "Chamadas/h=2.5"}));
        QCOMPARE(view.value("sessionsLine").toString(),
                 QStringLiteral("2 sessão(ões)  ·  1ª: 08:00:01  ·  última: -"));
        QCOMPARE(lineTexts(view, "breaks"), QStringList({"Almoco|01:00:00  (1x)", "Cafe|00:30:00  (2x)"}));
        QCOMPARE(lineTexts(view, "statuses"), QStringList({"ANSWERED|12", "BUSY|3"}));
        QCOMPARE(lineTexts(view, "options"), QStringList({"Venda|1  (33%)", "Recusa|2  (67%)"}));
        QCOMPARE(view.value("tabulationsTotal").toString(), QStringLiteral("total 3"));
        // The bars: against the largest of each section.
        QCOMPARE(view.value("breaks").toList().at(1).toMap().value("share").toDouble(), 0.5);
        // BUSY has 3 calls against 12 for ANSWERED, hence 0.25. The break bar above compares
        // durations, not counts: Cafe has 30 minutes against 60 for Almoco, hence 0.5, although it
        // was taken more often.
        QCOMPARE(view.value("statuses").toList().at(1).toMap().value("share").toDouble(), 0.25);
    }

    // Count and total are kept as JSON text so that a row can pass a number, a quoted number or
    // null. Fractions are cut before dividing, so 1 of 2.9 becomes 1 of 2, or 50%; the result is
    // rounded, so 1 of 8 is 12.5 and shows 13. A missing, zero or non-numeric total gives 0.
    void percentages_data()
    {
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<QByteArray>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("third") << QByteArray("1") << QByteArray("3") << 33;
        QTest::newRow("two thirds") << QByteArray("2") << QByteArray("3") << 67;
        QTest::newRow("half rounds up") << QByteArray("1") << QByteArray("8") << 13;
        QTest::newRow("no total") << QByteArray("2") << QByteArray("null") << 0;
        QTest::newRow("zero total") << QByteArray("2") << QByteArray("0") << 0;
        QTest::newRow("total as text") << QByteArray("2") << QByteArray("\"3\"") << 0;
        QTest::newRow("fractional total truncated") << QByteArray("1") << QByteArray("2.9") << 50;
        QTest::newRow("count as text") << QByteArray("\"2\"") << QByteArray("3") << 0;
        // Numbers no count can reach are held in range rather than converted blindly.
        QTest::newRow("count beyond any integer") << QByteArray("1e300") << QByteArray("3") << 1000000;
        QTest::newRow("negative count beyond") << QByteArray("-1e300") << QByteArray("3") << -1000000;
        QTest::newRow("total beyond any integer") << QByteArray("5") << QByteArray("1e300") << 0;
    }
    void percentages()
    {
        QFETCH(QByteArray, count);
        QFETCH(QByteArray, total);
        const Json c = Json::parse(count.toStdString());
        const Json t = Json::parse(total.toStdString());
        // A null total is passed as a null pointer, which stands for a report without that member;
        // the count pointer is always set here.
        QTEST(ReportView::percentage(&c, t.is_null() ? nullptr : &t), "percent");
    }

    void hugeCountsStayInRange()
    {
        const ReportView view = ReportView::fromJson(Json::parse(
            R"({"tabulations":{"total":1e300,"by_option":[{"option":"Venda","count":1e300}]},
                "calls":{"by_status":[{"status":"A","count":-1e300},{"status":"B","count":1}]}})"));
        // Count and total are both held at 10^18 before the division, so the share comes out as
        // 100%. Converting 1e300 to an integer directly would be undefined behaviour in C++.
        QCOMPARE(view.options.value(0).value, QStringLiteral("1000000000000000000  (100%)"));
        // A negative count gives an empty bar, not a negative length, and the largest count of the
        // section, here 1, still fills its own bar.
        QCOMPARE(view.statuses.value(0).share, 0.0);
        QCOMPARE(view.statuses.value(1).share, 1.0);
    }

    // The line depends on the session count alone: a "first" time without sessions draws nothing.
    // A connection that is plain text counts as having no sessions and must not throw.
    void sessionsLineOnlyForSessions_data()
    {
        QTest::addColumn<QByteArray>("connection");
        QTest::addColumn<QString>("line");
        QTest::newRow("zero") << QByteArray(R"({"sessions":0,"first":"a"})") << "";
        QTest::newRow("missing") << QByteArray(R"({"first":"a"})") << "";
        QTest::newRow("both ends") << QByteArray(R"({"sessions":1,"first":"a","last":"b"})")
                                   << "1 sessão(ões)  ·  1ª: a  ·  última: b";
        QTest::newRow("not an object") << QByteArray(R"("x")") << "";
    }
    void sessionsLineOnlyForSessions()
    {
        QFETCH(QByteArray, connection);
        const Json report = {{"connection", Json::parse(connection.toStdString())}};
        QTEST(ReportView::fromJson(report).sessionsLine, "line");
    }

    // Two ways to fail under the same prefix: an error status, whose message from the server is
    // shown, and a 200 whose data is a list, which gets a fixed text since the server reported no
    // error.
    void failureAndNonObjectAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << QByteArray(R"({"error":"Agente desconhecido."})") << 404
                                 << "Falha ao carregar: Agente desconhecido.";
        QTest::newRow("data a list") << QByteArray(R"({"data":[1]})") << 200
                                     << "Falha ao carregar: resposta do servidor em formato inesperado";
    }
    void failureAndNonObjectAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        m_backend->fallback(ScriptedAnswer::raw(status, body));
        AgentReportScreen *screen = openScreen();
        QVERIFY(settled(screen));
        QCOMPARE(screen->report()->state(), LoadedList::State::Error);
        QTEST(screen->report()->error(), "error");
    }

    void slowerOlderPeriodNeverWins()
    {
        m_backend->on("GET", kReport, [](const RecordedRequest &request) {
            // The test looks at "from=" because both queries end on the same day; matching the
            // bare date would also catch the 30-day request and slow it down.
            const bool today = request.target.contains("from=2028-03-07");
            ScriptedAnswer answer = ScriptedAnswer::json({{"data", {{"agent", today ? "hoje" : "mes"}}}});
            answer.delayMs = today ? 900 : 0;
            return answer;
        });
        AgentReportScreen *screen = openScreen(); // today, slow
        screen->quick(30);                        // the month, fast
        QVERIFY(waitUntil([&] { return shown(*screen).value("agentLine") == QStringLiteral("Agente mes"); }));
        // Outlasts the 900 ms delay of the first answer, so that a late reply has had its chance
        // to overwrite the month before the second look.
        QTest::qWait(1200);
        QCOMPARE(shown(*screen).value("agentLine").toString(), QStringLiteral("Agente mes"));
    }

    void rangePickerSetsThePeriod()
    {
        AgentReportScreen *screen = openScreen();
        QVERIFY(settled(screen));
        QVariantMap asked;
        bool answer = true;
        // The script captures its variables by reference and serves both pickRange calls;
        // switching answer to false turns the second one into a dismissal.
        m_fixture->dialogs.setScript([&](DialogRequest *request) {
            asked = request->params();
            asked.insert("kind", request->kind());
            if (answer)
                request->resolve(QVariantList{QDate(2027, 12, 30), QDate(2028, 1, 2)});
            else
                request->dismiss();
        });
        screen->pickRange();
        // Waits for the period text first, because until the dialog is answered nothing is loading
        // and settled would pass at once.
        QVERIFY(
            waitUntil([&] { return screen->periodText() == QStringLiteral("2027-12-30  →  2028-01-02"); }));
        QVERIFY(settled(screen));
        QCOMPARE(lastTarget(), kReport + "?agent=9001&from=2027-12-30&to=2028-01-02");
        QCOMPARE(asked.value("kind").toString(), QStringLiteral("dateRange"));
        QCOMPARE(asked.value("from").toDate(), QDate(2028, 3, 7));
        QCOMPARE(asked.value("first").toDate(), QDate(2020, 1, 1));
        QCOMPARE(asked.value("last").toDate(), QDate(2035, 1, 1));

        // A dismissed dialog must leave the period alone and send nothing. The short wait gives an
        // unwanted request time to show up in the count.
        const int before = m_backend->count("GET", kReport);
        answer = false;
        screen->pickRange();
        QTest::qWait(200);
        QCOMPARE(screen->periodText(), QStringLiteral("2027-12-30  →  2028-01-02"));
        QCOMPARE(m_backend->count("GET", kReport), before);
    }
};

QTEST_MAIN(TestAgentReportScreen)
#include "test_agent_report_screen.moc"
