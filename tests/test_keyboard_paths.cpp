// The keyboard alone, on the real window offscreen: Tab walks every screen's controls in reading
// order and comes back round (Shift+Tab the same way back), the control the keyboard reached is
// ringed and a clicked one is not, list rows move with the arrows and act with Enter, and the
// console's figures read as label and value.
#include "console_window.h"
#include "dialogs.h"
#include "fake_backend.h"
#include "history_screen.h"
#include "quick_items.h"
#include "schedule_screen.h"
#include "test_app.h"
#include "test_support.h"
#include "theme.h"
#include "wall_clock.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace {

enum class Shown { Configuration, Login, Connect, ConsoleIdle, ConsoleCall, Schedule };

using J = nlohmann::ordered_json;

J profile()
{
    return {{"username", "ana"},    {"ramal", "2001"},      {"agent_number", "9001"},
            {"agent_exists", true}, {"agent_active", true}, {"agent_name", "Ana Paula"}};
}

const char *kCall = R"({"data":{"call_id":55,"campaign_id":3,"form_ids":[9],"phone":"11955550101",
    "contact_name":"Cliente Ficticio","fields":{"Cidade":"Curitiba"}}})";

const char *kForm = R"({"data":{"fields":[{"id":1,"label":"Observacao","type":"TEXT"},
    {"id":2,"label":"Resultado","type":"LIST","options":["Venda","Recusa"]}]}})";

const char *kHistory = R"({"data":{"calls":[
    {"id":31,"phone":"1199","campaign":"Vendas","start_time":"2030-03-07 10:00","duration":75,
     "status":"ANSWERED","has_recording":0,"fields":{"Nome":"Ana"}},
    {"id":32,"phone":"1288","status":"NOANSWER","has_recording":0},
    {"id":33,"phone":"1377","status":"NOANSWER","has_recording":0}]}})";

// What a screen reader says for the item with the keyboard's focus: its own name, or that of
// the nearest named item around it (a field's inner editor).
QString focusedName(QQuickWindow *window)
{
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem())
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item)) {
            const QString name = iface->text(QAccessible::Name);
            if (!name.isEmpty()) return name;
        }
    return {};
}

// The focus ring drawn for `control` (its own, or its list's on the current row), if shown.
bool ringShown(QQuickItem *control)
{
    return findVisual(control, [](QQuickItem *item) {
               return QByteArray(item->metaObject()->className()).startsWith("FocusRing") &&
                      item->isVisible();
           }) != nullptr;
}

// WCAG contrast between two colours.
double contrast(const QColor &a, const QColor &b)
{
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto luminance = [&](const QColor &c) {
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One screen of the application on the real window, opened as the agent reaches it.
struct Opened
{
    FakeBackend backend;
    std::unique_ptr<NorviApp> app;          // the sign-in screens
    std::unique_ptr<ConsoleWindow> console; // the console and the pages above it

    QQuickWindow *window() const { return console ? console->window : app->window(); }
    QQuickItem *root() const { return window()->contentItem(); }

    bool open(Shown screen)
    {
        backend.on("GET", "/norvi-api/health", ScriptedAnswer::json({{"status", "ok"}}));
        backend.on("GET", "/norvi-api/extensions", ScriptedAnswer::json({{"data", J::array()}}));
        backend.on("GET", "/norvi-api/cclive/9001",
                   ScriptedAnswer::json({{"data", {{"status", "offline"}}}}));
        ConsoleWindow::serveIdle(backend);
        switch (screen) {
        case Shown::Configuration: {
            TestConfig test;
            app = startTestApp(test);
            break;
        }
        case Shown::Login: {
            TestConfig test = TestConfig::configured(backend.baseUrl());
            app = startTestApp(test);
            break;
        }
        case Shown::Connect: {
            TestConfig test = TestConfig::configured(backend.baseUrl());
            app = startTestApp(test, AuthResult::fromJson(profile()));
            break;
        }
        case Shown::ConsoleIdle:
        case Shown::ConsoleCall:
        case Shown::Schedule: {
            if (screen != Shown::ConsoleIdle)
                backend.on("GET", "/norvi-api/cclive/1001/currentcall",
                           ScriptedAnswer::json(Json::parse(kCall)));
            backend.on("GET", "/norvi-api/ccforms/9", ScriptedAnswer::json(Json::parse(kForm)));
            TestConfig t = TestConfig::configured(backend.baseUrl());
            console = std::make_unique<ConsoleWindow>(std::move(t.config));
            if (!console->open()) return false;
            const char *shown = screen == Shown::ConsoleIdle ? "Aguardando chamada..." : "Cliente Ficticio";
            if (!waitUntil([&] { return pageShowsText(root(), shown); })) return false;
            if (screen == Shown::ConsoleCall &&
                !waitUntil([&] { return findNamed(window(), "formField_2"); }))
                return false;
            if (screen == Shown::Schedule) {
                console->home->openSchedule();
                if (!waitUntil([&] { return qobject_cast<ScheduleScreen *>(console->app.stack()->top()); }))
                    return false;
            }
            break;
        }
        }
        window()->resize(430, 1100); // every control in view
        return QTest::qWaitForWindowExposed(window()) && waitForRest(window());
    }
};

} // namespace

Q_DECLARE_METATYPE(Shown)

class TestKeyboardPaths : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warnings;

private slots:
    void initTestCase()
    {
        WallClock::set([] { return QDateTime(QDate::currentDate(), QTime(10, 0, 30)); });
        m_warnings = prepareConsolePages();
    }
    void cleanupTestCase() { WallClock::set({}); }
    void cleanup() { QCOMPARE(m_warnings->take(), QStringList()); }

    // From the screen's first focus, Tab stops at each control once, in reading order, and comes
    // back to the first; Shift+Tab walks the same round backwards. A control left out, one Tab
    // cannot leave, or one never reached changes the round.
    void tabWalksEveryControlAndComesBack_data()
    {
        QTest::addColumn<Shown>("screen");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("configuration") << Shown::Configuration
                                       << QStringList{"URL do sistema",
                                                      "Chave de API (X-API-Key)",
                                                      "Usuario ECCP",
                                                      "Senha ECCP",
                                                      "Roxo NORVI",
                                                      "Verde",
                                                      "Azul",
                                                      "Ciano",
                                                      "Laranja",
                                                      "Rosa",
                                                      "Grafite",
                                                      "Atualizar",
                                                      "Validar e continuar"};
        QTest::newRow("login") << Shown::Login << QStringList{"Usuario", "Senha", "Entrar", "Configuracao"};
        QTest::newRow("connect") << Shown::Connect
                                 << QStringList{"Entrar no ramal 2001", "Trocar agente", "Ramal", "Externo"};
        QTest::newRow("console without a call")
            << Shown::ConsoleIdle << QStringList{"Script ao lado", "Agendar",           "Nova chamada",
                                                 "Menu",           "Pausar, atalho F6", "Encerrar"};
        QTest::newRow("console with a call") << Shown::ConsoleCall
                                             << QStringList{"Info da chamada",
                                                            "Script ao lado",
                                                            "Agendar",
                                                            "Nova chamada",
                                                            "Menu",
                                                            "Ver dados do cliente (1)",
                                                            "Desligar",
                                                            "Transferir, atalho F7",
                                                            "Observacao",
                                                            "Resultado",
                                                            "Salvar tabulacao",
                                                            "Pausar, atalho F6",
                                                            "Encerrar"};
        QTest::newRow("schedule") << Shown::Schedule
                                  << QStringList{"Telefone",
                                                 "Nome (opcional)",
                                                 "Agendar",
                                                 "Voltar",
                                                 "Escolher data, " +
                                                     QDate::currentDate().toString(Qt::ISODate),
                                                 "Escolher horario, 11:00:00",
                                                 "Reservar para mim (mesmo agente)"};
    }
    void tabWalksEveryControlAndComesBack()
    {
        QFETCH(Shown, screen);
        QFETCH(QStringList, order);
        Opened opened;
        QVERIFY(opened.open(screen));
        QQuickWindow *window = opened.window();

        // The first focus: where the page puts it, else where the first Tab lands.
        if (!window->activeFocusItem() || !window->activeFocusItem()->activeFocusOnTab())
            QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *first = window->activeFocusItem();
        QVERIFY(first);
        QStringList forward{focusedName(window)};
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            if (window->activeFocusItem() == first) break;
            forward << focusedName(window);
        }
        QCOMPARE(window->activeFocusItem(), first);
        QCOMPARE(forward, order);

        QStringList backward;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
            if (window->activeFocusItem() == first) break;
            backward << focusedName(window);
        }
        QCOMPARE(window->activeFocusItem(), first);
        QStringList reversed = order.mid(1);
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(backward, reversed);
    }
    // Reached with Tab, a control is ringed; pressed with the mouse, the same control is not.
    void ringFollowsTheKeyboardNotTheMouse_data()
    {
        QTest::addColumn<Shown>("screen");
        QTest::addColumn<QString>("control");
        QTest::newRow("filled button") << Shown::Login << QStringLiteral("Entrar");
        QTest::newRow("icon button") << Shown::Login << QStringLiteral("Configuracao");
        QTest::newRow("text button") << Shown::Connect << QStringLiteral("Trocar agente");
        QTest::newRow("segmented part") << Shown::Connect << QStringLiteral("Externo");
        QTest::newRow("outlined button") << Shown::ConsoleCall << QStringLiteral("Transferir, atalho F7");
        QTest::newRow("drop-down") << Shown::ConsoleCall << QStringLiteral("Resultado");
        QTest::newRow("console's bar button") << Shown::ConsoleIdle << QStringLiteral("Pausar, atalho F6");
    }
    void ringFollowsTheKeyboardNotTheMouse()
    {
        QFETCH(Shown, screen);
        QFETCH(QString, control);
        Opened opened;
        QVERIFY(opened.open(screen));
        QQuickWindow *window = opened.window();
        QQuickItem *item = findAccessible(opened.root(), control);
        QVERIFY2(item, qPrintable(control));
        QVERIFY(!ringShown(item));
        for (int i = 0; i < 60 && focusedName(window) != control; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focusedName(window), control);
        QVERIFY(ringShown(item));
        if (screen == Shown::Login && control == QStringLiteral("Entrar"))
            saveShot(window, "focus_ring_button");

        // Tab on, then a press on the control (released off it, so nothing is done).
        QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(focusedName(window) != control);
        QVERIFY(!ringShown(item));
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(1, window->height() - 2));
        QVERIFY(!ringShown(item));
    }

    // The history's rows: Tab reaches the list, Down and Up move the ringed row, Enter on a row
    // opens its fields as a click does, and a click rings nothing.
    void listRowsMoveWithArrowsAndActWithEnter()
    {
        Opened opened;
        opened.backend.on("GET", "/norvi-api/cchistory", ScriptedAnswer::json(Json::parse(kHistory)));
        QVERIFY(opened.open(Shown::ConsoleIdle));
        QQuickWindow *window = opened.window();
        opened.console->home->openHistory();
        QVERIFY(waitUntil([&] { return pageShowsText(opened.root(), "1377"); }));
        QVERIFY(waitForRest(window));
        QQuickItem *list = findShownNamed(window, "listItems");
        QVERIFY(list);
        const auto current = [&] { return list->property("currentIndex").toInt(); };

        for (int i = 0; i < 20 && !focusedName(window).startsWith("1199"); ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY2(focusedName(window).startsWith("1199"), qPrintable(focusedName(window)));
        QCOMPARE(current(), 0);
        QTRY_VERIFY(ringShown(list));
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(current(), 1);
        QVERIFY2(focusedName(window).startsWith("1288"), qPrintable(focusedName(window)));
        QVERIFY(ringShown(list));
        QTest::keyClick(window, Qt::Key_Down);
        QVERIFY2(focusedName(window).startsWith("1377"), qPrintable(focusedName(window)));
        QTest::keyClick(window, Qt::Key_Down); // the last row stays
        QCOMPARE(current(), 2);
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(current(), 0);
        QVERIFY2(focusedName(window).startsWith("1199"), qPrintable(focusedName(window)));
        QVERIFY(ringShown(list));
        saveShot(window, "focus_ring_row");

        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return pageShowsText(opened.root(), "Campos · 1199"); }));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return opened.console->app.dialogs()->count() == 0; }));
        QVERIFY(waitForRest(window));

        // The mouse: with the keyboard back on the field, a row pressed (and released off it) is
        // not ringed.
        QQuickItem *filter = findShownNamed(window, "historyFilter");
        for (int i = 0; i < 10 && !filter->hasActiveFocus(); ++i)
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(filter->hasActiveFocus());
        QVERIFY(!ringShown(list));
        QQuickItem *row = findShownText(opened.root(), "1288");
        QVERIFY(row);
        const QPoint at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(1, window->height() - 2));
        QVERIFY(!ringShown(list));
    }

    // The figures' strip reads each cell once, as its label and value, not as loose numbers.
    void dayFiguresReadAsLabelAndValue()
    {
        Opened opened;
        QVERIFY(opened.open(Shown::ConsoleIdle));
        for (const auto &[name, label] :
             {std::pair{"perfConnected", "Logado hoje"}, std::pair{"perfAnswered", "Atendidas"},
              std::pair{"perfTotal", "Total"}}) {
            QQuickItem *cell = findShownNamed(opened.window(), QString::fromLatin1(name));
            QVERIFY2(cell, name);
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(cell);
            QVERIFY(iface);
            QCOMPARE(iface->role(), QAccessible::StaticText);
            const QString value = cell->property("value").toString();
            QVERIFY2(!value.isEmpty(), name);
            QCOMPARE(iface->text(QAccessible::Name), QString::fromUtf8(label) + QStringLiteral(": ") + value);
            // Nothing inside it is read again on its own.
            QCOMPARE(iface->childCount(), 0);
        }
    }

    // The ring stands out (3:1) on the light page and on a dark one, whatever the theme colour.
    void ringColourStandsOutOnLightAndDark_data()
    {
        QTest::addColumn<QColor>("seed");
        for (const NamedColor &entry : themeColorTable())
            QTest::newRow(qPrintable(entry.name)) << entry.color;
    }
    void ringColourStandsOutOnLightAndDark()
    {
        QFETCH(QColor, seed);
        Theme *theme = Theme::instance();
        const QColor before = theme->seed();
        theme->setSeedImmediately(seed);
        const QColor ring = theme->focusRing();
        const QColor surface = theme->surface();
        theme->setSeedImmediately(before);
        QVERIFY2(contrast(ring, surface) >= 3.0, qPrintable(ring.name()));
        QVERIFY2(contrast(ring, Qt::white) >= 3.0, qPrintable(ring.name()));
        QVERIFY2(contrast(ring, QColor(0x30, 0x30, 0x30)) >= 3.0, qPrintable(ring.name())); // Material dark
        QVERIFY2(contrast(ring, QColor(0x12, 0x12, 0x12)) >= 3.0, qPrintable(ring.name()));
    }
};

NORVI_WINDOW_TEST_MAIN(TestKeyboardPaths)
#include "test_keyboard_paths.moc"
