// The window shell in process: the QML window and splash page load without warnings, Escape
// closes dialogs and pushed screens but never the bottom screen, closing hides into the tray or,
// with no tray, asks, and the theme.
#include "console_fixture.h"
#include "form_drafts.h"
#include "home_screen.h"
#include "norvi_app.h"
#include "qml_warnings.h"
#include "quick_items.h"
#include "routes.h"
#include "scaled_clock.h"
#include "splash_screen.h"
#include "test_app.h"
#include "test_support.h"
#include "theme.h"
#include "window_util.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

class TestNorviApp : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warningsHolder;
    QmlWarnings &warnings() { return *m_warningsHolder; }
    ScaledClock m_still{ScaledClock::still}; // the splash stays for these tests
    std::unique_ptr<NorviApp> m_app;
    bool m_trayHost = true; // a tray icon is made at start; the close tests take the host away
    QList<int> m_exits;     // how the process would have left

private slots:
    void initTestCase()
    {
        m_warningsHolder = std::make_unique<QmlWarnings>(); // after QTest installed its own handler
        NorviApp::trayHost() = [this] { return m_trayHost; };
        NorviApp::processExit() = [this](int code) { m_exits.append(code); };
        TestConfig t;
        m_app = std::make_unique<NorviApp>(std::move(t.config), std::nullopt);
        m_app->start(true);
        QVERIFY(m_app->window());
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    }

    void windowAndSplash()
    {
        QQuickWindow *window = m_app->window();
        QCOMPARE(window->title(), QString("NORVI RADAVAZORO"));
        QCOMPARE(window->size(), QSize(430, 700));
        QCOMPARE(m_app->stack()->depth(), 1);
        QVERIFY(qobject_cast<SplashScreen *>(m_app->stack()->top()));
        QTest::qWait(100);
        QCOMPARE(m_app->window()->contentItem()->findChildren<QObject *>().isEmpty(), false);
        QCOMPARE(warnings().take(), QStringList());
    }

    void escapeClosesDialogsAndPushedScreensOnly()
    {
        ScreenStack *stack = m_app->stack();
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QCOMPARE(stack->depth(), 1); // the bottom screen stays

        std::optional<bool> confirmed;
        auto ask = [&]() -> QCoro::Task<> {
            confirmed = co_await m_app->dialogs()->confirm("Encerrar?", "Deseja encerrar o turno?");
        };
        auto asking = ask();
        QVERIFY(waitUntil([&] { return m_app->dialogs()->count() == 1; }));
        QVERIFY(waitForRest());                                              // the dialog draws
        QTest::keyClick(m_app->window(), Qt::Key_Escape, Qt::ShiftModifier); // not a plain Escape
        QTest::qWait(20);
        QCOMPARE(m_app->dialogs()->count(), 1);
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return confirmed.has_value(); }));
        QCOMPARE(*confirmed, false);
        QCOMPARE(stack->depth(), 1);

        std::optional<QVariant> result;
        auto pushOne = [&]() -> QCoro::Task<> {
            result = co_await stack->push(new SplashScreen(m_app->config(), std::nullopt, *m_app->api()));
        };
        auto pushing = pushOne();
        QCOMPARE(stack->depth(), 2);
        QTest::qWait(50);
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QCOMPARE(stack->depth(), 1);
        QVERIFY(!result->isValid());
        QVERIFY(waitForRest());
        QCOMPARE(warnings().take(), QStringList());
    }

    void chooseDialogResolvesFromThePage()
    {
        std::optional<int> chosen = -1;
        auto ask = [&]() -> QCoro::Task<> {
            QStringList options{"Vendas", "Cobranca"};
            chosen = co_await m_app->dialogs()->choose("Campanha", options);
        };
        auto asking = ask();
        QVERIFY(waitUntil([&] { return m_app->dialogs()->count() == 1; }));
        m_app->dialogs()->top()->resolve(1);
        QVERIFY(waitUntil([&] { return chosen != std::optional<int>(-1); }));
        QCOMPARE(chosen, std::optional<int>(1));
        QVERIFY(waitForRest());
        QCOMPARE(warnings().take(), QStringList());
    }

    void closeButtonHides()
    {
        QQuickWindow *window = m_app->window();
        QVERIFY(window->isVisible());
        window->close();
        QVERIFY(!window->isVisible());
        QCOMPARE(m_app->stack()->depth(), 1); // still running behind the tray
        popWindowToFront();
        QVERIFY(window->isVisible());
    }

    void themeColours()
    {
        QCOMPARE(colorForKey(QString("Verde")), QColor(0xFF19B552));
        QCOMPARE(colorForKey(QString("Grafite")), QColor(0xFF334155));
        QCOMPARE(colorForKey(QString("verde")), QColor(0xFF6C5CE7));
        QCOMPARE(colorForKey(std::nullopt), QColor(0xFF6C5CE7));
        QCOMPARE(themeColorTable().size(), 7);

        Theme *theme = Theme::instance();
        theme->setSeedImmediately(colorForKey(QString("Roxo NORVI")));
        const QColor before = theme->primaryContainer();
        QList<QColor> drawn;
        const auto watch =
            connect(theme, &Theme::paletteChanged, this, [&] { drawn.append(theme->shown()); });
        theme->setSeed(colorForKey(QString("Laranja")));
        QCOMPARE(theme->seed(), QColor(0xFFEA580C)); // the observable value changes at once
        QVERIFY(waitUntil([&] { return theme->shown() == QColor(0xFFEA580C); }, 5000));
        disconnect(watch);
        // Eased: colours between the two were drawn on the way.
        QVERIFY(std::any_of(drawn.begin(), drawn.end(), [](const QColor &c) {
            return c != QColor(0xFF6C5CE7) && c != QColor(0xFFEA580C);
        }));
        QVERIFY(theme->primaryContainer() != before);
        QCOMPARE(theme->primary(), QColor(0xFFEA580C));
    }

    // Last: its final row leaves the application. Without a tray nothing could show a hidden
    // window again, so closing asks; "Minimizar" minimises, Escape leaves the window as it was,
    // "Sair" leaves like the tray's "Sair". The console runs on until then.
    void closeWithoutTray_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<bool>("quits");
        QTest::newRow("Minimizar") << "Minimizar" << true << false;
        QTest::newRow("Escape") << "Escape" << false << false;
        QTest::newRow("Sair") << "Sair" << false << true;
    }

    void closeWithoutTray()
    {
        QFETCH(QString, press);
        QFETCH(bool, minimised);
        QFETCH(bool, quits);
        QQuickWindow *window = m_app->window();
        popWindowToFront();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        m_trayHost = false;
        QSignalSpy quitting(m_app.get(), &NorviApp::quitting);

        window->close();
        QVERIFY(waitUntil([&] { return m_app->dialogs()->count() == 1; }));
        QVERIFY(window->isVisible());
        const QVariantMap asked = m_app->dialogs()->top()->params();
        QCOMPARE(m_app->dialogs()->top()->kind(), QString("confirm"));
        QCOMPARE(asked["title"].toString(), QString("Fechar"));
        QCOMPARE(asked["text"].toString(),
                 QString("Sem bandeja do sistema: minimizar mantem o console aberto."));
        QCOMPARE(asked["okLabel"].toString(), QString("Sair"));
        QCOMPARE(asked["cancelLabel"].toString(), QString("Minimizar"));
        window->close(); // once asked, a second close asks nothing more
        QTest::qWait(50);
        QCOMPARE(m_app->dialogs()->count(), 1);

        if (press == "Escape") {
            QTest::keyClick(window, Qt::Key_Escape);
        } else {
            QQuickItem *root = window->contentItem(); // the popups hang below it too
            QQuickItem *button = nullptr;
            QVERIFY(waitUntil([&] { return (button = findShownText(root, press)) != nullptr; }));
            QMetaObject::invokeMethod(button, "clicked");
        }
        QVERIFY(waitUntil([&] { return m_app->dialogs()->count() == 0; }));
        // The answer is acted on once the asking resumes.
        const auto settled = [&] {
            return bool(window->windowStates() & Qt::WindowMinimized) == minimised &&
                   window->isVisible() == !quits && quitting.size() == (quits ? 1 : 0);
        };
        QVERIFY(waitUntil(settled));
        QTest::qWait(100);
        QVERIFY(settled());
        // Leaving closes every screen first, then the process goes with exit code 0.
        QCOMPARE(m_app->stack()->depth(), quits ? 0 : 1);
        // (the splash's own wait holds the exit up to the bound)
        QVERIFY(waitUntil([&] { return m_exits.size() == (quits ? 1 : 0); }, NorviApp::kQuitDrainMs + 1000));
        QVERIFY(waitForRest());
        QCOMPARE(warnings().take(), QStringList());
    }

    // Typed into the form, then the console is ended at once: the whole text is in the store when
    // the process leaves, even with a slow keyring or a backend that holds a read; the wait is bounded.
    void quitStoresTheLastKeystrokes_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("heldRead");
        QTest::newRow("Sair, slow keyring") << "tray" << false;
        QTest::newRow("signal, read held") << "signal" << true;
        QTest::newRow("session ends") << "session" << false;
    }
    void quitStoresTheLastKeystrokes()
    {
        QFETCH(QString, way);
        QFETCH(bool, heldRead);
        m_app.reset();
        m_exits.clear();
        FakeBackend backend;
        backend.fallback(ScriptedAnswer::json(Json::object()));
        backend.on("GET", kLive + "/pendingtab", ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(liveCall()));
        backend.on("GET", "/norvi-api/ccforms/9",
                   ScriptedAnswer::json(
                       Json::parse(R"({"data":{"fields":[{"id":1,"label":"Obs","type":"TEXT"}]}})")));
        TestConfig t = TestConfig::configured(backend.baseUrl());
        MemoryStore *store = t.store;
        m_app = std::make_unique<NorviApp>(std::move(t.config), agentAuth());
        m_app->start(true);
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
        ScaledClock clock(0.05); // the console's polls; the splash still waits on the still clock
        m_app->stack()->resetTo(makeHomeScreen(m_app->config(), *m_app->api(), agentAuth()));
        auto *home = qobject_cast<HomeScreen *>(m_app->stack()->top());
        QVERIFY(home);
        QVERIFY(waitUntil([&] { return home->form()->shown() && !home->form()->loading(); }));

        store->delayMs = 300; // the keyring answers slowly from now on
        if (heldRead) {
            ScriptedAnswer held = ScriptedAnswer::json(liveCall());
            held.delayMs = 10000;
            backend.on("GET", kLive + "/currentcall", held);
            const int reads = backend.count("GET", kLive + "/currentcall");
            QVERIFY(waitUntil([&] { return backend.count("GET", kLive + "/currentcall") > reads; }));
        }
        home->form()->setValue(QStringLiteral("1"), QStringLiteral("cliente pediu retorno amanha"));
        QTest::qWait(50);
        QElapsedTimer quitting;
        quitting.start();
        if (way == "tray")
            m_app->onTrayMenuItemClick(QStringLiteral("exit"));
        else if (way == "signal")
            m_app->quit(); // what the termination handler calls
        else
            m_app->quitAndWait();
        if (way == "session") QCOMPARE(m_exits, QList<int>{0}); // drained before the platform goes on
        QVERIFY(waitUntil([&] { return !m_exits.isEmpty(); }, 10000));
        // Bounded; and with nothing held, the console does not wait for the bound at all.
        const qint64 took = quitting.elapsed();
        QVERIFY2(took < (heldRead ? NorviApp::kQuitDrainMs + 1000 : NorviApp::kQuitDrainMs - 500),
                 qPrintable(QString::number(took)));
        QCOMPARE(m_exits, QList<int>{0});
        QCOMPARE(m_app->stack()->depth(), 0);

        // Started again over the same store: the whole text is there.
        store->delayMs = 0;
        AppConfig restarted(std::make_unique<BorrowedStore>(store));
        awaitTask(restarted.load());
        FormDrafts drafts(restarted);
        QCOMPARE(awaitTask(drafts.read(55)), (QMap<qint64, QString>{{1, "cliente pediu retorno amanha"}}));
        m_app.reset();
        QCOMPARE(warnings().take(), QStringList());
    }

    void cleanupTestCase() { m_app.reset(); }

private:
};

NORVI_WINDOW_TEST_MAIN(TestNorviApp)
#include "test_norvi_app.moc"
