// Every kind of screen leaves the stack while one of its operations waits for an answer held
// back past the stack's delete delay: the screen stays in memory until the answer came, then
// goes; after it left it sends nothing new, stores nothing and navigates nowhere.
#include "agent_report_screen.h"
#include "campaigns_screen.h"
#include "config_screen.h"
#include "connect_screen.h"
#include "console_fixture.h"
#include "customer_details_screen.h"
#include "dnc_screen.h"
#include "fake_backend.h"
#include "history_screen.h"
#include "home_screen.h"
#include "login_screen.h"
#include "scaled_clock.h"
#include "splash_screen.h"
#include "stack_fixture.h"
#include "test_support.h"

#include <QPointer>
#include <QTest>

namespace {

// Longer than the stack's delete delay, so the screen would be gone when the answer arrives.
constexpr int kHeldMs = ScreenStack::kDeleteDelayMs + 1000;

ScriptedAnswer held(ScriptedAnswer answer)
{
    answer.delayMs = kHeldMs;
    return answer;
}

struct Departure
{
    FakeBackend fake;
    TestConfig test = TestConfig::configured(fake.baseUrl());
    NorviApi api{*test.config};
    StackFixture f;
    QPointer<Screen> screen;

    void open(Screen *s)
    {
        screen = s;
        f.stack.open(s);
    }
    // Waits for the held request to reach the backend.
    bool reached(const QByteArray &method, const QByteArray &path)
    {
        return waitUntil([&] { return fake.count(method, path) > 0; }, 10000);
    }
};

} // namespace

class TestScreenDeparture : public QObject
{
    Q_OBJECT

    ScaledClock m_clock{0.05}; // the console's polls twenty times faster

private slots:
    void answerHeldPastDeparture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("splash") << "splash";
        QTest::newRow("configuration") << "configuration";
        QTest::newRow("login") << "login";
        QTest::newRow("connect") << "connect";
        QTest::newRow("console call") << "console call";
        QTest::newRow("console form defaults") << "console form defaults";
        QTest::newRow("console sign-out") << "console sign-out";
        QTest::newRow("customer details") << "customer details";
        QTest::newRow("history") << "history";
        QTest::newRow("report") << "report";
        QTest::newRow("campaigns") << "campaigns";
        QTest::newRow("dnc read and block") << "dnc";
    }
    void answerHeldPastDeparture()
    {
        QFETCH(QString, kind);
        Departure d;
        d.fake.fallback(ScriptedAnswer::json(Json::object()));
        const QByteArray live = "/norvi-api/cclive/1001";
        d.fake.on("GET", live + "/currentcall", ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        d.fake.on("GET", live + "/pendingtab", ScriptedAnswer::json(Json::parse(R"({"data":{}})")));

        if (kind == "splash") {
            // The splash waits its own time on screen, longer than the delete delay.
            ScaledClock held(double(kHeldMs) / double(SplashScreen::kShowMs));
            auto *splash = new SplashScreen(*d.test.config, agentAuth(), d.api);
            d.open(splash);
            splash->start();
        } else if (kind == "configuration") {
            d.fake.on("GET", "/norvi-api/health", held(ScriptedAnswer::raw(200, "ok", "text/plain")));
            auto *config = new ConfigScreen(*d.test.config, d.api, false);
            d.open(config);
            config->setUrl(d.fake.baseUrl());
            config->setApiKey(QStringLiteral("outra-chave"));
            config->validateAndSave();
            QVERIFY(d.reached("GET", "/norvi-api/health"));
        } else if (kind == "login") {
            AuthResult auth = agentAuth();
            Json body = Json::object();
            body["data"] = auth.toJson();
            d.fake.on("POST", "/norvi-api/auth/login", held(ScriptedAnswer::json(body)));
            auto *login = new LoginScreen(*d.test.config, d.api);
            d.open(login);
            login->setUser(QStringLiteral("ana.souza"));
            login->setPassword(QStringLiteral("segredo"));
            login->login();
            QVERIFY(d.reached("POST", "/norvi-api/auth/login"));
        } else if (kind == "connect") {
            d.fake.on("POST", "/norvi-api/agentlogin", held(ScriptedAnswer::json(Json::object())));
            auto *connect = new ConnectScreen(*d.test.config, d.api, agentAuth());
            d.open(connect);
            connect->connect();
            QVERIFY(d.reached("POST", "/norvi-api/agentlogin"));
        } else if (kind == "console call") {
            d.fake.on("GET", live + "/currentcall", held(ScriptedAnswer::json(liveCall())));
            auto *home = new HomeScreen(*d.test.config, d.api, agentAuth());
            d.open(home);
            home->start();
            QVERIFY(d.reached("GET", live + "/currentcall"));
            // Sent with the first poll, before the departure: it must not count as after it.
            QVERIFY(d.reached("GET", live + "/pendingtab"));
            // The day's figures were asked at the start too; their request may still be on its way.
            QVERIFY(d.reached("GET", "/norvi-api/agentreport"));
        } else if (kind == "console form defaults") {
            d.fake.on("GET", live + "/currentcall", ScriptedAnswer::json(liveCall()));
            d.fake.on("GET", "/norvi-api/ccforms/9",
                      ScriptedAnswer::json(
                          Json::parse(R"({"data":{"fields":[{"id":1,"label":"Obs","type":"TEXT"}]}})")));
            auto *home = new HomeScreen(*d.test.config, d.api, agentAuth());
            d.open(home);
            home->start();
            QVERIFY(waitUntil([&] { return home->form()->shown() && !home->form()->loading(); }));
            d.test.store->delayMs = kHeldMs; // the keyring answers slowly from now on
            home->form()->setValue(QStringLiteral("1"), QStringLiteral("ok"));
            home->form()->save();
            QVERIFY(waitUntil([&] { return d.test.store->log.contains("write norvi_form_defaults"); }));
        } else if (kind == "console sign-out") {
            d.fake.on("POST", live, held(ScriptedAnswer::json(Json::object())));
            d.f.dialogs.setScript([](DialogRequest *request) { request->resolve(true); });
            auto *home = new HomeScreen(*d.test.config, d.api, agentAuth());
            d.open(home);
            home->start();
            // The start's reads are on their way first: received late, they would count as after.
            QVERIFY(d.reached("GET", live + "/currentcall"));
            QVERIFY(d.reached("GET", live + "/pendingtab"));
            QVERIFY(d.reached("GET", "/norvi-api/agentreport"));
            home->encerrar();
            QVERIFY(d.reached("POST", live));
        } else if (kind == "customer details") {
            d.test.store->delayMs = kHeldMs;
            CurrentCall call;
            call.hasCall = true;
            call.contactName = QStringLiteral("Cliente");
            auto *details = new CustomerDetailsScreen(call, *d.test.config);
            d.open(details);
            details->larger();
        } else {
            d.fake.fallback(held(ScriptedAnswer::json(Json::parse(R"({"data":[]})"))));
            Screen *screen = nullptr;
            if (kind == "history")
                screen = new HistoryScreen(d.api, QStringLiteral("1001"));
            else if (kind == "report")
                screen = new AgentReportScreen(d.api, QStringLiteral("1001"), QStringLiteral("Ana"));
            else if (kind == "campaigns")
                screen = new CampaignsScreen(d.api, QStringLiteral("1001"));
            else
                screen = new DncScreen(d.api, std::nullopt, std::nullopt);
            QTest::qWait(50);
            QVERIFY(d.fake.requests().isEmpty()); // nothing is read before the stack enters it
            d.open(screen);
            QVERIFY(waitUntil([&] { return !d.fake.requests().isEmpty(); }));
            if (auto *dnc = qobject_cast<DncScreen *>(screen)) {
                dnc->setNumber(QStringLiteral("11999998888"));
                dnc->block();
                QVERIFY(d.reached("POST", "/norvi-api/dnc"));
            }
        }
        QVERIFY(d.screen);
        const int operations = d.screen->runningOperations();
        QVERIFY(operations > 0);

        d.f.stack.resetTo(new Blank);
        const QList<RecordedRequest> atDeparture = d.fake.requests();
        const QStringList storedAtDeparture = d.test.store->log;
        QVERIFY(waitUntil([&] { return !d.screen || d.screen->deletionDue(); }));
        QVERIFY2(d.screen, "deleted while an operation still waits");

        QVERIFY(waitUntil([&] { return d.screen.isNull(); }, kHeldMs * 4));
        QTest::qWait(200);
        QCOMPARE(d.f.stack.depth(), 1);
        QCOMPARE(d.f.stack.top()->page(), QString("Blank"));
        QVERIFY(d.f.dialogs.count() == 0);
        // Nothing is sent after the departure but the end of the sign-out the agent asked for,
        // and nothing is stored.
        QStringList after;
        for (const RecordedRequest &r : d.fake.requests().mid(atDeparture.size()))
            after.append(QString::fromUtf8(r.method + " " + r.target));
        const QStringList signOutEnd{"DELETE /norvi-api/agentlogin/2001"};
        QCOMPARE(after, kind == "console sign-out" ? signOutEnd : QStringList());
        QStringList writes;
        for (const QString &entry : d.test.store->log.mid(storedAtDeparture.size()))
            if (!entry.startsWith("read ")) writes.append(entry);
        QCOMPARE(writes, QStringList());
    }
};

QTEST_MAIN(TestScreenDeparture)
#include "test_screen_departure.moc"
