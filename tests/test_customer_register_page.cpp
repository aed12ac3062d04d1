// The customer registration page on the real window, offscreen, driven by the keyboard: opened
// from the console with the call's CNPJ, a search and a match picked, a lookup typed in, the
// registration, the admin page and an e-mail template; backend text shown as it stands, and no
// control without a name for a screen reader.
#include "console_window.h"
#include "customer_register_screen.h"
#include "quick_items.h"
#include "recording_actions.h"
#include "test_app.h"
#include "test_support.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>

namespace {

// Runs the registration page in a real console window against a fake CRM backend whose single
// handler picks its answer by the request's action. The one test slot is a chain: each step starts
// from what the step before left, from the opening lookup through a picked match, a typed CNPJ,
// the registration and an e-mail, back to the home page. Steps that wait on the backend poll the
// page or the recorded requests instead of sleeping. QML warnings gather from the start and must
// be empty at the end.
const QByteArray kCrm = "/norvi-api/crm";

// A POST carries its action in the JSON body and a GET in the query string, so both have to be
// read for one handler to serve the two methods.
QString actionOf(const RecordedRequest &r)
{
    if (r.method == "POST") return QString::fromStdString(r.json().value("action", ""));
    return QUrlQuery(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1))).queryItemValue("action");
}

ScriptedAnswer result(const Json &data)
{
    return ScriptedAnswer::json({{"ok", true}, {"data", data}});
}

// Members are destroyed in reverse order, so the backend, declared first, outlives the window that
// sends requests to it.
struct Page
{
    FakeBackend backend;
    std::unique_ptr<ConsoleWindow> console;
    RecordingActions desktop;

    // The routes are set before the window exists, so its first requests already find their
    // answers.
    Page()
    {
        ConsoleWindow::serveIdle(backend);
        backend.on(
            "GET", "/norvi-api/cclive/1001/currentcall",
            ScriptedAnswer::json(Json::parse(R"({"data":{"call_id":55,"campaign_id":3,"phone":"11955550101",
                       "fields":{"CNPJ":"11.222.333/0001-81"}}})")));
        // The handler captures nothing, so the same lambda can be registered for GET and POST
        // without shared state.
        const auto crm = [](const RecordedRequest &r) {
            const QString action = actionOf(r);
            if (action == "cnpj_consulta")
                return result({{"matches",
                                {{{"razao_social", "<i>Outra</i> Ltda"},
                                  {"cnpj", "12345678000195"},
                                  {"cnpj_fmt", "12.345.678/0001-95"},
                                  {"onde", "Receita"}}}}});
            // The company names carry tags on purpose: the page must show them as plain
            // characters, not as bold or italic text.
            if (action == "cnpj_detalhe")
                return result({{"detalhe",
                                {{"razao_social", "<b>Empresa</b> Teste"},
                                 {"nome_fantasia", "Teste"},
                                 {"situacao", "ATIVA"},
                                 {"email", "contato@empresa.test"},
                                 {"uf", "SP"}}}});
            if (action == "cnpj_email_check") return result({{"exists", false}});
            if (action == "cnpj_cadastrar")
                return result({{"ok", true},
                               {"clientid", 42},
                               {"nome", "<b>Empresa</b> Teste"},
                               {"admin", "https://crm.test/admin"}});
            if (action == "templates") return result({{"templates", {"Boas-vindas", "Cobranca"}}});
            // Whatever is not listed above, such as send_email, is answered as a success.
            return result({{"ok", true}});
        };
        backend.on("GET", kCrm, crm);
        backend.on("POST", kCrm, crm);
        // The configuration needs the backend's address, and it is moved into the window because t
        // ends with this constructor.
        TestConfig t = TestConfig::configured(backend.baseUrl());
        console = std::make_unique<ConsoleWindow>(std::move(t.config));
    }

    // The path is compared first because the console also calls other routes, such as currentcall,
    // which must not count.
    int count(const QString &action) const
    {
        int n = 0;
        for (const RecordedRequest &r : backend.requests())
            if (r.path == kCrm && actionOf(r) == action) ++n;
        return n;
    }
    QQuickWindow *window() const { return console->window; }
    QQuickItem *shown(const char *name) const { return findShownNamed(console->window, name); }
    void key(Qt::Key key, Qt::KeyboardModifiers mods = {}) const
    {
        QTest::keyClick(console->window, key, mods);
    }
    void type(const QByteArray &text) const { typeText(console->window, text); }
    // The leading :: reaches the free helper; without it the name would find this method, which
    // takes only one argument.
    bool tabTo(const char *name) const { return ::tabTo(console->window, QString::fromLatin1(name)); }
    void shot(const char *name) const { saveShot(console->window, name); }
};

} // namespace

class TestCustomerRegisterPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warnings;

private slots:
    void initTestCase()
    {
        prepareQuickTests();
        // The collector is kept for the whole run, so that the last check of the test sees
        // warnings from every step.
        m_warnings = prepareConsolePages();
    }

    void byKeyboard()
    {
        Page p;
        QVERIFY(p.console->open());
        // From here on, links are recorded in p.desktop instead of reaching a browser.
        p.console->app.stack()->setDesktop(&p.desktop);
        // The page takes its CNPJ from the current call, so the call has to be loaded before the
        // page is opened.
        QVERIFY(waitUntil([&] { return p.console->home->callPanel()->callHasId(); }));
        p.console->home->openCustomerRegister();
        QVERIFY(
            waitUntil([&] { return qobject_cast<CustomerRegisterScreen *>(p.console->app.stack()->top()); }));
        auto *screen = qobject_cast<CustomerRegisterScreen *>(p.console->app.stack()->top());
        QVERIFY(waitUntil([&] { return p.shown("resultCard") != nullptr && !screen->busy(); }));
        QVERIFY(waitForRest()); // the page's entering transition
        // The call holds 11.222.333/0001-81; the field keeps the digits only.
        QCOMPARE(screen->lookup()->cnpj(), QString("11222333000181"));
        QVERIFY(pageShowsText(p.window()->contentItem(), "<b>Empresa</b> Teste"));
        QVERIFY(pageShowsText(p.window()->contentItem(), "Cadastro de Cliente"));
        QVERIFY(p.shown("registerButton"));
        // The e-mail check answered exists=false, so there is no client to show yet.
        QVERIFY(!p.shown("clientBox"));
        QCOMPARE(unnamedControls(p.window()->contentItem()), QStringList());
        p.shot("customer_register");

        // The search field has the focus: a search, and the match picked with the keyboard.
        QVERIFY(p.tabTo("searchField"));
        p.type("outra");
        p.key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return p.shown("match0") != nullptr; }));
        QVERIFY(pageShowsText(p.window()->contentItem(), "<i>Outra</i> Ltda"));
        QVERIFY(
            findAccessible(p.window()->contentItem(), "<i>Outra</i> Ltda, 12.345.678/0001-95  ·  Receita"));
        QCOMPARE(unnamedControls(p.window()->contentItem()), QStringList());
        QVERIFY(p.tabTo("match0"));
        p.key(Qt::Key_Space);
        // The first lookup came from opening the page, so the pick makes it 2. Waiting for busy()
        // alone could succeed before the new lookup has begun.
        QVERIFY(waitUntil([&] { return p.count("cnpj_detalhe") == 2 && !screen->busy(); }));
        QCOMPARE(screen->lookup()->cnpj(), QString("12345678000195"));
        QVERIFY(!p.shown("match0"));

        // A CNPJ typed in, with wrong check digits: told, and looked up all the same.
        QVERIFY(p.tabTo("cnpjField"));
        // The field still holds the picked CNPJ; without clearing it the typed digits would be
        // added to the old ones.
        p.key(Qt::Key_A, Qt::ControlModifier);
        p.key(Qt::Key_Backspace);
        // The valid number ends in 81, so this one is wrong in its last digit only.
        p.type("11222333000180");
        p.key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return p.count("cnpj_detalhe") == 3 && !screen->busy(); }));
        QCOMPARE(p.shown("cnpjWarning")->property("text").toString(),
                 QString("Dígitos verificadores do CNPJ não conferem."));

        // Registered; the client's box with its two buttons.
        QVERIFY(p.tabTo("registerButton"));
        p.key(Qt::Key_Space);
        QVERIFY(waitUntil([&] { return p.shown("clientBox") != nullptr; }));
        QCOMPARE(p.shown("clientText")->property("text").toString(),
                 QString("Cliente WHMCS #42\n<b>Empresa</b> Teste"));
        // Lookups are GETs, so the registration is the first POST, and it must carry the CNPJ
        // typed last.
        QCOMPARE(p.backend.requests("POST", kCrm).value(0).json().value("cnpj", ""),
                 std::string("11222333000180"));
        QVERIFY(!p.shown("registerButton"));
        QCOMPARE(unnamedControls(p.window()->contentItem()), QStringList());
        p.shot("customer_register_client");

        QVERIFY(p.tabTo("whmcsButton"));
        p.key(Qt::Key_Space);
        // The address is the admin base from the registration answer plus the client page with
        // clientid 42.
        QCOMPARE(p.desktop.opened, QList<QUrl>{QUrl("https://crm.test/admin/clientssummary.php?userid=42")});

        // The template sheet, answered with the keyboard.
        QVERIFY(p.tabTo("emailButton"));
        p.key(Qt::Key_Space);
        QVERIFY(waitUntil([&] { return pageShowsText(p.window()->contentItem(), "Cobranca"); }));
        QVERIFY(pageShowsText(p.window()->contentItem(), "Enviar email rápido"));
        p.shot("customer_register_templates");
        // The option is matched by its text and by having a clicked() signal, so that a plain
        // label with the same text is passed over.
        QQuickItem *option = findVisual(p.window()->contentItem(), [](QQuickItem *item) {
            return item->isVisible() && item->property("text").toString() == "Cobranca" &&
                   item->metaObject()->indexOfSignal("clicked()") >= 0;
        });
        QVERIFY(option);
        option->forceActiveFocus();
        p.key(Qt::Key_Space);
        QVERIFY(waitUntil([&] { return p.count("send_email") == 1; }));
        QVERIFY(waitUntil(
            [&] { return p.console->app.notices()->text() == "Email \"Cobranca\" enviado ao cliente."; }));

        // The search mode, chosen by its name.
        QQuickItem *email = findAccessible(p.window()->contentItem(), "Email");
        QVERIFY(email);
        clickItem(p.window(), email);
        QCOMPARE(screen->search()->mode(), QString("email"));
        // The field's label follows the mode, here from the click on the Email choice.
        QCOMPARE(findNamed(p.window(), "searchField")->property("label").toString(),
                 QString("Buscar por email"));

        p.key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return p.console->app.stack()->top() == p.console->home; }));
        QVERIFY(waitForRest());
        // Read only after the closing transition has come to rest, so that warnings raised while
        // the page is leaving are caught too.
        QCOMPARE(m_warnings->take(), QStringList());
    }
};

NORVI_WINDOW_TEST_MAIN(TestCustomerRegisterPage)
#include "test_customer_register_page.moc"
