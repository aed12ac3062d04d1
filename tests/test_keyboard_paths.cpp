// The keyboard alone, on the real window offscreen: Tab walks every screen's controls in reading
// order and comes back round (Shift+Tab the same way back), the control the keyboard reached is
// ringed and a clicked one is not, list rows move with the arrows and act with Enter, and the
// console's figures read as label and value.
#include "dialogs.h"
#include "fake_backend.h"
#include "history_screen.h"
#include "opened_screen.h"
#include "quick_items.h"
#include "schedule_screen.h"
#include "side_pages.h"
#include "test_app.h"
#include "test_support.h"
#include "theme.h"
#include "wall_clock.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace {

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

// Tab until the keyboard is on the control a screen reader names `name` (at most `presses` times); whether it
// got there.
bool tabToNamed(QQuickWindow *window, const QString &name, int presses = 60)
{
    for (int i = 0; i < presses && focusedName(window) != name; ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    return focusedName(window) == name;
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

// From the window's first focus (where the page puts it, else where the first Tab lands), Tab
// stops at each control once, in `order`, and comes back to the first, twice over; Shift+Tab walks
// the same round backwards.
void walkTabRound(QQuickWindow *window, const QStringList &order)
{
    // A list's row counts as its list, the Tab stop.
    bool placed = false;
    for (QQuickItem *item = window->activeFocusItem(); item && !placed; item = item->parentItem())
        placed = item->activeFocusOnTab();
    if (!placed) QTest::keyClick(window, Qt::Key_Tab);
    QQuickItem *first = window->activeFocusItem();
    QVERIFY(first);
    // The names met on one lap round, the first left out.
    const auto lap = [&](bool forward) {
        QStringList names;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(window, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                            forward ? Qt::NoModifier : Qt::ShiftModifier);
            if (window->activeFocusItem() == first) break;
            names << focusedName(window);
        }
        return names;
    };
    const QStringList forward = QStringList{focusedName(window)} + lap(true);
    QCOMPARE(window->activeFocusItem(), first);
    QVERIFY2(forward == order, qPrintable(forward.join(u" | ")));
    // A second lap the same: coming back into a list lands on its row, not where it was left.
    const QStringList again = QStringList{focusedName(window)} + lap(true);
    QVERIFY2(again == order, qPrintable(again.join(u" | ")));

    const QStringList backward = lap(false);
    QCOMPARE(window->activeFocusItem(), first);
    QStringList reversed = order.mid(1);
    std::reverse(reversed.begin(), reversed.end());
    QVERIFY2(backward == reversed, qPrintable(backward.join(u" | ")));
}

} // namespace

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
        // The call took the keyboard to its panel's first line.
        QTest::newRow("console with a call") << Shown::ConsoleCall
                                             << QStringList{"Nome: Cliente Ficticio. Copiar",
                                                            "Telefone: 11955550101. Copiar",
                                                            "Ver dados do cliente (1)",
                                                            "Desligar",
                                                            "Transferir, atalho F7",
                                                            "Observacao",
                                                            "Resultado",
                                                            "Salvar tabulacao",
                                                            "Pausar, atalho F6",
                                                            "Encerrar",
                                                            "Info da chamada",
                                                            "Script ao lado",
                                                            "Agendar",
                                                            "Nova chamada",
                                                            "Menu"};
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
        OpenedScreen opened;
        QVERIFY(opened.open(screen));
        walkTabRound(opened.window(), order);
    }

    // The same round on each page the console opens from its menu, with a little of what each
    // reads. Lists are one stop, named after their current row.
    void sidePageTabWalksEveryControlAndComesBack_data()
    {
        QTest::addColumn<SidePage>("page");
        QTest::addColumn<QStringList>("order");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // The current row's buttons follow it; the other rows' buttons are no stops. A page read
        // for its rows (the report, the campaigns) starts on them once they show.
        const QHash<QString, QStringList> orders{
            {"history",
             {"Filtrar por telefone", "Buscar", "1199, Vendas  ·  2030-03-07 10:00  ·  75s  ·  ANSWERED",
              "Retornar (reagenda na campanha)", "Voltar", "Atualizar"}},
            {"report",
             {"Relatório, " + today + "  →  " + today, "Voltar", "Período", "Atualizar", "Hoje", "7d",
              "30d"}},
            {"do-not-call",
             {"Numero a bloquear", "Bloquear", "Filtrar números",
              "5511999998888, Bloqueado em 2026-01-05 10:12:00", "Desbloquear 5511999998888", "Voltar",
              "Atualizar"}},
            // The call gave the number: the message is the first empty field.
            {"WhatsApp",
             {"Mensagem", "Enviar WhatsApp", "Voltar", "Inbox (WhatsApp)", "Telefone do cliente"}},
            {"call info",
             {"Campo", "Valor", "Adicionar informacao", "Origem: URA", "Remover Origem", "Voltar",
              "Atualizar"}},
            {"customer details",
             {"Nome: Cliente Ficticio", "Copiar Nome", "Voltar", "Diminuir texto", "Aumentar texto",
              "Copiar tudo"}},
            {"new contact", {"Telefone", "Nome (opcional)", "Adicionar a campanha", "Voltar", "Campanha"}},
            {"CallerID / DID", {"Número / DID", "Configurar", "Voltar", "Recarregar"}},
            {"campaigns", {"Ativo Renovacao", "Voltar", "Atualizar"}},
            {"customer registration",
             {"Buscar por CNPJ", "Buscar", "CNPJ", "Consultar CNPJ", "Voltar", "CNPJ", "Email", "Telefone"}},
        };
        for (const SidePage &page : sidePages())
            QTest::newRow(qPrintable(page.name)) << page << orders.value(page.name);
    }
    void sidePageTabWalksEveryControlAndComesBack()
    {
        QFETCH(SidePage, page);
        QFETCH(QStringList, order);
        QVERIFY2(!order.isEmpty(), "no Tab order written down for this page");
        OpenedScreen opened;
        QVERIFY(openSidePage(opened, page));
        walkTabRound(opened.window(), order);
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
        OpenedScreen opened;
        QVERIFY(opened.open(screen));
        QQuickWindow *window = opened.window();
        QQuickItem *item = findAccessible(opened.root(), control);
        QVERIFY2(item, qPrintable(control));
        QVERIFY(!ringShown(item));
        QVERIFY2(tabToNamed(window, control), qPrintable(focusedName(window)));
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

    // Enter and Return act on the focused button as Space does, once per press.
    void enterActsOnTheFocusedButton_data()
    {
        QTest::addColumn<Shown>("screen");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::newRow("filled button, Return")
            << Shown::Login << QStringLiteral("Entrar") << int(Qt::Key_Return);
        QTest::newRow("icon button, keypad Enter")
            << Shown::Login << QStringLiteral("Configuracao") << int(Qt::Key_Enter);
        QTest::newRow("text button") << Shown::Connect << QStringLiteral("Trocar agente")
                                     << int(Qt::Key_Return);
        QTest::newRow("segmented part") << Shown::Connect << QStringLiteral("Externo") << int(Qt::Key_Return);
        QTest::newRow("outlined button")
            << Shown::ConsoleCall << QStringLiteral("Transferir, atalho F7") << int(Qt::Key_Return);
        QTest::newRow("a line to copy")
            << Shown::ConsoleCall << QStringLiteral("Telefone: 11955550101. Copiar") << int(Qt::Key_Return);
    }
    void enterActsOnTheFocusedButton()
    {
        QFETCH(Shown, screen);
        QFETCH(QString, control);
        QFETCH(int, key);
        OpenedScreen opened;
        QVERIFY(opened.open(screen));
        QQuickWindow *window = opened.window();
        QQuickItem *item = findAccessible(opened.root(), control);
        QVERIFY2(item, qPrintable(control));
        QSignalSpy clicked(item, SIGNAL(clicked()));
        QVERIFY2(tabToNamed(window, control), qPrintable(focusedName(window)));
        // Held down, the key repeats: still one press.
        QTest::keyPress(window, Qt::Key(key));
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(window, &repeat);
        QTest::keyRelease(window, Qt::Key(key));
        QTRY_COMPARE(clicked.count(), 1);
    }

    // A call that pops the console takes the keyboard to the caller's first line, ringed, from
    // wherever it was; under an open dialog it stays where it is.
    void callTakesTheKeyboardToItsPanel()
    {
        OpenedScreen opened;
        QVERIFY(opened.open(Shown::ConsoleIdle));
        QQuickWindow *window = opened.window();
        QVERIFY2(tabToNamed(window, QStringLiteral("Menu"), 10), qPrintable(focusedName(window)));

        opened.backend.on("GET", "/norvi-api/cclive/1001/currentcall",
                          ScriptedAnswer::json(Json::parse(kOpenedCall)));
        QTRY_VERIFY_WITH_TIMEOUT(focusedName(window).startsWith(QStringLiteral("Nome: Cliente Ficticio")),
                                 10000);
        QVERIFY(ringShown(window->activeFocusItem()));

        // The next call arrives while the menu is open: the menu keeps the keyboard.
        ConsoleWindow::serveIdle(opened.backend);
        QVERIFY(waitUntil([&] { return !opened.console->home->hasCall(); }));
        opened.console->home->openMenu();
        QVERIFY(waitUntil([&] { return opened.console->app.dialogs()->count() == 1; }));
        QVERIFY(waitForRest(window));
        QQuickItem *inDialog = window->activeFocusItem();
        QVERIFY(inDialog);
        opened.backend.on("GET", "/norvi-api/cclive/1001/currentcall",
                          ScriptedAnswer::json(Json::parse(kOpenedCall)));
        QVERIFY(waitUntil([&] { return pageShowsText(opened.root(), "Cliente Ficticio"); }));
        QTest::qWait(200); // the panel's focus move would come on the next turn
        QCOMPARE(window->activeFocusItem(), inDialog);
    }

    // A dialog closed gives the keyboard back to the control that opened it, ringed again for an
    // agent working by the keyboard (key 0: opened and answered by clicks, no ring).
    void closedDialogGivesTheKeyboardBack_data()
    {
        QTest::addColumn<Shown>("screen");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ringed");
        QTest::newRow("menu") << Shown::ConsoleIdle << QStringLiteral("Menu") << int(Qt::Key_Return) << true;
        QTest::newRow("sign-out question")
            << Shown::ConsoleIdle << QStringLiteral("Encerrar") << int(Qt::Key_Space) << true;
        QTest::newRow("sign-out question by clicks")
            << Shown::ConsoleIdle << QStringLiteral("Encerrar") << 0 << false;
        QTest::newRow("transfer by its shortcut, from a field")
            << Shown::ConsoleCall << QStringLiteral("Observacao") << int(Qt::Key_F7) << false;
    }
    void closedDialogGivesTheKeyboardBack()
    {
        QFETCH(Shown, screen);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(bool, ringed);
        OpenedScreen opened;
        QVERIFY(opened.open(screen));
        QQuickWindow *window = opened.window();
        QQuickItem *opener = findAccessible(opened.root(), control);
        QVERIFY(opener);
        if (key) {
            QVERIFY2(tabToNamed(window, control), qPrintable(focusedName(window)));
            QTest::keyClick(window, Qt::Key(key));
        } else {
            clickItem(window, opener);
        }
        QVERIFY(waitUntil([&] { return opened.console->app.dialogs()->count() == 1; }));
        QVERIFY(waitForRest(window));
        QTRY_VERIFY(window->activeFocusItem() != opener);
        if (key)
            QTest::keyClick(window, Qt::Key_Escape);
        else
            clickItem(window, findAccessible(opened.root(), QStringLiteral("Cancelar")));
        QVERIFY(waitUntil([&] { return opened.console->app.dialogs()->count() == 0; }));
        QTRY_COMPARE(focusedName(window), control);
        QVERIFY(window->activeFocusItem() == opener || opener->isAncestorOf(window->activeFocusItem()));
        QCOMPARE(ringShown(opener), ringed);
    }

    // A list of options opens with the keyboard on its first; Down and Enter pick the next.
    void chooseStartsOnTheFirstOption()
    {
        OpenedScreen opened;
        QVERIFY(opened.open(Shown::ConsoleIdle));
        QQuickWindow *window = opened.window();
        auto answer = opened.console->app.dialogs()->choose(
            QStringLiteral("Campanha"), {QStringLiteral("Vendas"), QStringLiteral("Cobranca")});
        QTRY_COMPARE(focusedName(window), QStringLiteral("Vendas"));
        QVERIFY(waitForRest(window));
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(awaitTask(std::move(answer)), std::optional<int>(1));
    }

    // A shortcut pressed while the page above slides away belongs to the console coming back.
    void shortcutWorksWhileThePageAboveLeaves()
    {
        OpenedScreen opened;
        QVERIFY(opened.open(Shown::Schedule));
        QQuickWindow *window = opened.window();
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(opened.console->app.stack()->depth() == 1);
        QVERIFY(windowMoves(window)); // the schedule still slides away
        QTest::keyClick(window, Qt::Key_F7);
        QVERIFY(waitUntil([&] { return opened.console->app.dialogs()->count() == 1; }));
    }

    // What opens over the console takes the keyboard: a question on its main answer, a sheet on
    // its first control, a page on its first field. Left on the control behind (or nowhere), a
    // screen reader would say nothing of it.
    void openedTakesTheKeyboard_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("over");
        QTest::newRow("sign-out question")
            << QStringLiteral("encerrar") << QStringLiteral("Encerrar") << true;
        QTest::newRow("menu") << QStringLiteral("openMenu") << QStringLiteral("WhatsApp") << true;
        QTest::newRow("history") << QStringLiteral("openHistory") << QStringLiteral("Filtrar por telefone")
                                 << false;
    }
    void openedTakesTheKeyboard()
    {
        QFETCH(QString, opener);
        QFETCH(QString, focused);
        QFETCH(bool, over);
        OpenedScreen opened;
        serveSidePage(opened.backend, sidePage("history"));
        QVERIFY(opened.open(Shown::ConsoleIdle));
        QQuickWindow *window = opened.window();
        QVERIFY(QMetaObject::invokeMethod(opened.console->home, qPrintable(opener)));
        QTRY_COMPARE(focusedName(window), focused);
        bool inPopup = false;
        for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem())
            inPopup = inPopup || item->inherits("QQuickOverlay");
        QCOMPARE(inPopup, over);
    }

    // The history's rows: Tab reaches the list, Down and Up move the ringed row, Enter on a row
    // opens its fields as a click does, and a click rings nothing.
    void listRowsMoveWithArrowsAndActWithEnter()
    {
        OpenedScreen opened;
        QVERIFY(openSidePage(opened, sidePage("history")));
        QQuickWindow *window = opened.window();
        QVERIFY(pageShowsText(opened.root(), "1377"));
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

    // A list of one tall row (the report) scrolls by the keyboard: Down and Page Down move what
    // lies below the window into view, Up and Page Up back, never past either end.
    void tallRowScrollsByKeyboard()
    {
        OpenedScreen opened;
        QVERIFY(openSidePage(opened, sidePage("report"), {430, 500}));
        QQuickWindow *window = opened.window();
        QVERIFY(pageShowsText(opened.root(), "Pausas por tipo"));
        QQuickItem *list = findShownNamed(window, "listItems");
        QVERIFY(list);
        const auto top = [&] { return list->property("contentY").toReal(); };
        const auto end = [&] {
            return list->property("originY").toReal() + list->property("contentHeight").toReal() -
                   list->height();
        };
        QVERIFY(end() > top() + 100);
        QVERIFY2(tabToNamed(window, QStringLiteral("Relatório, ") +
                                        QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("  →  ") +
                                        QDate::currentDate().toString(Qt::ISODate)),
                 qPrintable(focusedName(window)));
        const qreal start = top();
        QTest::keyClick(window, Qt::Key_Down);
        QVERIFY(top() > start);
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(window, Qt::Key_PageDown);
        QCOMPARE(top(), end());
        QTest::keyClick(window, Qt::Key_Up);
        QVERIFY(top() < end());
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(window, Qt::Key_PageUp);
        QCOMPARE(top(), start);
    }

    // The figures' strip reads each cell once, as its label and value, not as loose numbers.
    void dayFiguresReadAsLabelAndValue()
    {
        OpenedScreen opened;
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
