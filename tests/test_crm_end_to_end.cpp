// Customer registration against the simulated call center: the application with its real pages
// (offscreen) beside the real sim. The agent opens the screen for a campaign from the menu's
// campaign choice, finds a company by e-mail, registers it, opens its admin page (the address the
// browser is given is captured) and sends it a template; the sim then holds exactly that.
#include "customer_register_screen.h"
#include "home_screen.h"
#include "norvi_app.h"
#include "qml_warnings.h"
#include "quick_items.h"
#include "recording_actions.h"
#include "routes.h"
#include "sim_console.h"
#include "sim_process.h"
#include "splash_screen.h"
#include "test_app.h"
#include "test_support.h"

#include <QQuickWindow>
#include <QTest>
#include <httplib.h>

using Json = nlohmann::ordered_json;

namespace {

constexpr int kHost = 166; // 127.0.0.166

} // namespace

// One slot runs the whole flow in order, and each step needs what the one before left: the open
// screen, the company looked up, the client's id. What the agent sees is checked along the way,
// through notices, dialogs and the opened address. The sim's own records are read only at the end.
class TestCrmEndToEnd : public SimConsoleTestCase
{
    Q_OBJECT

public:
    TestCrmEndToEnd() : SimConsoleTestCase(kHost) {}

private slots:
    void lookUpRegisterAndOpen()
    {
        TestConfig t = TestConfig::configured(m_sim.baseUrl(), QString::fromLatin1(SimProcess::apiKey));
        const std::optional<AuthResult> auth = signInOnSim(m_sim);
        QVERIFY(auth);
        NorviApp app(std::move(t.config), *auth);
        RecordingActions desktop;
        app.stack()->setDesktop(&desktop);
        auto *home = openConsole(app, *auth);
        QVERIFY(home);

        // No call: the agent picks the campaign; one with the CRM off is refused.
        QString campaignName = QStringLiteral("Receptivo SAC");
        QStringList asked;
        int templateIndex = 1;
        // The choices are captured by reference, so changing campaignName below changes the answer
        // to the next question. A dialog with another title is recorded in asked but left
        // unresolved.
        app.dialogs()->setScript([&](DialogRequest *r) {
            const QVariantMap params = r->params();
            asked << params.value("title").toString();
            const QStringList options = params.value("options").toStringList();
            if (params.value("title") == "Qual campanha?") r->resolve(int(options.indexOf(campaignName)));
            if (params.value("title") == QString("Enviar email rápido")) r->resolve(templateIndex);
        });
        home->runMenuAction("openCustomerRegister");
        QVERIFY(waitUntil(
            [&] { return app.notices()->history().contains("CRM/WHMCS desativado nesta campanha."); }));
        QCOMPARE(app.stack()->top(), home);
        campaignName = QStringLiteral("Ativo Renovacao");
        home->runMenuAction("openCustomerRegister");
        auto *screen = waitForTop<CustomerRegisterScreen>(app);
        QVERIFY(screen);
        // Two questions mean the refused campaign was not remembered as the choice for the second
        // opening.
        QCOMPARE(asked, (QStringList{"Qual campanha?", "Qual campanha?"}));

        // A slow CRM fails the lookup with a time-out (shortened here) and shows no company.
        app.api()->setCrmTimeout(std::chrono::milliseconds(400));
        // The answer is held for 1500 ms against a time-out of 400 ms, so the client gives up long
        // before it comes.
        const SimAnswer slow = m_sim.control("POST", "/backend", {{"delay_ms", 1500}, {"path", "/crm"}});
        QVERIFY2(slow.status == 200, slow.body.dump().c_str());
        screen->lookup()->setCnpj(QStringLiteral("90022233000188"));
        screen->lookup()->consultar();
        // Checked before the event loop turns again: the screen must be busy as soon as the lookup
        // is asked for.
        QVERIFY(screen->busy());
        QVERIFY(waitUntil([&] { return !screen->busy(); }));
        QVERIFY2(screen->error().startsWith("Falha na consulta: "), qPrintable(screen->error()));
        QVERIFY(!screen->lookup()->hasDetail());
        // The delay and the short time-out are both undone here, or the CRM requests below could
        // fail the same way.
        m_sim.control("DELETE", "/backend");
        app.api()->setCrmTimeout(NorviApi::kCrmTimeout);

        // Found by e-mail, picked, looked up: not a client yet.
        screen->search()->setMode("email");
        screen->search()->setSearchText("sereno");
        screen->search()->buscar();
        QVERIFY(waitUntil(
            [&] { return !screen->search()->searching() && screen->search()->matches().size() == 1; }));
        screen->search()->pickMatch(0);
        // The company shows before its e-mail check has ended. Waiting for no running operation as
        // well makes the missing client below a settled result.
        QVERIFY(waitUntil([&] { return screen->lookup()->hasDetail() && screen->runningOperations() == 0; }));
        QCOMPARE(screen->error(), QString());
        QCOMPARE(screen->lookup()->companyTitle(), QString("Campo Sereno Alimentos S.A."));
        QVERIFY(!screen->client()->hasClient());

        screen->client()->cadastrar();
        QVERIFY(waitUntil([&] { return screen->client()->hasClient() && !screen->busy(); }));
        // The sim chooses the id, so it is read once here and then expected in the notice, the
        // link and the sim's records.
        const qint64 id = *screen->client()->clientId();
        QVERIFY(app.notices()->history().contains(
            QString("Cliente #%1 cadastrado no WHMCS e vinculado à chamada.").arg(id)));

        QVERIFY(waitForRest());
        saveShot(app.window(), "customer_register_sim");
        screen->client()->abrirWhmcs();
        const QString link = m_sim.baseUrl() + QString("/whmcs/admin/clientssummary.php?userid=%1").arg(id);
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl(link)});
        const QUrl base(m_sim.baseUrl());
        httplib::Client web(base.host().toStdString(), base.port());
        // The client already has the host and port, so scheme and authority are cut off and the
        // path with its query is left: /whmcs/admin/clientssummary.php?userid= and the id.
        const auto page = web.Get(desktop.opened.value(0)
                                      .toString(QUrl::RemoveScheme | QUrl::RemoveAuthority)
                                      .toStdString()
                                      .c_str());
        // The result is tested first because httplib gives an empty one when the request itself
        // fails.
        QVERIFY(page && page->status == 200);
        QVERIFY(QString::fromStdString(page->body).contains("Campo Sereno Alimentos S.A."));

        screen->client()->enviarEmail();
        // A failed sending is told with a text that begins with "Falha", so it cannot end this
        // wait.
        QVERIFY(waitUntil([&] { return app.notices()->text().startsWith("Email \""); }));
        QCOMPARE(asked.last(), QString("Enviar email rápido"));

        const Json held = m_sim.control("GET", "/collections").data();
        // A reference into held, which has to outlive it. The last client is taken as the one just
        // registered, and the id confirms it.
        const Json &client = held["crm_clients"].back();
        QVERIFY(client["id"] == Json(id));
        QCOMPARE(simText(client["cnpj"]), QString("90022233000188"));
        QCOMPARE(simText(client["email"]), QString("financeiro@sereno.exemplo.test"));
        QCOMPARE(simText(client["phonenumber"]), QString("0033002002"));
        QVERIFY(client["campaign"] == Json(12));
        // The agent opened the screen without a call, so the field has to be absent, not merely
        // null or zero.
        QVERIFY(!client.contains("callid"));
        QCOMPARE(held["crm_emails"].size(), size_t(1));
        QVERIFY(held["crm_emails"][0]["clientid"] == Json(id));
        // Section 1 between quotes is the template's name: Email "X" gives X. The sim must hold
        // the very name the agent was told.
        QCOMPARE(simText(held["crm_emails"][0]["template"]), app.notices()->text().section('"', 1, 1));

        screen->close();
        QVERIFY(waitUntil([&] { return app.stack()->top() == home; }));
        QVERIFY(waitForRest());
        // Taken after the screen has closed and the window is at rest, so warnings from leaving
        // the screen count too.
        QCOMPARE(m_warnings->take(), QStringList());
    }
};

NORVI_WINDOW_TEST_MAIN(TestCrmEndToEnd)
#include "test_crm_end_to_end.moc"
