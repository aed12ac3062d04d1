// The WhatsApp sender against the simulated call center: the application with its real pages
// (offscreen) beside the real sim. During a campaign call the agent sends a message, which the sim
// then holds; with the backend down, the lists saved by that opening still let the agent pick an
// inbox and send.
#include "home_screen.h"
#include "norvi_app.h"
#include "qml_warnings.h"
#include "quick_items.h"
#include "routes.h"
#include "sim_console.h"
#include "sim_process.h"
#include "splash_screen.h"
#include "test_app.h"
#include "test_support.h"
#include "whatsapp_screen.h"

#include <QQuickWindow>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

constexpr int kHost = 187; // 127.0.0.187

} // namespace

class TestWhatsappEndToEnd : public SimConsoleTestCase
{
    Q_OBJECT

public:
    TestWhatsappEndToEnd() : SimConsoleTestCase(kHost) {}

private slots:
    void sendDuringACallThenWithTheBackendDown()
    {
        TestConfig t = TestConfig::configured(m_sim.baseUrl(), QString::fromLatin1(SimProcess::apiKey));
        const std::optional<AuthResult> auth = signInOnSim(m_sim);
        QVERIFY(auth);
        NorviApp app(std::move(t.config), *auth);
        auto *home = openConsole(app, *auth);
        QVERIFY(home);

        // A call of the renewal campaign, whose WhatsApp number comes after its web chat.
        const Json call = m_sim.control("POST", "/ring", {{"campaign_id", 12}}).data();
        const qint64 callId = call["call_id"].get<qint64>();
        QVERIFY(waitUntil(
            [&] { return home->callPanel()->callHasId() && *home->currentCall()->callId == callId; }));

        home->openWhatsapp();
        auto *screen = waitForTop<WhatsappScreen>(app);
        QVERIFY(screen);
        QVERIFY(waitUntil([&] { return !screen->loading() && screen->runningOperations() == 0; }));
        QCOMPARE(screen->inboxList().size(), 2);
        QCOMPARE(screen->selectedInbox(), std::optional<qint64>(4));
        QCOMPARE(screen->phone(), simText(call["phone"]));
        QVERIFY(!screen->cannedResponses().isEmpty());
        screen->chooseCanned(0);
        QVERIFY(waitForRest()); // drawn, for the picture
        saveShot(app.window(), "whatsapp_sim");
        const QString message = screen->message();
        QVERIFY(!message.isEmpty());
        screen->send();
        QVERIFY2(waitUntil([&] { return app.stack()->top() == home; }),
                 qPrintable(screen->action()->error()));
        QVERIFY(app.notices()->history().contains("WhatsApp enviado!"));

        Json log = m_sim.control("GET", "/collections/whatsapp_messages").data();
        QCOMPARE(int(log.size()), 1);
        QCOMPARE(simText(log[0]["phone"]), simText(call["phone"]));
        QCOMPARE(simText(log[0]["message"]), message);
        QCOMPARE(simText(log[0]["inbox_id"]), QString("4"));
        QCOMPARE(simText(log[0]["campaign_id"]), QString("12"));
        QCOMPARE(log[0].contains("name"), !simText(call["contact_name"]).isEmpty());

        // The messaging service goes down: the lists saved a moment ago stand in, the agent picks
        // the other inbox, and the message goes once the backend takes it again.
        QCOMPARE(m_sim.control("POST", "/backend", {{"error_status", 503}, {"path", "/whatsapp/"}}).status,
                 200);
        home->openWhatsapp();
        screen = waitForTop<WhatsappScreen>(app);
        QVERIFY(screen);
        QVERIFY(waitUntil([&] { return !screen->loading() && screen->runningOperations() == 0; }));
        QCOMPARE(screen->staleNote(), QString("Mostrando a lista salva; não consegui atualizar agora."));
        QVERIFY(screen->action()->error().isEmpty());
        QCOMPARE(screen->inboxList().size(), 2);
        screen->selectInbox(0);
        QCOMPARE(screen->selectedInbox(), std::optional<qint64>(3));
        QVERIFY(waitForRest());
        saveShot(app.window(), "whatsapp_sim_saved");
        screen->setMessage(QStringLiteral("Retorno pelo chat"));
        QCOMPARE(m_sim.control("DELETE", "/backend").status, 200);
        screen->send();
        QVERIFY2(waitUntil([&] { return app.stack()->top() == home; }),
                 qPrintable(screen->action()->error()));
        log = m_sim.control("GET", "/collections/whatsapp_messages").data();
        QCOMPARE(int(log.size()), 2);
        QCOMPARE(simText(log[1]["inbox_id"]), QString("3"));
        QCOMPARE(simText(log[1]["message"]), QString("Retorno pelo chat"));
        QVERIFY(waitForRest());
        QCOMPARE(m_warnings->take(), QStringList());
    }
};

NORVI_WINDOW_TEST_MAIN(TestWhatsappEndToEnd)
#include "test_whatsapp_end_to_end.moc"
