// The real sign-in pages, offscreen: typing into them and pressing their buttons walks first
// run -> login -> connect against the fake backend; bad input gives its message on the page.
#include "config_screen.h"
#include "connect_screen.h"
#include "fake_backend.h"
#include "login_screen.h"
#include "password_field_accessible.h"
#include "qml_warnings.h"
#include "quick_items.h"
#include "scaled_clock.h"
#include "test_app.h"
#include "test_certificate.h"
#include "theme.h"

#include <QAccessible>
#include <QQuickWindow>
#include <QtTest>
#include <algorithm>

using J = nlohmann::ordered_json;

namespace {

// Serves both as the login answer and as a saved session. The tests repeat its values: 9001 is in
// the polled path cclive/9001, 2001 in the button "Entrar no ramal 2001" and in the path of the
// DELETE, and Ana Paula in the title of the connect page.
J profile()
{
    return {{"username", "ana"},    {"ramal", "2001"},      {"agent_number", "9001"},
            {"agent_exists", true}, {"agent_active", true}, {"agent_name", "Ana Paula"}};
}

// Scripts a backend that accepts the sign-in up to the last step: the live status stays "offline",
// so the connect page goes on waiting until the test cancels. An answer set afterwards for the
// same method and path takes the place of the one given here, which the slow-answer tests use.
void acceptAll(FakeBackend &fake)
{
    fake.on("GET", "/norvi-api/health", ScriptedAnswer::json({{"status", "ok"}}));
    fake.on("GET", "/norvi-api/extensions", ScriptedAnswer::json({{"data", J::array()}}));
    fake.on("POST", "/norvi-api/auth/login", ScriptedAnswer::json({{"data", profile()}}));
    fake.on("POST", "/norvi-api/agentlogin", ScriptedAnswer::json({{"ok", true}}));
    fake.on("GET", "/norvi-api/cclive/9001", ScriptedAnswer::json({{"data", {{"status", "offline"}}}}));
}

// Key presses for each character (ASCII), as a keyboard would send them.
void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The application on screen, with the helpers a test needs to read and use its pages.
struct Ui
{
    // Owns the application, so the window, stack and item pointers that the helpers return are
    // good only while this Ui lives.
    std::unique_ptr<NorviApp> app;

    QQuickWindow *window() const { return app->window(); }
    QQuickItem *stackView() const { return findType(window()->contentItem(), "QQuickStackView"); }
    // The page on show, once no page transition runs.
    QQuickItem *root() const
    {
        // During a transition the leaving and the entering page are both in the scene. Returning
        // null then makes the waits go round again until a single page is left, so a control is
        // not taken from the page that is going away. The view's properties are read by name
        // because its C++ class is private to Qt.
        QQuickItem *view = stackView();
        if (!view || view->property("busy").toBool()) return nullptr;
        return view->property("currentItem").value<QQuickItem *>();
    }
    // Asks the C++ screen stack, where root() asks the QML view. The result is null if the top
    // screen has another type, so a plain QVERIFY on it checks which screen is on top.
    template <typename T> T *top() const { return qobject_cast<T *>(app->stack()->top()); }

    QQuickItem *item(const QString &name) const { return findAccessible(root(), name); }
    // Compares whole texts: "Configuracao" does not match a page that shows "Configuracoes", which
    // is how the first-run page and the later one are told apart.
    bool shows(const QString &text) const { return shownTexts(root()).contains(text); }
    bool waitShown(const QString &text, int ms = 5000) const
    {
        return waitUntil([&] { return shows(text); }, ms);
    }
    bool waitGone(const QString &text, int ms = 5000) const
    {
        return waitUntil([&] { return !shows(text); }, ms);
    }
    // Waits until one page is left (transitions over) and the named control is on it.
    QQuickItem *await(const QString &name) const
    {
        // Stays null if the control did not turn up in time; the callers here that use the control
        // check for that first.
        QQuickItem *found = nullptr;
        waitUntil([&] { return (found = item(name)) != nullptr; });
        return found;
    }

    // A failed QVERIFY2 in this and the next helpers returns from the helper alone: the failure is
    // recorded, but the calling test runs on to its next line.
    void type(const QString &field, const QString &text) const
    {
        QQuickItem *input = await(field);
        QVERIFY2(input, qPrintable(field));
        input->forceActiveFocus();
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Backspace);
        typeText(window(), text);
    }
    void click(const QString &name) const
    {
        QQuickItem *button = await(name);
        QVERIFY2(button, qPrintable(name));
        // The click lands on a point of the window, so the control must lie inside it and not be
        // covered; startUi() makes the window tall for this reason.
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // The assistive technology's "press", which buttons must honour.
    void press(const QString &name) const
    {
        QQuickItem *button = await(name);
        QVERIFY2(button, qPrintable(name));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
        QVERIFY(iface && iface->actionInterface());
        // Goes through the accessibility action and not through a position, so unlike click() it
        // does not depend on where the control lies.
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    // False for a missing control as well as for a disabled one. A test that expects "disabled"
    // should know that the page is on show. A control inside a disabled parent counts as disabled
    // too.
    bool enabled(const QString &name) const
    {
        QQuickItem *control = item(name);
        return control && control->isEnabled();
    }
    // A running spinner inside the named control (its label then hidden or kept).
    bool spinning(const QString &name) const
    {
        QQuickItem *control = item(name);
        return control && findRunningSpinner(control);
    }
    // Depth-first search that starts with the item itself and returns the first match, or null. It
    // compares class names since Qt Quick's control classes have no public headers.
    static QQuickItem *findType(QQuickItem *item, const char *type)
    {
        if (item->inherits(type)) return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = findType(child, type)) return found;
        return nullptr;
    }
    static bool findRunningSpinner(QQuickItem *item)
    {
        // A hidden item ends the search of its branch, so an indicator that runs where the user
        // cannot see it does not count as a spinner.
        if (!item->isVisible()) return false;
        if (item->inherits("QQuickBusyIndicator") && item->property("running").toBool()) return true;
        for (QQuickItem *child : item->childItems())
            if (findRunningSpinner(child)) return true;
        return false;
    }
};

// Without a session the application opens on the configuration page, or on the login page if the
// test is configured; with a session it opens on the connect page. The tests declare the backend
// and the configuration before the Ui, so the application is destroyed first, while both still
// exist.
Ui startUi(TestConfig &test, std::optional<AuthResult> session = std::nullopt)
{
    Ui ui;
    ui.app = startTestApp(test, std::move(session));
    ui.window()->resize(430, 1100); // every control of the longest page in view, for mouse clicks
    return ui;
}

} // namespace

class TestSigninPages : public QObject
{
    Q_OBJECT
    std::unique_ptr<QmlWarnings> m_warnings;

private slots:
    void initTestCase()
    {
        m_warnings = std::make_unique<QmlWarnings>(); // after QTest installed its own handler
        prepareQuickTests();
    }
    // Runs after every test function and every data row: a collected QML warning fails a test even
    // when its own checks passed.
    void cleanup() { QCOMPARE(m_warnings->take(), QStringList()); }
    void firstRunLoginConnect();
    void badAddress_data();
    void badAddress();
    void untrustedCertificateTrustedOnThePage();
    void slowAnswerShowsSpinner();
    void loginFailuresShownOnPage_data();
    void loginFailuresShownOnPage();
    void enterInPasswordSignsInOnce();
    void connectWaitAndCancel();
    void laterConfigurationFromLogin();
    void savedSessionGoesStraightToConnect();
    void passwordFieldsNamedForScreenReaders();
};

void TestSigninPages::firstRunLoginConnect()
{
    FakeBackend fake;
    acceptAll(fake);
    // Covers the requests that acceptAll() does not name, such as the DELETE of agentlogin/2001
    // and the read of channels that connectWaitAndCancel() counts.
    fake.fallback(ScriptedAnswer::json({{"ok", true}}));
    // Runs the console's pauses fifty times faster: a pause of 2 s becomes 40 ms, so the two
    // status polls awaited near the end come quickly.
    ScaledClock clock(0.02);
    TestConfig test;
    MemoryStore *store = test.store;
    Ui ui = startUi(test);

    // First run: nothing stored, no way back.
    QVERIFY(ui.waitShown(QStringLiteral("Configuracao")));
    QVERIFY(ui.shows(QStringLiteral("Validar e continuar")));
    QVERIFY(ui.shows(QStringLiteral("NORVI RADAVAZORO  v0.1.0 (build 57)")));
    QVERIFY(!ui.item(QStringLiteral("Voltar")));
    // The preset start of an address on an unconfigured workstation; a configured one shows its
    // stored address instead, as laterConfigurationFromLogin() checks.
    QCOMPARE(ui.await(QStringLiteral("URL do sistema"))->property("text").toString(),
             QStringLiteral("https://"));
    QCOMPARE(ui.item(QStringLiteral("Chave de API (X-API-Key)"))->property("text").toString(), QString());
    QVERIFY(ui.enabled(QStringLiteral("Atualizar"))); // enabled while not busy

    ui.type(QStringLiteral("URL do sistema"), fake.baseUrl());
    ui.type(QStringLiteral("Chave de API (X-API-Key)"), QStringLiteral("chave-1"));
    // Reads what is painted, not what is stored: "chave-1" has seven characters, so seven bullets
    // are expected.
    QCOMPARE(ui.item(QStringLiteral("Chave de API (X-API-Key)"))->property("displayText").toString(),
             QString(7, QChar(0x2022)));
    ui.type(QStringLiteral("Usuario ECCP"), QStringLiteral("eccp"));
    ui.type(QStringLiteral("Senha ECCP"), QStringLiteral("pin"));
    QCOMPARE(ui.item(QStringLiteral("Senha ECCP"))->property("displayText").toString(),
             QString(3, QChar(0x2022)));
    // The main action is in view at the default size, the form filled, without scrolling.
    QQuickItem *save = ui.item(QStringLiteral("Validar e continuar"));
    QVERIFY(save);
    const QRectF saveArea = save->mapRectToScene(QRectF(0, 0, save->width(), save->height()));
    QVERIFY2(saveArea.bottom() <= ui.window()->height() && saveArea.top() >= 0,
             qPrintable(QString::number(saveArea.bottom())));
    saveShot(ui.window(), "config");
    ui.click(QStringLiteral("Validar e continuar"));

    // Login.
    QVERIFY(ui.waitShown(QStringLiteral("Console do Agente")));
    QVERIFY(ui.top<LoginScreen>());
    // The settings are already in the store when the login page shows, as they are saved before
    // the page changes.
    QCOMPARE(store->values.value(SettingsKey::apiKey), QStringLiteral("chave-1"));
    QCOMPARE(store->values.value(SettingsKey::eccpUser), QStringLiteral("eccp"));
    QCOMPARE(store->values.value(SettingsKey::eccpPassword), QStringLiteral("pin"));
    // The blanks around the name are deliberate: the request checked below must carry "ana"
    // without them.
    ui.type(QStringLiteral("Usuario"), QStringLiteral(" ana "));
    ui.type(QStringLiteral("Senha"), QStringLiteral("s3nha"));
    QCOMPARE(ui.item(QStringLiteral("Senha"))->property("displayText").toString(), QString(5, QChar(0x2022)));
    saveShot(ui.window(), "login");
    ui.click(QStringLiteral("Entrar"));

    // Connect.
    QVERIFY(ui.waitShown(QStringLiteral("Conectar - Ana Paula")));
    QCOMPARE(fake.requests("POST", "/norvi-api/auth/login").value(0).json(),
             J::parse(R"({"username":"ana","password":"s3nha"})"));
    // The session is kept from the login on, before any extension is connected.
    QVERIFY(store->values.contains(SettingsKey::agentSession));
    for (const char *text : {"Agente 9001", "Ramal do perfil: 2001", "Vai logar no ramal 2001 (SIP local).",
                             "Entrar no ramal 2001", "Ramal", "Externo", "Trocar agente"})
        QVERIFY2(ui.shows(QString::fromUtf8(text)), text);
    ui.click(QStringLiteral("Entrar no ramal 2001"));
    QVERIFY(ui.waitShown(QStringLiteral("Aguardando voce atender...")));
    QVERIFY(
        ui.shows(QStringLiteral("Chamando o ramal 2001... atenda e digite sua senha (PIN) para concluir.")));
    QCOMPARE(fake.requests("POST", "/norvi-api/agentlogin").value(0).json(), J::parse(R"({"ramal":"2001"})"));
    // A second poll proves that an "offline" answer keeps the page waiting instead of ending the
    // attempt.
    QVERIFY(waitUntil([&] { return fake.count("GET", "/norvi-api/cclive/9001") >= 2; }));
    saveShot(ui.window(), "connect");
    ui.press(QStringLiteral("Cancelar e tentar de novo"));
    QVERIFY(ui.waitShown(QStringLiteral("Login cancelado. Toque em Entrar para tentar de novo.")));
    // The cancel message can show before the cancelling has ended, so the button is waited for
    // separately.
    QVERIFY(waitUntil([&] { return ui.enabled(QStringLiteral("Entrar no ramal 2001")); }));
}

void TestSigninPages::badAddress_data()
{
    // The backend's port is known only once it runs, so the row holds a marker that the test swaps
    // for the real address.
    QTest::addColumn<QString>("url"); // "FAKE": the fake backend, answering HTML pages
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "Falha ao validar: ";
    QTest::newRow("malformed") << "htp:/pbx empresa"
                               << "Falha ao validar: ";
    QTest::newRow("HTML page instead of the backend") << "FAKE"
                                                      << "Nao consegui alcancar o sistema nessa URL.";
    // Port 1 on the loopback address stands for a machine that refuses the connection, so the row
    // needs no network.
    QTest::newRow("unreachable host") << "http://127.0.0.1:1"
                                      << "Falha ao validar: ";
}

void TestSigninPages::badAddress()
{
    QFETCH(QString, url);
    QFETCH(QString, message);
    FakeBackend fake;
    // Any path answers with an HTML page, as a web server that is not the backend would. Only the
    // "FAKE" row reaches it; the other addresses lead elsewhere or nowhere.
    fake.fallback(ScriptedAnswer::raw(404, "<html><body>Not Found</body></html>", "text/html"));
    if (url == QStringLiteral("FAKE")) url = fake.baseUrl();
    TestConfig test;
    Ui ui = startUi(test);
    QVERIFY(ui.await(QStringLiteral("URL do sistema")));
    ui.type(QStringLiteral("URL do sistema"), url);
    ui.type(QStringLiteral("Chave de API (X-API-Key)"), QStringLiteral("k"));
    ui.click(QStringLiteral("Validar e continuar"));
    QVERIFY(waitUntil(
        [&] {
            const QStringList texts = shownTexts(ui.root());
            return std::any_of(texts.begin(), texts.end(), [&](const QString &t) {
                // A message that ends in a space is a prefix: the page must show it followed by a
                // reason, so a bare "Falha ao validar: " does not pass. Any other message must
                // match the whole text.
                return message.endsWith(u' ') ? t.startsWith(message) && t.size() > message.size()
                                              : t == message;
            });
        },
        10000));
    // The button comes back after the failure, possibly a moment later than the message.
    QVERIFY(waitUntil([&] { return ui.enabled(QStringLiteral("Validar e continuar")); }));
    QVERIFY(ui.top<ConfigScreen>());

    // Still usable: a correct address now leads on.
    acceptAll(fake);
    // The same backend now answers the named paths properly, and these take precedence over the
    // HTML fallback. The key typed earlier is still in its field, so the address alone is
    // corrected.
    ui.type(QStringLiteral("URL do sistema"), fake.baseUrl());
    ui.press(QStringLiteral("Validar e continuar"));
    QVERIFY(ui.waitShown(QStringLiteral("Console do Agente")));
}

void TestSigninPages::untrustedCertificateTrustedOnThePage()
{
    // Made for this run and signed by no authority the system knows, so validation has to stop and
    // ask.
    const TestCertificate certificate = TestCertificate::make();
    FakeBackend fake(QStringLiteral("127.0.0.1"), certificate);
    acceptAll(fake);
    TestConfig test;
    Ui ui = startUi(test);
    QVERIFY(ui.await(QStringLiteral("URL do sistema")));
    // The choice to trust is offered only once a certificate has been refused, not beforehand.
    QVERIFY(!ui.item(QStringLiteral("Confiar neste certificado")));
    ui.type(QStringLiteral("URL do sistema"), fake.baseUrl());
    ui.type(QStringLiteral("Chave de API (X-API-Key)"), QStringLiteral("k"));
    ui.click(QStringLiteral("Validar e continuar"));

    // Host and fingerprint as plain text, and the choice to trust exactly that certificate.
    QVERIFY(ui.waitShown(certificate.fingerprint, 10000));
    QVERIFY(ui.shows(QStringLiteral("Servidor: 127.0.0.1:%1").arg(fake.port())));
    QVERIFY(ui.shows(
        QStringLiteral("Falha ao validar: certificado do servidor nao confiavel; confira-o na tela de "
                       "configuracao")));
    // The certificate's details may show while the validation is still ending, and a press on a
    // disabled button would do nothing.
    QVERIFY(waitUntil([&] { return ui.enabled(QStringLiteral("Confiar neste certificado")); }));
    ui.press(QStringLiteral("Confiar neste certificado"));
    // Trusting the certificate carries the validation through to the login page by itself; the
    // test does not press the main button again.
    QVERIFY(ui.waitShown(QStringLiteral("Console do Agente"), 10000));
    QVERIFY(ui.top<LoginScreen>());
    // The trust is written to the store under the certificate's fingerprint, so it is not just
    // held in memory.
    QVERIFY(test.store->values.value(SettingsKey::trustedCerts).contains(certificate.fingerprint));
}

void TestSigninPages::slowAnswerShowsSpinner()
{
    FakeBackend fake;
    acceptAll(fake);
    ScriptedAnswer slow = ScriptedAnswer::json({{"status", "ok"}});
    // Long enough to observe the page while the request is open: the spinner, the disabled button
    // and the colour choice below are all checked before the answer moves the application on to
    // the login page.
    slow.delayMs = 700;
    fake.on("GET", "/norvi-api/health", slow);
    TestConfig test;
    Ui ui = startUi(test);
    ui.type(QStringLiteral("URL do sistema"), fake.baseUrl());
    ui.type(QStringLiteral("Chave de API (X-API-Key)"), QStringLiteral("k"));
    ui.click(QStringLiteral("Validar e continuar"));
    QVERIFY(waitUntil([&] { return ui.spinning(QStringLiteral("Validar e continuar")); }));
    QVERIFY(!ui.enabled(QStringLiteral("Validar e continuar")));
    // Colours still answer at once.
    ui.click(QStringLiteral("Laranja"));
    // Compared without a wait: the colour is set within the click itself, even though the
    // validation is still running.
    QCOMPARE(Theme::instance()->seed(), QColor(0xFFEA580C));
    QVERIFY(ui.item(QStringLiteral("Laranja"))->property("current").toBool());
    QVERIFY(!ui.item(QStringLiteral("Roxo NORVI"))->property("current").toBool());
    QVERIFY(ui.waitShown(QStringLiteral("Console do Agente"), 10000));
    // The theme is shared by the whole process, so the default colour is put back for the tests
    // that follow.
    Theme::instance()->setSeedImmediately(colorForKey(std::nullopt));
}

void TestSigninPages::loginFailuresShownOnPage_data()
{
    // Both answers arrive with HTTP 200, so the page must judge the content: the first is no JSON
    // at all, the second is valid JSON for a user without an extension.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("message");
    QTest::newRow("HTML") << QByteArray("<html>portal</html>") << QByteArray("text/html")
                          << "Resposta invalida do servidor (HTTP 200)";
    QTest::newRow("no extension") << QByteArray(R"({"data":{"username":"ana"}})")
                                  << QByteArray("application/json")
                                  << "Seu usuario nao tem ramal associado no perfil (Perfil PBX).";
}

void TestSigninPages::loginFailuresShownOnPage()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, message);
    FakeBackend fake;
    fake.on("POST", "/norvi-api/auth/login", ScriptedAnswer::raw(200, answer, contentType));
    // An address and key are already stored, so the application opens on the login page.
    TestConfig test = TestConfig::configured(fake.baseUrl());
    Ui ui = startUi(test);
    ui.type(QStringLiteral("Usuario"), QStringLiteral("ana"));
    ui.type(QStringLiteral("Senha"), QStringLiteral("x"));
    ui.click(QStringLiteral("Entrar"));
    QVERIFY(ui.waitShown(message));
    QVERIFY(ui.enabled(QStringLiteral("Entrar")));
    // The user name survives the failure and need not be typed again.
    QCOMPARE(ui.item(QStringLiteral("Usuario"))->property("text").toString(), QStringLiteral("ana"));
}

void TestSigninPages::enterInPasswordSignsInOnce()
{
    FakeBackend fake;
    acceptAll(fake);
    ScriptedAnswer slow = ScriptedAnswer::json({{"data", profile()}});
    // Keeps the first login open while the repeated key presses arrive; with an instant answer the
    // page might already have changed, and the presses would prove nothing.
    slow.delayMs = 300;
    fake.on("POST", "/norvi-api/auth/login", slow);
    TestConfig test = TestConfig::configured(fake.baseUrl());
    Ui ui = startUi(test);
    ui.type(QStringLiteral("Usuario"), QStringLiteral("ana"));
    QTest::keyClick(ui.window(), Qt::Key_Return); // moves on to the password, signs nothing in
    // Gives a login sent by mistake time to reach the backend before the count is read; the wait
    // before the final count does the same.
    QTest::qWait(50);
    QCOMPARE(fake.requests().size(), 0);
    QVERIFY(ui.item(QStringLiteral("Senha"))->hasActiveFocus());
    typeText(ui.window(), QStringLiteral("x"));
    // Five presses, alternating the main key (i = 0, 2, 4) and the keypad's Enter (i = 1, 3), must
    // give a single login request.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(ui.window(), i % 2 ? Qt::Key_Enter : Qt::Key_Return);
    QVERIFY(ui.spinning(QStringLiteral("Entrar")));
    QVERIFY(ui.waitShown(QStringLiteral("Conectar - Ana Paula")));
    QTest::qWait(100);
    QCOMPARE(fake.count("POST", "/norvi-api/auth/login"), 1);
}

void TestSigninPages::connectWaitAndCancel()
{
    FakeBackend fake;
    acceptAll(fake);
    fake.fallback(ScriptedAnswer::json({{"ok", true}}));
    ScaledClock clock(0.05); // 100 ms pauses: the waiting box stays long enough to be seen
    TestConfig test = TestConfig::configured(fake.baseUrl());
    AuthResult session = AuthResult::fromJson(profile());
    Ui ui = startUi(test, session);
    QVERIFY(ui.waitShown(QStringLiteral("Conectar - Ana Paula")));

    ui.click(QStringLiteral("Externo"));
    QVERIFY(ui.waitShown(QStringLiteral("Entrar (externo)")));
    QVERIFY(
        ui.shows(QStringLiteral("Liga nesse numero; ao atender, o agente loga. Desligou -> cai o login.")));
    QVERIFY(!ui.shows(QStringLiteral("Vai logar no ramal 2001 (SIP local).")));
    ui.click(QStringLiteral("Entrar (externo)"));
    QVERIFY(ui.waitShown(QStringLiteral("Informe o numero externo (destino).")));
    // The empty number is caught on the page, before anything is sent. Zero also shows that
    // opening the connect page with a saved session makes no request by itself.
    QCOMPARE(fake.requests().size(), 0);

    ui.type(QStringLiteral("Numero externo (destino)"), QStringLiteral("11999998888"));
    ui.click(QStringLiteral("Entrar (externo)"));
    QVERIFY(ui.waitShown(QStringLiteral("Aguardando voce atender...")));
    QVERIFY(ui.shows(
        QStringLiteral("Ligando no numero externo... atenda e digite sua senha (PIN) para concluir.")));
    QVERIFY(!ui.shows(QStringLiteral("Informe o numero externo (destino).")));
    QVERIFY(ui.spinning(QStringLiteral("Aguardando voce atender...")));
    // Changing the agent is blocked while a login is waiting, and is possible again after the
    // cancel, as the end of this test shows.
    QVERIFY(!ui.enabled(QStringLiteral("Trocar agente")));
    QVERIFY(ui.enabled(QStringLiteral("Ramal"))); // the mode selector stays enabled
    ui.click(QStringLiteral("Cancelar e tentar de novo"));
    QVERIFY(ui.waitShown(QStringLiteral("Login cancelado. Toque em Entrar para tentar de novo.")));
    QVERIFY(ui.waitGone(QStringLiteral("Cancelar e tentar de novo")));
    // The button returns under its external caption: cancelling does not switch the mode back to
    // the extension.
    QVERIFY(waitUntil([&] { return ui.enabled(QStringLiteral("Entrar (externo)")); }));
    // Cancelling ends the login under the profile's extension, 2001, even though the call went to
    // an external number, and it does so once.
    QCOMPARE(fake.count("DELETE", "/norvi-api/agentlogin/2001"), 1);
    QCOMPARE(fake.count("GET", "/norvi-api/channels"), 1);

    ui.press(QStringLiteral("Trocar agente"));
    QVERIFY(ui.waitShown(QStringLiteral("Console do Agente")));
    QVERIFY(ui.top<LoginScreen>());
    // Changing the agent removes the saved session, so it cannot lead straight back to the connect
    // page.
    QVERIFY(!test.store->values.contains(SettingsKey::agentSession));
}

void TestSigninPages::laterConfigurationFromLogin()
{
    FakeBackend fake;
    acceptAll(fake);
    TestConfig test = TestConfig::configured(fake.baseUrl());
    Ui ui = startUi(test);
    QVERIFY(ui.await(QStringLiteral("Usuario")));
    ui.click(QStringLiteral("Configuracao"));
    QVERIFY(ui.waitShown(QStringLiteral("Configuracoes")));
    QVERIFY(ui.shows(QStringLiteral("Salvar")));
    QCOMPARE(ui.await(QStringLiteral("URL do sistema"))->property("text").toString(), fake.baseUrl());
    // Goes back without saving. This way out exists here but not on the first run, where no page
    // lies underneath.
    ui.click(QStringLiteral("Voltar"));
    QVERIFY(ui.waitGone(QStringLiteral("Configuracoes")));
    QVERIFY(ui.top<LoginScreen>());

    ui.click(QStringLiteral("Configuracao"));
    // The same form as on the first run, with "Salvar" in place of "Validar e continuar".
    QVERIFY(ui.waitShown(QStringLiteral("Salvar")));
    // Only the key changes; the address stays as loaded, so saving still reaches the fake backend.
    ui.type(QStringLiteral("Chave de API (X-API-Key)"), QStringLiteral("nova"));
    ui.click(QStringLiteral("Salvar"));
    QVERIFY(ui.waitGone(QStringLiteral("Configuracoes")));
    QVERIFY(ui.top<LoginScreen>());
    QCOMPARE(test.store->values.value(SettingsKey::apiKey), QStringLiteral("nova"));
}

void TestSigninPages::savedSessionGoesStraightToConnect()
{
    // No answers are scripted: the title comes from the saved session, not from the backend.
    FakeBackend fake;
    TestConfig test = TestConfig::configured(fake.baseUrl());
    Ui ui = startUi(test, AuthResult::fromJson(profile()));
    QVERIFY(ui.waitShown(QStringLiteral("Conectar - Ana Paula")));
    QVERIFY(ui.top<ConnectScreen>());
    // The connect page is the bottom of the stack, with no login page left underneath to return
    // to.
    QCOMPARE(ui.app->stack()->depth(), 1);
}

QTEST_MAIN(TestSigninPages)
// Qt Quick reports no name for a field marked as a password edit, whatever Accessible.name says:
// a screen reader announced "Senha" as an unnamed field. The fields are marked as the bridge
// would mark them, then read as a screen reader reads them.
void TestSigninPages::passwordFieldsNamedForScreenReaders()
{
    FakeBackend fake;
    // Unconfigured on purpose: the first-run page has two password fields and a plain one to
    // compare them with.
    TestConfig test;
    Ui ui = startUi(test);
    QVERIFY(ui.waitShown(QStringLiteral("Configuracao")));
    for (const QString &caption :
         {QStringLiteral("Chave de API (X-API-Key)"), QStringLiteral("Senha ECCP")}) {
        QQuickItem *field = ui.await(caption);
        QVERIFY2(field, qPrintable(caption));
        QQuickItem *typed = field;
        typed->forceActiveFocus();
        // Puts one known character in the field, so the check of the value below has something to
        // look for.
        QTest::keyClick(ui.window(), Qt::Key_X);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field);
        // The cast gives null if Qt Quick's own description was returned; stopping here also keeps
        // the lines below from using a null interface.
        QVERIFY(dynamic_cast<PasswordFieldAccessible *>(iface));
        QCOMPARE(iface->text(QAccessible::Name), caption);
        // The role alone does not tell a password field from a plain one; the passwordEdit state
        // does, so both are checked.
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().passwordEdit);
        QVERIFY(iface->state().focused);
        QVERIFY(!iface->text(QAccessible::Value).contains(u'x')); // the typed text never leaves
        // The link must hold in both directions: a reader that walks down from the parent has to
        // meet this same interface among its children.
        QVERIFY(iface->parent() && iface->parent()->indexOfChild(iface) >= 0);
    }
    // A plain field keeps Qt Quick's own description.
    QAccessibleInterface *url =
        QAccessible::queryAccessibleInterface(ui.await(QStringLiteral("URL do sistema")));
    // The replacement is limited to password fields; a plain field must not receive it.
    QVERIFY(!dynamic_cast<PasswordFieldAccessible *>(url));
}

#include "test_signin_pages.moc"
