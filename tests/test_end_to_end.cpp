// The whole console against the simulated call center: the application object with its real
// pages (offscreen) driven through the agent's day, and the real program beside the real sim,
// clicked on a throw-away desktop.
#include "app_config.h"
#include "desktop_session.h"
#include "home_screen.h"
#include "keychain_store.h"
#include "norvi_app.h"
#include "qml_warnings.h"
#include "routes.h"
#include "sim_process.h"
#include "splash_screen.h"
#include "test_support.h"
#include "theme.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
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


} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warnings;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<NorviApp> m_app;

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
        m_app->stack()->resetTo(makeConsoleScreen(m_app->config(), *m_app->api(), auth));
        return console(withEccpAccount);
    }

    // The console that replaced the connect screen, following the agent.
    HomeScreen *console(bool realtime)
    {
        auto *home = waitForTop<HomeScreen>(*m_app);
        if (!home) return nullptr;
        if (!QTest::qWaitFor([&] { return home->statusWord() == QStringLiteral("DISPONIVEL"); }, 5000))
            return nullptr;
        if (realtime && !QTest::qWaitFor([&] { return home->realtime(); }, 5000)) return nullptr;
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
        const QVariantList rows = home->callRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toMap().value("value").toString(), textOf(call["contact_name"]));
        QCOMPARE(rows[1].toMap().value("value").toString(), textOf(call["phone"]));
        QCOMPARE(home->detailsLabel(),
                 QStringLiteral("Ver dados do cliente (%1)").arg(call["fields"].size()));

        // The first form of the campaign, with every kind of field.
        QVERIFY(QTest::qWaitFor([&] { return home->formShown() && !home->formLoading(); }, 5000));
        QStringList types;
        for (const FormField &f : home->formFields())
            types << f.type;
        QCOMPARE(types, QStringList({"LABEL", "LIST", "DATE", "NUMBER", "TEXT"}));
        QQuickItem *save = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (save = button(*m_app, QStringLiteral("Salvar tabulacao"))); }));
        click(*m_app, save);
        QVERIFY(noticed(QStringLiteral("Preencha: Resultado")));

        home->setFormValue(QStringLiteral("221"), QStringLiteral("Renovou"));
        home->setFormValue(QStringLiteral("222"), QStringLiteral("2027-01-05"));
        home->setFormValue(QStringLiteral("223"), QStringLiteral("120"));
        home->setFormValue(QStringLiteral("224"), QStringLiteral(" ligar a tarde "));
        click(*m_app, save);
        QVERIFY(noticed(QStringLiteral("Tabulacao salva.")));
        QVERIFY(!home->formShown() || home->formCall()->callId != parseInteger(textOf(call["call_id"])));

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
        SplashScreen::showMs() = 50;
        HomeScreen::intervalScale() = 0.05;            // the console's 1.5 s and 2 s in 75 and 100 ms
    }

    void init()
    {
        m_sim = std::make_unique<SimProcess>();
        QVERIFY2(m_sim->start(kHost, {QStringLiteral("--pin-wait-ms"), QStringLiteral("300")}),
                 qPrintable(m_sim->output()));
    }

    void cleanup()
    {
        m_app.reset();
        m_sim.reset();
    }


    void consoleFollowsTheAgentInRealTime()
    {
        HomeScreen *home = openConsole(true);
        QVERIFY(home);
        QCOMPARE(home->realtimeHint(), QStringLiteral("Tempo real (ECCP)"));
        takeCallAndSaveForm(home);
        QCOMPARE(m_warnings->take(), QStringList());
    }

    void consolePollsWithoutEccpAccount()
    {
        HomeScreen *home = openConsole(false);
        QVERIFY(home);
        QCOMPARE(home->realtime(), false);
        QCOMPARE(home->realtimeHint(), QStringLiteral("Atualizacao por API"));
        takeCallAndSaveForm(home);
        // No ECCP at all: the console read the current call from the backend instead.
        int eccp = 0, polls = 0;
        for (const Json &e : m_sim->requests()) {
            if (e["channel"] == "eccp") ++eccp;
            if (textOf(e.value("path", Json(""))) == QStringLiteral("/cclive/9001/currentcall")) ++polls;
        }
        QCOMPARE(eccp, 0);
        QVERIFY(polls > 3);
        QCOMPARE(m_warnings->take(), QStringList());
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
