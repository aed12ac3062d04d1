// The whole console against the simulated call center: the application object with its real
// pages (offscreen) driven through the agent's day, and the real program beside the real sim,
// clicked on a throw-away desktop.
#include "agent_report_screen.h"
#include "app_config.h"
#include "audio_player_sheet.h"
#include "config_screen.h"
#include "connect_screen.h"
#include "desktop_session.h"
#include "dialogs.h"
#include "history_screen.h"
#include "home_screen.h"
#include "keychain_store.h"
#include "login_screen.h"
#include "norvi_app.h"
#include "qml_warnings.h"
#include "routes.h"
#include "scaled_clock.h"
#include "sim_process.h"
#include "splash_screen.h"
#include "test_app.h"
#include "test_support.h"
#include "theme.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {

constexpr int kHost = 212; // 127.0.0.212: the console reaches the sim's ECCP port there

// The top screen as `T` once it is there; nullptr after `ms`.
template <typename T> T *waitForTop(NorviApp &app, int ms = 10000)
{
    T *found = nullptr;
    static_cast<void>(
        QTest::qWaitFor([&] { return (found = qobject_cast<T *>(app.stack()->top())) != nullptr; }, ms));
    return found;
}

// The visible, enabled button on the window whose text is `text`, as the agent sees it.
QQuickItem *findButton(QQuickItem *item, const QString &text)
{
    if (!item->isVisible()) return nullptr;
    if (item->isEnabled() && item->property("text").toString() == text &&
        item->metaObject()->indexOfSignal("clicked()") >= 0)
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findButton(child, text)) return found;
    return nullptr;
}
QQuickItem *button(NorviApp &app, const QString &text)
{
    return findButton(app.window()->contentItem(), text);
}

// Clicks the button, or presses it from the keyboard when it lies below the fold.
void click(NorviApp &app, QQuickItem *item)
{
    auto centre = [item] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
    // A page still sliding in moves its buttons: wait until they stand still.
    QPointF last = centre();
    int still = 0;
    for (int i = 0; i < 100 && still < 3; ++i) {
        QTest::qWait(40);
        still = centre() == last ? still + 1 : 0;
        last = centre();
    }
    if (centre().y() < app.window()->height()) {
        QTest::mouseClick(app.window(), Qt::LeftButton, Qt::NoModifier, centre().toPoint());
    } else {
        item->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(app.window(), Qt::Key_Space);
    }
}

QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

QList<Json> entries(const Json &log, const char *channel, const QString &what)
{
    QList<Json> found;
    for (const Json &e : log)
        if (textOf(e["channel"]) == QLatin1String(channel) &&
            (textOf(e.value("request", Json(""))) == what || textOf(e.value("path", Json(""))) == what))
            found.append(e);
    return found;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warnings;
    std::unique_ptr<ScaledClock> m_clock;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<NorviApp> m_app;

    // A first run on a new workstation: nothing stored, the application at its splash screen.
    void startFreshApp()
    {
        TestConfig t;
        m_app = std::make_unique<NorviApp>(std::move(t.config), std::nullopt);
        m_app->start(true);
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    }

    // First run -> configuration -> login -> connect on the extension, the way the agent does it.
    void signInAndConnect(bool withEccpAccount)
    {
        auto *config = waitForTop<ConfigScreen>(*m_app);
        QVERIFY(config);
        QVERIFY(config->firstRun());
        QCOMPARE(config->url(), QStringLiteral("https://"));
        config->setUrl(m_sim->baseUrl() + u'/');
        config->setApiKey(QString::fromLatin1(SimProcess::apiKey));
        if (withEccpAccount) {
            config->setEccpUser(QString::fromLatin1(SimProcess::eccpUser));
            config->setEccpPassword(QString::fromLatin1(SimProcess::eccpPassword));
        }
        QQuickItem *validate = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (validate = button(*m_app, QStringLiteral("Validar e continuar"))); }));
        click(*m_app, validate);

        auto *login = waitForTop<LoginScreen>(*m_app);
        QVERIFY2(login, qPrintable(config ? config->action()->error() : QString()));
        QCOMPARE(m_app->config().apiBase(), m_sim->baseUrl() + QStringLiteral("/norvi-api"));
        login->setUser(QStringLiteral(" ") + QString::fromLatin1(SimProcess::user));
        login->setPassword(QStringLiteral("errada"));
        login->login();
        QVERIFY(QTest::qWaitFor([&] { return !login->action()->error().isEmpty(); }, 5000));
        QCOMPARE(login->action()->error(), QStringLiteral("Usuario ou senha invalidos."));
        login->setPassword(QString::fromLatin1(SimProcess::password));
        login->login();

        auto *connect = waitForTop<ConnectScreen>(*m_app);
        QVERIFY2(connect, qPrintable(login->action()->error()));
        QCOMPARE(connect->actionLabel(), QStringLiteral("Entrar no ramal 2001"));
        QQuickItem *enter = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (enter = button(*m_app, connect->actionLabel())); }));
        click(*m_app, enter);
        QVERIFY(QTest::qWaitFor([&] { return connect->waiting(); }, 5000));
        QVERIFY(QTest::qWaitFor(
            [&] { return textOf(m_sim->api("GET", "/cclive/9001").data()["status"]["status"]) == "online"; },
            10000));
    }

    // A workstation already configured and signed in, the agent logged into the queue, and
    // the console on show: where the connect screen hands over.
    HomeScreen *openConsole(bool withEccpAccount)
    {
        TestConfig t = TestConfig::configured(m_sim->baseUrl(), QString::fromLatin1(SimProcess::apiKey));
        if (withEccpAccount)
            awaitTask(t.config->saveEccpAccount(QString::fromLatin1(SimProcess::eccpUser),
                                                QString::fromLatin1(SimProcess::eccpPassword)));
        const Json profile = m_sim
                                 ->api("POST", "/auth/login",
                                       {{"username", SimProcess::user}, {"password", SimProcess::password}})
                                 .data();
        const AuthResult auth = AuthResult::fromJson(profile);
        m_sim->control("POST", "/login", {{"agent", "9001"}});
        if (!QTest::qWaitFor(
                [&] {
                    return textOf(m_sim->api("GET", "/cclive/9001").data()["status"]["status"]) == "online";
                },
                5000))
            return nullptr;
        m_app = std::make_unique<NorviApp>(std::move(t.config), auth);
        m_app->start(true);
        if (!QTest::qWaitForWindowExposed(m_app->window())) return nullptr;
        if (!QTest::qWaitFor([&] { return m_app->api() != nullptr; }, 5000)) return nullptr;
        m_app->stack()->resetTo(makeHomeScreen(m_app->config(), *m_app->api(), auth));
        return console(withEccpAccount);
    }

    // The console that replaced the connect screen, following the agent.
    HomeScreen *console(bool realtime)
    {
        auto *home = waitForTop<HomeScreen>(*m_app);
        if (!home) return nullptr;
        if (!QTest::qWaitFor([&] { return home->statusWord() == QStringLiteral("DISPONIVEL"); }, 5000))
            return nullptr;
        if (realtime && !QTest::qWaitFor([&] { return home->following()->realtime(); }, 5000)) return nullptr;
        // A few status answers in: the console has seen the agent logged in.
        if (realtime &&
            !QTest::qWaitFor(
                [&] {
                    return entries(m_sim->requests(), "eccp", QStringLiteral("getagentstatus")).size() >= 3;
                },
                5000))
            return nullptr;
        return home;
    }

    bool noticed(const QString &text, int ms = 5000)
    {
        return QTest::qWaitFor([&] { return m_app->notices()->history().contains(text); }, ms);
    }

    // A campaign call rings; the customer shows; the form is filled on the page and saved; the
    // sim holds the disposition.
    void takeCallAndSaveForm(HomeScreen *home)
    {
        const Json call = m_sim->control("POST", "/ring", {{"kind", "campaign"}}).data();
        QVERIFY(QTest::qWaitFor([&] { return home->hasCall(); }, 5000));
        QCOMPARE(home->statusWord(), QStringLiteral("EM CHAMADA"));
        const QVariantList rows = home->callPanel()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toMap().value("value").toString(), textOf(call["contact_name"]));
        QCOMPARE(rows[1].toMap().value("value").toString(), textOf(call["phone"]));
        QCOMPARE(home->callPanel()->detailsLabel(),
                 QStringLiteral("Ver dados do cliente (%1)").arg(call["fields"].size()));

        // The first form of the campaign, with every kind of field.
        QVERIFY(QTest::qWaitFor([&] { return home->form()->shown() && !home->form()->loading(); }, 5000));
        QStringList types;
        for (const FormField &f : home->form()->fieldList())
            types << f.type;
        QCOMPARE(types, QStringList({"LABEL", "LIST", "DATE", "NUMBER", "TEXT"}));
        QQuickItem *save = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (save = button(*m_app, QStringLiteral("Salvar tabulacao"))); }));
        click(*m_app, save);
        QVERIFY(noticed(QStringLiteral("Preencha: Resultado")));

        home->form()->setValue(QStringLiteral("221"), QStringLiteral("Renovou"));
        home->form()->setValue(QStringLiteral("222"), QStringLiteral("2027-01-05"));
        home->form()->setValue(QStringLiteral("223"), QStringLiteral("120"));
        home->form()->setValue(QStringLiteral("224"), QStringLiteral(" ligar a tarde "));
        click(*m_app, save);
        QVERIFY(noticed(QStringLiteral("Tabulacao salva.")));
        // In real time the saved form is gone; polling loads it again for the call still up.
        if (home->following()->realtime()) QVERIFY(!home->form()->shown());

        const Json saved = m_sim->control("GET", "/dispositions").data();
        QCOMPARE(saved.size(), size_t(1));
        QVERIFY(saved[0]["call_id"] == call["call_id"]);
        QCOMPARE(
            QString::fromStdString(saved[0]["form"].dump()),
            QStringLiteral(R"({"221":"Renovou","222":"2027-01-05","223":"120","224":" ligar a tarde "})"));
        QVERIFY(saved[0]["end_call"] == Json(false));

        // The customer hangs up: the call leaves the panel.
        m_sim->control("POST", "/hangup", Json::object());
        QVERIFY(QTest::qWaitFor([&] { return !home->hasCall(); }, 5000));
        QCOMPARE(home->statusWord(), QStringLiteral("DISPONIVEL"));
    }

private slots:
    void initTestCase()
    {
        if (!QFileInfo::exists(SimProcess::binary())) QSKIP("norvi-sim is not built");
        m_warnings = std::make_unique<QmlWarnings>();
        m_clock =
            std::make_unique<ScaledClock>(0.1); // the splash, the polls and ECCP's intervals ten times faster
    }

    void init()
    {
        m_sim = std::make_unique<SimProcess>();
        // The agent's PIN wait long enough to be seen on a loaded machine.
        QVERIFY2(m_sim->start(kHost, {QStringLiteral("--pin-wait-ms"), QStringLiteral("1000")}),
                 qPrintable(m_sim->output()));
    }

    void cleanup()
    {
        m_app.reset();
        m_sim.reset();
    }

    void cleanupTestCase() { m_clock.reset(); }

    // A call, then its row in the history, its recording played through the page's button,
    // sought and closed; the day's report counts it.
    void callThenItsHistoryRecordingAndTheDaysReport()
    {
        MpvPlayer::audioOutput() = QStringLiteral("null");
        HomeScreen *home = openConsole(false);
        QVERIFY(home);
        const Json call = m_sim->control("POST", "/ring", {{"kind", "inbound"}}).data();
        QVERIFY(QTest::qWaitFor([&] { return home->hasCall(); }, 5000));
        QTest::qWait(1500);
        m_sim->control("POST", "/hangup", Json::object());
        QVERIFY(QTest::qWaitFor([&] { return !home->hasCall(); }, 5000));

        home->runMenuAction(QStringLiteral("history"));
        auto *history = waitForTop<HistoryScreen>(*m_app);
        QVERIFY(history);
        QVERIFY(QTest::qWaitFor([&] { return history->list()->state() == LoadedList::State::Items; }, 5000));
        const QVariantMap row = history->list()->items().first().toMap();
        QCOMPARE(row.value("id").toLongLong(), call["call_id"].get<qint64>());
        QCOMPARE(row.value("phone").toString(), textOf(call["phone"]));
        QVERIFY(row.value("hasRecording").toBool());

        QQuickItem *play = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            return (play = findAccessible(m_app->window()->contentItem(), QStringLiteral("Ouvir gravacao")));
        }));
        click(*m_app, play);
        Dialogs *dialogs = m_app->dialogs();
        QVERIFY(
            QTest::qWaitFor([&] { return dialogs->top() && dialogs->top()->kind() == "audioPlayer"; }, 5000));
        QPointer<AudioPlayerSheet> sheet =
            qobject_cast<AudioPlayerSheet *>(dialogs->top()->params().value("sheet").value<QObject *>());
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("Gravação · ") + textOf(call["phone"]));
        // Playing may start before the length is known: the length is what is waited for.
        QVERIFY(QTest::qWaitFor([&] { return sheet->durationMs() > 0 || !sheet->error().isEmpty(); }, 10000));
        QCOMPARE(sheet->error(), QString());
        QVERIFY(sheet->ready());
        QVERIFY(sheet->durationMs() >= 1000);
        sheet->endDrag(1000);
        QVERIFY(QTest::qWaitFor([&] { return sheet->positionMs() >= 1000; }, 5000));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return dialogs->count() == 0 && sheet.isNull(); }, 5000));
        QCOMPARE(m_app->stack()->top(), history);

        history->close();
        QVERIFY(QTest::qWaitFor([&] { return m_app->stack()->top() == home; }));
        home->runMenuAction(QStringLiteral("report"));
        auto *report = waitForTop<AgentReportScreen>(*m_app);
        QVERIFY(report);
        QVERIFY(QTest::qWaitFor([&] { return report->report()->state() == LoadedList::State::Items; }, 5000));
        QStringList cards;
        for (const QVariant &card : report->report()->items().first().toMap().value("cards").toList())
            cards << card.toMap().value("label").toString() + "=" + card.toMap().value("value").toString();
        QVERIFY2(cards.contains("Atendidas=1") && cards.contains("Total chamadas=1"),
                 qPrintable(cards.join(", ")));
        QCOMPARE(m_warnings->take(), QStringList());
    }

    void firstRunToSavedDispositionInRealTime()
    {
        startFreshApp();
        signInAndConnect(true);
        // What the console sent on the way, in order, as the sim saw it.
        QStringList seen;
        for (const Json &e : m_sim->requests())
            if (e["channel"] == "rest") seen << textOf(e["method"]) + u' ' + textOf(e["path"]);
        QCOMPARE(seen.mid(0, 5), QStringList({"GET /health", "GET /extensions", "POST /auth/login",
                                              "POST /auth/login", "POST /agentlogin"}));
        HomeScreen *home = console(true);
        QVERIFY(home);
        takeCallAndSaveForm(home);
        QCOMPARE(m_warnings->take(), QStringList());
    }

    void firstRunToSavedDispositionByPolling()
    {
        startFreshApp();
        signInAndConnect(false);
        HomeScreen *home = console(false);
        QVERIFY(home);
        QCOMPARE(home->following()->hint(), QStringLiteral("Atualizacao por API"));
        takeCallAndSaveForm(home);
        QCOMPARE(m_warnings->take(), QStringList());
    }

    void agentLoggedOutBySimLeavesForTheConnectScreen()
    {
        startFreshApp();
        signInAndConnect(true);
        HomeScreen *home = console(true);
        QVERIFY(home);
        QCOMPARE(m_sim->control("POST", "/logout", {{"agent", "9001"}}).status, 200);
        QVERIFY(noticed(QStringLiteral("Voce foi desconectado do callcenter.")));
        auto *connect = waitForTop<ConnectScreen>(*m_app);
        QVERIFY(connect);
        QCOMPARE(connect->actionLabel(), QStringLiteral("Entrar no ramal 2001"));
        QCOMPARE(m_warnings->take(), QStringList());
    }

    void consoleFollowsTheAgentInRealTime()
    {
        HomeScreen *home = openConsole(true);
        QVERIFY(home);
        QCOMPARE(home->following()->hint(), QStringLiteral("Tempo real (ECCP)"));
        takeCallAndSaveForm(home);
        QCOMPARE(m_warnings->take(), QStringList());
    }

    void consolePollsWithoutEccpAccount()
    {
        HomeScreen *home = openConsole(false);
        QVERIFY(home);
        QCOMPARE(home->following()->realtime(), false);
        QCOMPARE(home->following()->hint(), QStringLiteral("Atualizacao por API"));
        takeCallAndSaveForm(home);
        // No ECCP at all: the console read the current call from the backend instead.
        int eccp = 0, polls = 0;
        for (const Json &e : m_sim->requests()) {
            if (e["channel"] == "eccp") ++eccp;
            if (textOf(e.value("path", Json(""))) == QStringLiteral("/cclive/9001/currentcall")) ++polls;
        }
        QCOMPARE(eccp, 0);
        QVERIFY2(polls >= 2, qPrintable(QString::number(polls))); // read again and again
        QCOMPARE(m_warnings->take(), QStringList());
    }
    void realConsoleBesideTheRealSim()
    {
        const QString console = qEnvironmentVariable("NORVI_CONSOLE_BIN");
        if (!QFileInfo::exists(console)) QSKIP("NORVI_CONSOLE_BIN does not name the console");
        if (!QFileInfo::exists(SimProcess::binary())) QSKIP("norvi-sim is not built");
        if (!DesktopSession::missingTools().isEmpty())
            QSKIP(qPrintable(QStringLiteral("missing: ") + DesktopSession::missingTools().join(u' ')));

        SimProcess &sim = *m_sim;
        const Json session = sim.api("POST", "/auth/login",
                                     {{"username", SimProcess::user}, {"password", SimProcess::password}})
                                 .data();
        QCOMPARE(textOf(session["agent_number"]), QStringLiteral("9001"));

        // One console per workstation: another one still running would take this start over.
        QVERIFY2(QTest::qWaitFor(
                     [] {
                         QTcpSocket probe;
                         probe.connectToHost(QStringLiteral("127.0.0.1"), 47615);
                         return !probe.waitForConnected(200);
                     },
                     30000),
                 "another console holds the single-instance port");
        DesktopSession desktop;
        QVERIFY(desktop.startDisplay());
        QVERIFY2(desktop.startConsole(
                     console, QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--seed-console-store"), sim.baseUrl(),
                      QString::fromLatin1(SimProcess::apiKey), QString::fromLatin1(SimProcess::eccpUser),
                      QString::fromLatin1(SimProcess::eccpPassword), QString::fromStdString(session.dump())}),
                 qPrintable(desktop.output()));

        // With a saved session the console opens on the connect screen after the splash. A sanitized
        // console can take long to show its first window on a busy machine.
        QString window;
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return !(window = desktop.findWindow(QStringLiteral("NORVI RADAVAZORO"))).isEmpty(); },
                45000),
            qPrintable(desktop.output()));
        QTest::qWait(2500); // the splash shows for 1.6 s

        // The agent presses "Entrar no ramal 2001": the full-width button under the mode choice.
        // Its height depends on fonts, so walk up from below it until the sim sees the login.
        // A slow machine may still show the splash: walk again until the button answers.
        const bool loginSent = QTest::qWaitFor(
            [&] {
                return desktop.clickUpwardsUntil(window, 215, 560, 150, [&] {
                    return !entries(sim.requests(), "rest", QStringLiteral("/agentlogin")).isEmpty();
                });
            },
            20000);
        QVERIFY2(loginSent, qPrintable(desktop.output()));
        const QList<Json> login = entries(sim.requests(), "rest", QStringLiteral("/agentlogin"));
        QCOMPARE(login.size(), 1);
        QCOMPARE(textOf(login[0]["method"]), QStringLiteral("POST"));
        QCOMPARE(login[0]["body"].dump(), Json({{"ramal", "2001"}}).dump());
        QVERIFY(login[0]["key_ok"] == Json(true));

        // The PIN is typed; the console follows the agent over ECCP, polling every 1.5 s.
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return entries(sim.requests(), "eccp", QStringLiteral("getagentstatus")).size() >= 7; },
                25000),
            qPrintable(desktop.output()));
        const Json log = sim.requests();
        const QList<Json> eccpLogin = entries(log, "eccp", QStringLiteral("login"));
        QVERIFY(!eccpLogin.isEmpty());
        QCOMPARE(textOf(eccpLogin[0]["params"]["username"]), QString::fromLatin1(SimProcess::eccpUser));
        const QList<Json> polls = entries(log, "eccp", QStringLiteral("getagentstatus"));
        QList<qint64> gaps;
        for (qsizetype i = 1; i < polls.size(); ++i) {
            QCOMPARE(textOf(polls[i]["params"]["agent_number"]), QStringLiteral("Agent/9001"));
            gaps.append(polls[i]["at_ms"].get<qint64>() - polls[i - 1]["at_ms"].get<qint64>());
        }
        std::sort(gaps.begin(), gaps.end());
        const qint64 median = gaps[gaps.size() / 2];
        QVERIFY2(median >= 1200 && median <= 1800,
                 qPrintable(QStringLiteral("median gap %1 ms").arg(median)));
        // Logged in on the sim's side too.
        QCOMPARE(textOf(sim.api("GET", "/cclive/9001").data()["status"]["status"]), QStringLiteral("online"));
    }
};

int main(int argc, char *argv[])
{
    // Run again inside the console's desktop session to seed its store.
    if (const int seeded = DesktopSession::seedConsoleStoreMain(argc, argv); seeded >= 0) return seeded;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const int fontId = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    if (fontId >= 0) Theme::instance()->setIconFont(QFontDatabase::applicationFontFamilies(fontId).value(0));
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_end_to_end.moc"
