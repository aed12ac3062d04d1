// The administration screens against the real simulated call center: a campaign's script saved in
// the editor is what the console's script panel loads, a blocked number is never dialled, a DID is
// set and removed; and the sim's own rules for these routes.
#include "admin_fixture.h"
#include "campaign_edit_screen.h"
#include "dnc_screen.h"
#include "home_screen.h"
#include "ramal_did_screen.h"
#include "sim_process.h"

#include <QFileInfo>
#include <QTest>

namespace {

constexpr int kHost = 213; // 127.0.0.213: this program's own address, for the fixed ECCP port

QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

// The screens' stack and dialogs, over a NorviApi that speaks to the sim.
struct SimScreens
{
    TestConfig t;
    NorviApi api;
    StackFixture f;
    QVariant reply = true;

    explicit SimScreens(const QString &baseUrl)
        : t(TestConfig::configured(baseUrl, QString::fromLatin1(SimProcess::apiKey))), api(*t.config)
    {
        f.dialogs.setScript([this](DialogRequest *request) { request->resolve(reply); });
    }
    // Above a base screen, so that the screen can leave.
    template <typename T> T *show(T *screen)
    {
        if (!f.stack.top()) f.stack.open(new Base);
        m_pushes.push_back(f.stack.push(screen));
        return screen;
    }

private:
    class Base : public Screen
    {
    public:
        QString page() const override { return QStringLiteral("Blank"); }
    };
    std::vector<QCoro::Task<QVariant>> m_pushes;
};

} // namespace

class TestAdminSim : public QObject
{
    Q_OBJECT

    SimProcess sim;

    void loginAgent()
    {
        QCOMPARE(sim.control("POST", "/login", {{"agent", "9001"}}).status, 200);
        QVERIFY(QTest::qWaitFor(
            [&] { return textOf(sim.api("GET", "/cclive/9001").data()["status"]["status"]) == "online"; },
            5000));
    }

private slots:
    void init()
    {
        if (!QFileInfo::exists(SimProcess::binary())) QSKIP("norvi-sim is not built (NORVI_BUILD_SIM=OFF)");
        QVERIFY2(sim.start(kHost, {QStringLiteral("--pin-wait-ms"), QStringLiteral("300")}),
                 qPrintable(sim.output()));
    }
    void cleanup() { sim.stop(); }

    void aSavedScriptIsWhatTheScriptPanelLoads()
    {
        SimScreens s(sim.baseUrl());
        auto *editor = s.show(new CampaignEditScreen(s.api, 12, QStringLiteral("Ativo Renovacao")));
        QVERIFY(waitUntil([&] { return editor->loaded(); }));
        QCOMPARE(editor->retries(), QString("3"));
        QCOMPARE(editor->dailyStartText(), QString("08:00"));
        QCOMPARE(editor->lastDateText(), QString("2026-12-31"));
        editor->setScript(QStringLiteral("Roteiro novo <b>sem marcação</b>  "));
        editor->setActive(false);
        editor->save();
        QVERIFY(waitUntil([&] { return !editor->isShown(); }));

        // The stored dates kept their time of day: only the script and the status changed.
        const Json stored = sim.api("GET", "/campaigns/12").data();
        QCOMPARE(textOf(stored["estatus"]), QString("I"));
        QCOMPARE(textOf(stored["datetime_end"]), QString("2026-12-31 23:59:59"));
        QCOMPARE(textOf(stored["retries"]), QString("3"));

        AuthResult auth;
        auth.username = QStringLiteral("agente.teste");
        auth.agentNumber = QStringLiteral("9001");
        auth.ramal = QStringLiteral("2001");
        auto *home = s.show(new HomeScreen(*s.t.config, s.api, auth));
        awaitTask(home->script()->load(12));
        QCOMPARE(home->script()->text(), QString("Roteiro novo <b>sem marcação</b>  "));
    }

    void theSimRefusesBadCampaignSettings_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("status") << QByteArray(R"({"estatus":"X"})");
        QTest::newRow("negative retries") << QByteArray(R"({"retries":"-2"})");
        QTest::newRow("not a time") << QByteArray(R"({"daytime_init":"25:70:00"})");
        QTest::newRow("not a date") << QByteArray(R"({"datetime_init":"2025-02-30"})");
        QTest::newRow("not an object") << QByteArray(R"([1])");
    }
    void theSimRefusesBadCampaignSettings()
    {
        QFETCH(QByteArray, body);
        const SimAnswer answer = sim.api("PUT", "/campaigns/12", Json::parse(body.toStdString()));
        QCOMPARE(answer.status, 400);
        QVERIFY(answer.body["ok"] == Json(false));
        QVERIFY(answer.body["error"].is_string());
        // Nothing of a refused update is kept.
        QCOMPARE(textOf(sim.api("GET", "/campaigns/12").data()["estatus"]), QString("A"));
    }

    void aBlockedNumberIsNeverDialled()
    {
        SimScreens s(sim.baseUrl());
        auto *dnc = s.show(new DncScreen(s.api, QStringLiteral("(009) 1234-5678"), std::nullopt));
        QVERIFY(waitUntil([&] { return !dnc->loader()->isLoading(); }));
        // The seeded list: "A", "a" and a missing status are shown, "I" is not.
        QCOMPARE(dnc->entries()->rowCount(), 4);
        dnc->block();
        QVERIFY(waitUntil([&] { return !dnc->action()->isBusy() && !dnc->loader()->isLoading(); }));
        QCOMPARE(dnc->entries()->rowCount(), 5);
        QCOMPARE(dnc->number(), QString("00912345678"));

        loginAgent();
        // The dialer's next contact is the blocked number: it dials someone else.
        const Json call =
            sim.control("POST", "/ring", {{"kind", "campaign"}, {"phone", "00912345678"}}).data();
        QVERIFY(!textOf(call["phone"]).isEmpty());
        QVERIFY(textOf(call["phone"]) != "00912345678");
        // An inbound caller is not dialled: the number still rings in.
        QCOMPARE(sim.control("POST", "/hangup", {{"agent", "9001"}}).status, 200);
        const Json queued =
            sim.control("POST", "/ring", {{"kind", "queue"}, {"phone", "00912345678"}}).data();
        QCOMPARE(textOf(queued["phone"]), QString("00912345678"));

        // Unblocked, it is dialled again.
        const int row = [&] {
            for (int i = 0; i < dnc->entries()->rowCount(); ++i)
                if (dnc->entries()->entryAt(i).callerId == "00912345678") return i;
            return -1;
        }();
        QVERIFY(row >= 0);
        dnc->remove(dnc->entries()->entryAt(row).id, QStringLiteral("00912345678"));
        QVERIFY(waitUntil([&] { return !dnc->action()->isBusy() && dnc->entries()->rowCount() == 4; }));
        QCOMPARE(sim.control("POST", "/hangup", {{"agent", "9001"}}).status, 200);
        QTest::qWait(200);
        const Json again =
            sim.control("POST", "/ring", {{"kind", "campaign"}, {"phone", "00912345678"}}).data();
        QCOMPARE(textOf(again["phone"]), QString("00912345678"));
    }

    void aDidIsSetAndRemoved()
    {
        SimScreens s(sim.baseUrl());
        auto *did = s.show(new RamalDidScreen(s.api, QStringLiteral("2001")));
        QVERIFY(waitUntil([&] { return !did->loader()->isLoading(); }));
        QCOMPARE(did->statusLine(), QString("Sem DID configurado"));
        did->setNumber(QStringLiteral("(34) 3211-2270"));
        did->save();
        QVERIFY(waitUntil([&] { return !did->action()->isBusy() && !did->loader()->isLoading(); }));
        QCOMPARE(did->action()->error(), QString());
        QCOMPARE(did->loader()->error(), QString());
        QCOMPARE(did->statusLine(), QString("DID atual: 3432112270  ·  entrada OK"));
        Json stored = sim.api("GET", "/ramaldid?ext=2001").data();
        QVERIFY(stored["last_apply"] == Json(1));

        did->clear();
        QVERIFY(waitUntil([&] { return !did->action()->isBusy() && !did->loader()->isLoading(); }));
        QCOMPARE(did->statusLine(), QString("Sem DID configurado"));
        stored = sim.api("GET", "/ramaldid?ext=2001").data();
        QCOMPARE(textOf(stored["last_apply"]), QString("1"));
        QVERIFY(stored["inbound"].is_null());

        // An extension nobody has is the backend's refusal, shown after the prefix.
        auto *unknown = s.show(new RamalDidScreen(s.api, QStringLiteral("7777")));
        QVERIFY(waitUntil([&] { return !unknown->loader()->isLoading(); }));
        QCOMPARE(unknown->loader()->error(), QString("Falha ao carregar: Ramal 7777 nao encontrado."));
    }
};

QTEST_MAIN(TestAdminSim)
#include "test_admin_sim.moc"
