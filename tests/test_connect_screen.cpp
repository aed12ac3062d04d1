// The connect screen against the fake backend: the login request, the 2 s / 75 s wait (on a
// scaled clock), cancel, leaving, and switching agent.
#include "connect_screen.h"
#include "fake_backend.h"
#include "home_screen.h"
#include "login_screen.h"
#include "scaled_clock.h"
#include "stack_fixture.h"
#include "test_support.h"

#include <QtTest>
#include <atomic>
#include <memory>

using J = nlohmann::ordered_json;

namespace {

// Passing nullopt leaves out the extension or the agent number, which incompleteSession() needs.
// The defaults describe a complete profile.
AuthResult agent(std::optional<QString> ramal = QStringLiteral("2001"),
                 std::optional<QString> number = QStringLiteral("9001"))
{
    AuthResult auth;
    auth.username = QStringLiteral("ana");
    auth.ramal = std::move(ramal);
    auth.agentNumber = std::move(number);
    auth.agentExists = true;
    auth.agentActive = true;
    auth.agentName = QStringLiteral("Ana Paula");
    return auth;
}

ScriptedAnswer liveStatus(const char *status)
{
    // The status is nested twice: {"data":{"status":{"status":"offline"}}}.
    // externalLoginSendsAgentAndNumber() sends it one level flatter, and the screen has to
    // understand both.
    return ScriptedAnswer::json({{"data", {{"status", {{"status", status}}}}}});
}

// Members are initialised in the order they are declared, and that order matters: the
// configuration needs the fake's address, the API needs the configuration, and the screen needs
// both.
struct ConnectFixture
{
    FakeBackend fake;
    TestConfig test = TestConfig::configured(fake.baseUrl());
    NorviApi api{*test.config};
    StackFixture fixture;
    ScaledClock clock;
    QPointer<ConnectScreen> screen;

    // The scale turns the product's pauses into real time: 0.0 makes them take none, 0.01 makes a
    // 2 s pause last 20 ms, and 1000.0 stretches it to 2000 s.
    explicit ConnectFixture(AuthResult auth = agent(), double scale = 0.0)
        : clock(scale), screen(new ConnectScreen(*test.config, api, std::move(auth)))
    {
        fake.on("POST", "/norvi-api/agentlogin", ScriptedAnswer::json({{"ok", true}}));
        fake.on("GET", "/norvi-api/cclive/9001", liveStatus("offline"));
        fixture.stack.open(screen);
    }
    // Idle again, or gone to the console.
    bool idle()
    {
        // The pointer is tested first because the stack may have deleted the screen after a
        // successful login.
        return waitUntil([&] { return !screen || !screen->isShown() || !screen->busy(); }, 10000);
    }
    int statusQueries() const { return fake.count("GET", "/norvi-api/cclive/9001"); }
};

} // namespace

// The tests build a fixture of their own, with its own backend, store and clock. They start the
// login with connect() and then wait for idle(), which is true both after a failure and after the
// move to the console.
class TestConnectScreen : public QObject
{
    Q_OBJECT

private slots:
    void showsTheAgent();
    void extensionLoginWaitsUntilLoggedIn();
    void externalLoginSendsAgentAndNumber();
    void externalNumberRequired_data();
    void externalNumberRequired();
    void loginRequestRefused_data();
    void loginRequestRefused();
    void incompleteSession_data();
    void incompleteSession();
    void waitEndsAfter75Seconds_data();
    void waitEndsAfter75Seconds();
    void hangingQueryDoesNotHoldTheWait();
    void cancelLogsOutAndHangsUp();
    void newLoginAfterCancelIsNotDisturbed();
    void cancelEndsTheWaitAtOnce();
    void leavingStopsPolling();
    void trocarAgenteDeletesSessionOnly();
};

void TestConnectScreen::showsTheAgent()
{
    ConnectFixture f;
    QCOMPARE(f.screen->title(), QStringLiteral("Conectar - Ana Paula"));
    QCOMPARE(f.screen->agentTitle(), QStringLiteral("Agente 9001"));
    QCOMPARE(f.screen->profileText(), QStringLiteral("Ramal do perfil: 2001"));
    QCOMPARE(f.screen->extensionNote(), QStringLiteral("Vai logar no ramal 2001 (SIP local)."));
    QCOMPARE(f.screen->actionLabel(), QStringLiteral("Entrar no ramal 2001"));
    QCOMPARE(f.screen->waitingText(),
             QStringLiteral("Chamando o ramal 2001... atenda e digite sua senha (PIN) para concluir."));
    // The mode can be switched while the screen is open, and both the button and the waiting text
    // follow it.
    f.screen->setExternal(true);
    QCOMPARE(f.screen->actionLabel(), QStringLiteral("Entrar (externo)"));
    QCOMPARE(f.screen->waitingText(),
             QStringLiteral("Ligando no numero externo... atenda e digite sua senha (PIN) para concluir."));

    AuthResult nameless = agent();
    // Without a display name the title falls back to the user name, "ana".
    nameless.agentName.reset();
    ConnectScreen other(*f.test.config, f.api, nameless);
    QCOMPARE(other.title(), QStringLiteral("Conectar - ana"));
}

void TestConnectScreen::extensionLoginWaitsUntilLoggedIn()
{
    ConnectFixture f;
    int queries = 0;
    // The answers run offline, error 500, offline, paused. The error must not end the wait, and
    // "paused" counts as logged in just as "online" does in other tests.
    f.fake.on("GET", "/norvi-api/cclive/9001", [&queries](const RecordedRequest &) {
        ++queries;
        if (queries == 2) return ScriptedAnswer::raw(500, R"({"error":"falhou"})"); // ignored
        return queries < 4 ? liveStatus("offline") : liveStatus("paused");
    });
    f.screen->connect();
    QVERIFY(f.screen->busy());
    // Waiting begins only after the login request has been accepted, whereas the busy state is set
    // by connect() itself.
    QVERIFY(waitUntil([&] { return f.screen->waiting(); }));
    QCOMPARE(f.screen->actionLabel(), QStringLiteral("Aguardando voce atender..."));
    QVERIFY(f.idle());

    const QList<RecordedRequest> logins = f.fake.requests("POST", "/norvi-api/agentlogin");
    QCOMPARE(logins.size(), 1);
    // In extension mode the request holds the extension alone. The agent number is used only for
    // the status queries.
    QCOMPARE(logins[0].json(), J::parse(R"({"ramal":"2001"})"));
    QCOMPARE(logins[0].header("X-API-Key"), QByteArray("test-key"));
    // A 2 s pause before every query, the first one included; stops at the logged-in status.
    QCOMPARE(f.statusQueries(), 4);
    // The clock records the pauses in the product's own milliseconds, whatever the scale. Four
    // entries for four queries also show that no further pause was begun after the last one.
    QCOMPARE(f.clock.pauses(), QList<qint64>({2000, 2000, 2000, 2000}));
    // The second request of all is already a status query, so nothing else is sent between the
    // login and the wait.
    QCOMPARE(f.fake.requests().at(1).target, QByteArray("/norvi-api/cclive/9001"));
    // The console takes the connect screen's place.
    QVERIFY(qobject_cast<HomeScreen *>(f.fixture.stack.top()));
    QCOMPARE(f.fixture.stack.depth(), 1);
    QVERIFY(!f.screen || !f.screen->isShown());
}

void TestConnectScreen::externalLoginSendsAgentAndNumber()
{
    ConnectFixture f;
    f.fake.on("GET", "/norvi-api/cclive/9001", ScriptedAnswer::json({{"data", {{"status", "online"}}}}));
    f.screen->setExternal(true);
    // The spaces are there to be trimmed: the request must carry the bare number.
    f.screen->setExternalNumber(QStringLiteral(" 11999998888 "));
    f.screen->connect();
    QVERIFY(f.idle());
    const QList<RecordedRequest> logins = f.fake.requests("POST", "/norvi-api/agentlogin");
    QCOMPARE(logins.size(), 1);
    // In external mode the agent number and the destination are sent, and the profile's extension
    // is left out although it is known.
    QCOMPARE(logins[0].json(), J::parse(R"({"agent":"9001","external":"11999998888"})"));
    QCOMPARE(f.statusQueries(), 1);
    QVERIFY(qobject_cast<HomeScreen *>(f.fixture.stack.top()));
}

void TestConnectScreen::externalNumberRequired_data()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("empty") << "";
    // A tab counts as blank too, so the number is trimmed of all white space before it is tested.
    QTest::newRow("blank") << "  \t ";
}

void TestConnectScreen::externalNumberRequired()
{
    QFETCH(QString, number);
    ConnectFixture f;
    f.screen->setExternal(true);
    f.screen->setExternalNumber(number);
    f.screen->connect();
    QVERIFY(f.idle());
    QCOMPARE(f.screen->error(), QStringLiteral("Informe o numero externo (destino)."));
    // The missing number is noticed before anything is sent, so no phone rings for an incomplete
    // form.
    QVERIFY(f.fake.requests().isEmpty());
    QVERIFY(!f.screen->waiting());
}

void TestConnectScreen::loginRequestRefused_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("message"); // a trailing "*" means "begins with"
    QTest::newRow("refused") << true << "Ramal 2001 nao registrado";
    QTest::newRow("unreachable") << false << "Falha ao conectar: *";
}

void TestConnectScreen::loginRequestRefused()
{
    QFETCH(bool, reachable);
    QFETCH(QString, message);
    ConnectFixture f;
    // The refusal is a reply with ok false, and its error text is shown as it stands. Only a
    // failure to get a reply is given the "Falha ao conectar: " prefix.
    f.fake.on("POST", "/norvi-api/agentlogin",
              ScriptedAnswer::json({{"ok", false}, {"error", "Ramal 2001 nao registrado"}}));
    if (!reachable) {
        // The screen and its API object already exist, so this row also shows that the address is
        // taken from the configuration at the time of the request.
        awaitTask(f.test.config->save(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("k")));
    }
    f.screen->connect();
    QVERIFY(f.idle());
    // The star is removed and the error has to be longer than what remains, so a prefix without a
    // reason does not pass.
    if (message.endsWith(u'*')) {
        message.chop(1);
        QVERIFY2(f.screen->error().startsWith(message) && f.screen->error().size() > message.size(),
                 qPrintable(f.screen->error()));
    } else {
        QCOMPARE(f.screen->error(), message);
    }
    QVERIFY(!f.screen->waiting());
    // After a refused login the wait must not begin: neither a query nor a single pause is
    // allowed.
    QCOMPARE(f.statusQueries(), 0);
    QVERIFY(f.clock.pauses().isEmpty());
}

void TestConnectScreen::incompleteSession_data()
{
    QTest::addColumn<bool>("external");
    QTest::addColumn<bool>("withRamal");
    QTest::addColumn<bool>("withNumber");
    QTest::addColumn<int>("loginRequests");
    QTest::newRow("extension mode without extension") << false << false << true << 0;
    QTest::newRow("external mode without agent number") << true << true << false << 0;
    // Extension mode needs only the extension to send the login, so one request goes out. The wait
    // then lacks the agent number for its query path and fails. The other two rows stop before
    // sending.
    QTest::newRow("extension mode, wait without agent number") << false << true << false << 1;
}

void TestConnectScreen::incompleteSession()
{
    QFETCH(bool, external);
    QFETCH(bool, withRamal);
    QFETCH(bool, withNumber);
    QFETCH(int, loginRequests);
    ConnectFixture f(agent(withRamal ? std::optional<QString>(QStringLiteral("2001")) : std::nullopt,
                           withNumber ? std::optional<QString>(QStringLiteral("9001")) : std::nullopt));
    f.screen->setExternal(external);
    // The number is filled in for every row, so the external row fails over the missing agent
    // number and not over an empty destination.
    f.screen->setExternalNumber(QStringLiteral("11999998888"));
    f.screen->connect();
    QVERIFY(f.idle());
    QVERIFY2(f.screen->error().startsWith(QStringLiteral("Falha ao conectar: ")),
             qPrintable(f.screen->error()));
    QCOMPARE(f.fake.count("POST", "/norvi-api/agentlogin"), loginRequests);
    QVERIFY(!f.screen->waiting());
}

void TestConnectScreen::waitEndsAfter75Seconds_data()
{
    QTest::addColumn<bool>("external");
    QTest::addColumn<bool>("queriesFail");
    QTest::addColumn<QString>("message");
    const QString extension =
        QStringLiteral("Login nao concluido. Atenda o ramal 2001 e digite sua senha (PIN) para entrar.");
    QTest::newRow("extension, offline") << false << false << extension;
    QTest::newRow("extension, queries failing") << false << true << extension;
    QTest::newRow("external, offline") << true << false
                                       << "Login nao concluido. Atenda o numero externo e digite sua senha "
                                          "(PIN) para entrar.";
}

void TestConnectScreen::waitEndsAfter75Seconds()
{
    QFETCH(bool, external);
    QFETCH(bool, queriesFail);
    QFETCH(QString, message);
    ConnectFixture f;
    // Every query gets a 502 here. The wait has to treat that like "not logged in yet" and end
    // with the same message at the same time.
    if (queriesFail)
        f.fake.on("GET", "/norvi-api/cclive/9001", ScriptedAnswer::raw(502, "<html>gateway</html>"));
    f.screen->setExternal(external);
    f.screen->setExternalNumber(QStringLiteral("11999998888"));
    f.screen->connect();
    QVERIFY(f.idle());
    QCOMPARE(f.screen->error(), message);
    // Queries at 2, 4, ... 74 s, and the one after the pause begun at 74 s: 38 in all.
    QCOMPARE(f.statusQueries(), 38);
    // 38 pauses of 2000 ms make 76000. The total passes 75 s because a pause begun at 74 s is
    // still completed.
    QCOMPARE(f.clock.now(), 76000);
    QVERIFY(!f.screen->waiting());
    QCOMPARE(f.fixture.stack.top(), f.screen);
}

void TestConnectScreen::hangingQueryDoesNotHoldTheWait()
{
    // The product's 30 s request time-out stays; the query at 72 s hangs and gets the 3 s left.
    ConnectFixture f;
    // The handler holds its own share of the counter, so the counter lives as long as the handler
    // does.
    auto queries = std::make_shared<std::atomic<int>>(0);
    f.fake.on("GET", "/norvi-api/cclive/9001", [queries](const RecordedRequest &) {
        ScriptedAnswer answer = liveStatus("offline");
        // The counter is raised before it is compared, so the 36th query is the one held back.
        // With 2 s before each query it is sent at 36 x 2 = 72 s.
        answer.held = ++*queries == 36;
        return answer;
    });
    f.screen->connect();
    QVERIFY(f.idle()); // within 10 s, far less than the request time-out
    QCOMPARE(
        f.screen->error(),
        QStringLiteral("Login nao concluido. Atenda o ramal 2001 e digite sua senha (PIN) para entrar."));
    QCOMPARE(f.statusQueries(), 38);
    // The total equals that of a wait without a hang, 38 x 2000, so the held query added no time
    // to this clock and cost no later query.
    QCOMPARE(f.clock.now(), 76000);
}

void TestConnectScreen::cancelLogsOutAndHangsUp()
{
    // External mode: the logout and the hang-up still use the profile's extension.
    ConnectFixture f(agent(), 0.01);
    // Two channels are listed to test the choice: the first belongs to 2002 and must be left
    // alone. The second is named after the external number, and only its exten field ties it to
    // extension 2001.
    f.fake.on(
        "GET", "/norvi-api/channels",
        ScriptedAnswer::json(
            {{"data",
              {{{"channel", "SIP/2002-00000001"}, {"uniqueid", "1700.1"}},
               {{"channel", "Local/11999998888@out-0001;1"}, {"exten", "2001"}, {"uniqueid", "1700.2"}}}}}));
    f.fake.fallback(ScriptedAnswer::json({{"ok", true}}));
    f.screen->setExternal(true);
    f.screen->setExternalNumber(QStringLiteral("11999998888"));
    f.screen->connect();
    // Cancelling after at least two queries makes sure the wait is really under way. At this scale
    // a pause lasts about 20 ms.
    QVERIFY(waitUntil([&] { return f.statusQueries() >= 2; }));
    QVERIFY(f.screen->waiting());
    f.screen->cancel();
    // The flags change inside cancel() itself, while the logout and the hang-up follow in the
    // background.
    QVERIFY(f.screen->cancelled());
    QVERIFY(!f.screen->waiting());
    f.screen->cancel(); // pressed once only
    QVERIFY(f.idle());
    QCOMPARE(f.screen->error(), QStringLiteral("Login cancelado. Toque em Entrar para tentar de novo."));
    const int queries = f.statusQueries();
    QTest::qWait(100); // several scaled pauses: no "Login nao concluido" follows, no more queries
    QCOMPARE(f.screen->error(), QStringLiteral("Login cancelado. Toque em Entrar para tentar de novo."));
    // One more query is tolerated, because it may have been on its way at the moment of the
    // cancel.
    QVERIFY(f.statusQueries() <= queries + 1);

    // The number of status queries depends on timing, so they are left out. The rest must match
    // exactly: login, logout of 2001, channel list, one hang-up. A second logout would reveal that
    // the repeated cancel was not ignored.
    QList<QByteArray> afterCancel;
    for (const RecordedRequest &request : f.fake.requests())
        if (request.method != "GET" || request.path != "/norvi-api/cclive/9001")
            afterCancel.append(request.method + " " + request.target);
    QCOMPARE(afterCancel,
             QList<QByteArray>({"POST /norvi-api/agentlogin", "DELETE /norvi-api/agentlogin/2001",
                                "GET /norvi-api/channels", "DELETE /norvi-api/channels/1700.2"}));
    QCOMPARE(f.fixture.stack.top(), f.screen);
}

void TestConnectScreen::newLoginAfterCancelIsNotDisturbed()
{
    ConnectFixture f(agent(), 0.02);
    // With this fallback the logout gets a 500. The agent must still see the plain cancel message
    // and be able to try again.
    f.fake.fallback(ScriptedAnswer::raw(500, R"({"error":"indisponivel"})")); // logout, hang-up fail quietly
    f.screen->connect();
    QVERIFY(waitUntil([&] { return f.statusQueries() >= 1; }));
    f.screen->cancel();
    QVERIFY(f.idle());
    QCOMPARE(f.screen->error(), QStringLiteral("Login cancelado. Toque em Entrar para tentar de novo."));
    // Pressed again at once, while the first wait may still be in its pause.
    f.fake.on("GET", "/norvi-api/cclive/9001", liveStatus("online"));
    f.screen->connect();
    // A new attempt clears the old message at once, so the cancel text does not stand beside the
    // new wait.
    QVERIFY(f.screen->error().isEmpty());
    QVERIFY(f.idle());
    // The first wait must notice that it was cancelled. If it woke up and took part in the new
    // login, it could report a failure or open a second console.
    QVERIFY(qobject_cast<HomeScreen *>(f.fixture.stack.top()));
    QCOMPARE(f.fixture.stack.depth(), 1);
    QCOMPARE(f.fake.count("POST", "/norvi-api/agentlogin"), 2);
}

void TestConnectScreen::cancelEndsTheWaitAtOnce()
{
    // Pauses of 2000 s: the button comes back only if the cancel cuts the pause short.
    ConnectFixture f(agent(), 1000.0);
    f.fake.fallback(ScriptedAnswer::json({{"ok", true}}));
    f.screen->connect();
    QVERIFY(waitUntil([&] { return f.screen->waiting(); }));
    f.screen->cancel();
    QVERIFY(f.idle());
    QCOMPARE(f.screen->error(), QStringLiteral("Login cancelado. Toque em Entrar para tentar de novo."));
    // The pause comes before the first query and was cut short, so no query was ever sent. The
    // logout still goes out, because the login request had been accepted.
    QCOMPARE(f.statusQueries(), 0);
    QCOMPARE(f.fake.count("DELETE", "/norvi-api/agentlogin/2001"), 1);
}

void TestConnectScreen::leavingStopsPolling()
{
    ConnectFixture f(agent(), 0.02);
    QPointer<ConnectScreen> screen = f.screen;
    f.screen->connect();
    QVERIFY(waitUntil([&] { return f.statusQueries() >= 1; }));
    auto *other = new LoginScreen(*f.test.config, f.api);
    // The screen is replaced without a cancel, so leaving has to stop the polling by itself.
    f.fixture.stack.resetTo(other);
    // At this scale a pause lasts 40 ms. The first 150 ms let a query already on its way arrive;
    // if polling went on, the second 150 ms would add about three more.
    QTest::qWait(150);
    const int queries = f.statusQueries();
    QTest::qWait(150);
    QCOMPARE(f.statusQueries(), queries);
    QCOMPARE(f.fixture.stack.top(), other);
    QCOMPARE(f.fixture.stack.depth(), 1);
}

void TestConnectScreen::trocarAgenteDeletesSessionOnly()
{
    ConnectFixture f;
    // The session has to be in the store first, or its absence at the end would prove nothing.
    awaitTask(f.test.config->saveSession(agent()));
    awaitTask(f.test.config->saveThemeColor(QStringLiteral("Verde")));
    f.screen->trocarAgente();
    QVERIFY(waitUntil([&] { return f.fixture.top<LoginScreen>(); }));
    QCOMPARE(f.fixture.stack.depth(), 1);
    QVERIFY(!f.test.store->values.contains(SettingsKey::agentSession));
    QVERIFY(f.test.store->values.contains(SettingsKey::baseUrl));
    QVERIFY(f.test.store->values.contains(SettingsKey::themeColor));
    QVERIFY(f.fake.requests().isEmpty()); // not logged out of the PBX

    // A store that cannot delete the session keeps the agent here, told why.
    ConnectFixture g;
    awaitTask(g.test.config->saveSession(agent()));
    // This is set after the session has been saved, since it would make that save fail as well. It
    // also blocks the removal of the key, which is the step under test.
    g.test.store->failingWrites.insert(SettingsKey::agentSession);
    g.screen->trocarAgente();
    QVERIFY(waitUntil([&] { return !g.screen->error().isEmpty(); }));
    QVERIFY(g.screen->error().startsWith(QStringLiteral("Falha ao trocar agente: ")));
    // Moving on with the session still stored would bring the same agent back at the next start,
    // so the screen stays and shows the reason.
    QCOMPARE(g.fixture.stack.top(), g.screen);
}

QTEST_MAIN(TestConnectScreen)
#include "test_connect_screen.moc"
