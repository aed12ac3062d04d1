// The configuration screen against the fake backend: what is saved, what is checked on the
// wire, the messages of every failure and where the agent goes next.
#include "config_screen.h"
#include "fake_backend.h"
#include "login_screen.h"
#include "stack_fixture.h"
#include "test_certificate.h"
#include "test_support.h"
#include "theme.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// A backend that accepts the address and the key.
void acceptAll(FakeBackend &fake)
{
    // Registering a route again replaces its earlier answer. failures() relies on that to turn a
    // failing backend into a working one, and slowAnswerKeepsScreenBusyAndColoursWork() to swap in
    // a delayed health answer. An empty extension list is enough for the key to count as valid.
    fake.on("GET", "/norvi-api/health", ScriptedAnswer::json({{"status", "ok"}}));
    fake.on("GET", "/norvi-api/extensions",
            ScriptedAnswer::json({{"data", nlohmann::ordered_json::array()}}));
}

// A base URL where nothing listens.
QString closedUrl()
{
    // The backend lives only until the return, so its address was in use a moment ago but has no
    // listener by the time the caller sees it.
    FakeBackend gone;
    return gone.baseUrl();
}

// The stored certificates trusted by hand, host:port -> fingerprint.
QMap<QString, QString> storedTrust(const TestConfig &test)
{
    QMap<QString, QString> trusted;
    // With the last argument false, bad JSON gives a discarded value instead of an exception. A
    // missing setting reads as empty text, which does not parse, so is_object() is false and the
    // result is an empty map.
    const auto stored = nlohmann::ordered_json::parse(
        test.store->values.value(SettingsKey::trustedCerts).toStdString(), nullptr, false);
    if (!stored.is_object()) return trusted;
    // The values have to be JSON strings: get<std::string>() throws a type error on a number or an
    // object, which would end the test.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        trusted.insert(QString::fromStdString(it.key()),
                       QString::fromStdString(it.value().get<std::string>()));
    return trusted;
}

// A store that answers only after `delayMs`, as a platform store may: the screen can leave meanwhile.
class SlowStore : public SecureStore
{
public:
    // The inner store is borrowed, not owned, and has to outlive this object and any operation
    // still waiting in it.
    SlowStore(SecureStore *inner, int delayMs) : m_inner(inner), m_delayMs(delayMs) {}
    // The delay is read when an operation starts its pause, so a new value affects later
    // operations and not a pause already running.
    void setDelayMs(int delayMs) { m_delayMs = delayMs; }
    // The key is taken by value because a coroutine keeps its parameters in its own frame. A
    // reference could dangle once the caller has gone during the pause.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await later();
        co_return co_await m_inner->read(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        // The pause comes before the inner write, so the value shows up in the inner store only
        // after the delay. leavingWhileTheTrustIsStored() uses that moment to tell when the
        // operation has finished.
        co_await later();
        co_await m_inner->write(key, value);
    }
    QCoro::Task<> remove(QString key) override
    {
        co_await later();
        co_await m_inner->remove(key);
    }

private:
    QCoro::Task<> later() const
    {
        // The timer is a local of the coroutine and so stays alive while it is suspended. The
        // event loop keeps running meanwhile, which is what lets a screen be closed and deleted in
        // the middle of a store operation.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(m_delayMs);
        co_await timer;
    }
    SecureStore *m_inner;
    int m_delayMs;
};

} // namespace

// The tests build their own store, configuration and screens, so the theme singleton is the state
// they share. A slot ending in _data supplies the rows for the slot of the same name without that
// ending, which then runs once per row.
class TestConfigScreen : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test and each data row, failed ones included. Without it
    // backArrowClosesWithoutSaving() would leave its blue behind, and the signal count in
    // pickColorStoresNameAndMovesCheck(), which runs next, would be wrong.
    void cleanup() { Theme::instance()->setSeedImmediately(colorForKey(std::nullopt)); }
    void opensWithSavedValuesOrDefaults();
    void firstRunSavesChecksAndGoesToLogin();
    void laterFormReturnsToLogin();
    void failures_data();
    void failures();
    void addressFormsReachTheSameBackend_data();
    void addressFormsReachTheSameBackend();
    void slowAnswerKeepsScreenBusyAndColoursWork();
    void pressingTwiceChecksOnce();
    void backArrowClosesWithoutSaving();
    void pickColorStoresNameAndMovesCheck();
    void untrustedCertificateIsShownAndTrustedOnRequest();
    void changedCertificateIsOfferedAgain();
    void leavingWhileTheTrustIsStored();
    void demoSwitchFillsWhatIsNotStored_data();
    void demoSwitchFillsWhatIsNotStored();
};

// The screens are built but not opened on a stack, so the constructor alone has to fill the
// fields.
void TestConfigScreen::opensWithSavedValuesOrDefaults()
{
    TestConfig fresh;
    {
        NorviApi api(*fresh.config);
        // The last argument is the first-run flag, and it picks the texts: true gives
        // "Configuracao" with "Validar e continuar", false gives "Configuracoes" with "Salvar".
        ConfigScreen screen(*fresh.config, api, true);
        QCOMPARE(screen.url(), QStringLiteral("https://"));
        QCOMPARE(screen.apiKey(), QString());
        QCOMPARE(screen.eccpUser(), QString());
        QCOMPARE(screen.title(), QStringLiteral("Configuracao"));
        QCOMPARE(screen.actionLabel(), QStringLiteral("Validar e continuar"));
        // The version text is compared whole, so a new version or build number has to be entered
        // here too.
        QCOMPARE(screen.versionText(), QStringLiteral("NORVI RADAVAZORO  v0.1.0 (build 57)"));
        QVERIFY(screen.canCheckUpdate());
    }
    TestConfig saved =
        TestConfig::configured(QStringLiteral("https://pbx.example.com.br"), QStringLiteral("k1"));
    saved.store->values.insert(SettingsKey::eccpUser, QStringLiteral("console"));
    saved.store->values.insert(SettingsKey::eccpPassword, QStringLiteral("segredo"));
    // The two ECCP values were put straight into the store, behind the configuration's back. It
    // has to load again before a new form can show them.
    awaitTask(saved.config->load());
    NorviApi api(*saved.config);
    ConfigScreen later(*saved.config, api, false);
    QCOMPARE(later.url(), QStringLiteral("https://pbx.example.com.br"));
    QCOMPARE(later.apiKey(), QStringLiteral("k1"));
    QCOMPARE(later.eccpUser(), QStringLiteral("console"));
    QCOMPARE(later.eccpPassword(), QStringLiteral("segredo"));
    QCOMPARE(later.title(), QStringLiteral("Configuracoes"));
    QCOMPARE(later.actionLabel(), QStringLiteral("Salvar"));
}

void TestConfigScreen::firstRunSavesChecksAndGoesToLogin()
{
    FakeBackend fake;
    acceptAll(fake);
    TestConfig test;
    NorviApi api(*test.config);
    StackFixture fixture;
    // The stack deletes a screen some time after it has left, so the test holds it through a
    // QPointer, which turns null on deletion.
    QPointer<ConfigScreen> screen = new ConfigScreen(*test.config, api, true);
    fixture.stack.open(screen);
    // The spaces around the inputs test the trimming. Address, key and ECCP user are stored
    // without them, the address keeps its final slash, and the password is stored exactly as typed
    // because spaces may belong to it.
    screen->setUrl(QStringLiteral("  ") + fake.baseUrl() + QStringLiteral("/ "));
    screen->setApiKey(QStringLiteral(" chave-1 "));
    screen->setEccpUser(QStringLiteral(" agente-eccp "));
    screen->setEccpPassword(QStringLiteral(" s e n h a "));
    // The call only starts the work. The busy state is set before it returns, while the answers
    // arrive once waitUntil() lets the event loop run.
    screen->validateAndSave();
    QVERIFY(screen->action()->isBusy());
    QVERIFY(waitUntil([&] { return fixture.top<LoginScreen>(); }));

    // A depth of 1 shows that the login screen took the form's place. Had it been opened on top,
    // the depth would be 2.
    QCOMPARE(fixture.stack.depth(), 1);
    QVERIFY(!screen->isShown());
    QCOMPARE(test.store->values.value(SettingsKey::baseUrl), fake.baseUrl() + QStringLiteral("/"));
    QCOMPARE(test.store->values.value(SettingsKey::apiKey), QStringLiteral("chave-1"));
    QCOMPARE(test.store->values.value(SettingsKey::eccpUser), QStringLiteral("agente-eccp"));
    QCOMPARE(test.store->values.value(SettingsKey::eccpPassword), QStringLiteral(" s e n h a "));
    QVERIFY(test.config->isConfigured());

    // The order and the number of requests are both fixed: first the address is probed, then the
    // key is tried. The health probe carries no key, so an address that fails it never receives
    // one.
    const QList<RecordedRequest> sent = fake.requests();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].method + " " + sent[0].target, QByteArray("GET /norvi-api/health"));
    // The header name is passed as the failure message, because inside a loop the line alone would
    // not tell which header was sent.
    for (const char *header : {"X-API-Key", "Content-Type", "Accept"})
        QVERIFY2(!sent[0].hasHeader(header), header);
    QCOMPARE(sent[1].method + " " + sent[1].target, QByteArray("GET /norvi-api/extensions"));
    QCOMPARE(sent[1].header("X-API-Key"), QByteArray("chave-1"));
    QCOMPARE(sent[1].header("Accept"), QByteArray("application/json"));
}

void TestConfigScreen::laterFormReturnsToLogin()
{
    FakeBackend fake;
    acceptAll(fake);
    // The stored address differs from the fake's, so passing the check proves that the address
    // typed into the form was saved and used. The key is not typed: the form takes it from the
    // configuration.
    TestConfig test = TestConfig::configured(QStringLiteral("http://127.0.0.1:1"));
    NorviApi api(*test.config);
    StackFixture fixture;
    auto *login = new LoginScreen(*test.config, api);
    fixture.stack.open(login);
    login->openConfig();
    QPointer<ConfigScreen> screen = fixture.top<ConfigScreen>();
    QVERIFY(screen);
    QVERIFY(!screen->firstRun());
    screen->setUrl(fake.baseUrl());
    screen->validateAndSave();
    // The pointers are compared, so it must be the very login screen that opened the form that
    // comes back, not a new one.
    QVERIFY(waitUntil([&] { return fixture.stack.top() == login; }));
    QCOMPARE(fixture.stack.depth(), 1);
    QCOMPARE(test.config->apiBase(), fake.baseUrl() + QStringLiteral("/norvi-api"));
}

void TestConfigScreen::failures_data()
{
    QTest::addColumn<QString>("url"); // "FAKE" stands for the fake backend's address
    QTest::addColumn<int>("healthStatus");
    QTest::addColumn<int>("extensionsStatus");
    QTest::addColumn<bool>("storeFails");
    QTest::addColumn<QString>("message"); // a trailing "*" means "begins with"

    const QString unreachable = QStringLiteral("Nao consegui alcancar o sistema nessa URL.");
    const QString badKey = QStringLiteral("Chave de API invalida para este sistema.");
    const QString failed = QStringLiteral("Falha ao validar: *");
    // In the three health rows the extensions route would answer 200, so the message can come from
    // the health step alone.
    QTest::newRow("health 500") << "FAKE" << 500 << 200 << false << unreachable;
    QTest::newRow("health 404 page") << "FAKE" << 404 << 200 << false << unreachable;
    // 204 is a success code in HTTP, yet this row expects the same message as a 500: the check
    // does not accept every 2xx status.
    QTest::newRow("health 204") << "FAKE" << 204 << 200 << false << unreachable;
    QTest::newRow("key 401") << "FAKE" << 200 << 401 << false << badKey;
    // No HTTP status exists here, as the connection itself is refused. The two status columns of
    // this row are therefore never used.
    QTest::newRow("host not listening")
        << closedUrl() << 200 << 200 << false << "Falha ao validar: o servidor recusou a conexao";
    const QString badAddress = QStringLiteral("Falha ao validar: endereco invalido: use http:// ou https://");
    QTest::newRow("empty address") << "" << 200 << 200 << false << badAddress;
    // This text has an accepted scheme but no host, so it gets past the scheme message of the
    // other bad addresses. Only the beginning is compared, which leaves the wording of the reason
    // open.
    QTest::newRow("only the scheme") << "https://" << 200 << 200 << false << failed;
    QTest::newRow("not an address") << "pbx empresa" << 200 << 200 << false << badAddress;
    QTest::newRow("unknown scheme") << "ftp://127.0.0.1:1" << 200 << 200 << false << badAddress;
    // Both routes would answer 200, so only the store can cause this failure. It shows that a
    // refused save is reported and not skipped.
    QTest::newRow("store refuses")
        << "FAKE" << 200 << 200 << true
        << "Falha ao validar: o chaveiro do sistema (armazenamento protegido) esta "
           "indisponivel ou bloqueado (erro 7); desbloqueie-o e tente de novo";
}

void TestConfigScreen::failures()
{
    QFETCH(QString, url);
    QFETCH(int, healthStatus);
    QFETCH(int, extensionsStatus);
    QFETCH(bool, storeFails);
    QFETCH(QString, message);
    FakeBackend fake;
    // The body is an HTML page for every status, 200 included. The "key 401" row still gets past
    // this step, so the health check judges the status and not the content.
    fake.on("GET", "/norvi-api/health",
            ScriptedAnswer::raw(healthStatus, "<html>pagina</html>", "text/html"));
    fake.on("GET", "/norvi-api/extensions", ScriptedAnswer::raw(extensionsStatus, R"({"error":"x"})"));
    // The fake's port is known only once it runs, after the rows have been built, so the
    // placeholder is replaced here.
    if (url == QStringLiteral("FAKE")) url = fake.baseUrl();
    TestConfig test;
    // This has to be set before the button is pressed, because saving is part of the operation
    // that must fail.
    test.store->failAll = storeFails;
    NorviApi api(*test.config);
    StackFixture fixture;
    auto *screen = new ConfigScreen(*test.config, api, true);
    fixture.stack.open(screen);
    screen->setUrl(url);
    screen->setApiKey(QStringLiteral("chave"));
    screen->validateAndSave();
    QVERIFY(waitUntil([&] { return !screen->action()->isBusy(); }, 10000));

    // For a message ending in "*" the star is cut off and the error must be longer than the rest.
    // "Falha ao validar: " with no reason after it would therefore fail the row.
    if (message.endsWith(u'*')) {
        message.chop(1);
        QVERIFY2(screen->action()->error().startsWith(message) &&
                     screen->action()->error().size() > message.size(),
                 qPrintable(screen->action()->error()));
    } else {
        QCOMPARE(screen->action()->error(), message);
    }
    QCOMPARE(fixture.stack.top(), screen);
    // Saving comes before checking, so a failed check leaves the typed values in the store, even
    // text such as "pbx empresa" that is no address. With the refusing store there is nothing to
    // look for.
    if (!storeFails) {
        // The values stay saved: the next start finds the console configured.
        QCOMPARE(test.store->values.value(SettingsKey::baseUrl), url.trimmed());
        QCOMPARE(test.store->values.value(SettingsKey::apiKey), QStringLiteral("chave"));
    }
    // Usable again: a working backend now passes.
    test.store->failAll = false;
    // These answers replace the failing ones. Only the address is typed again; the key "chave" is
    // still in the form from the first try.
    acceptAll(fake);
    screen->setUrl(fake.baseUrl());
    screen->validateAndSave();
    QVERIFY(waitUntil([&] { return fixture.top<LoginScreen>(); }));
}

void TestConfigScreen::addressFormsReachTheSameBackend_data()
{
    // Each suffix is appended to the fake's address, and all four must lead to the same two
    // request paths.
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << "";
    QTest::newRow("trailing slash") << "/";
    QTest::newRow("with prefix") << "/norvi-api";
    QTest::newRow("with prefix and slash") << "/norvi-api/";
}

void TestConfigScreen::addressFormsReachTheSameBackend()
{
    QFETCH(QString, suffix);
    FakeBackend fake;
    acceptAll(fake);
    TestConfig test;
    NorviApi api(*test.config);
    StackFixture fixture;
    auto *screen = new ConfigScreen(*test.config, api, true);
    fixture.stack.open(screen);
    screen->setUrl(fake.baseUrl() + suffix);
    screen->setApiKey(QStringLiteral("k"));
    screen->validateAndSave();
    QVERIFY(waitUntil([&] { return fixture.top<LoginScreen>(); }));
    // One hit on the exact path proves that the prefix is not doubled. The suffix "/norvi-api"
    // could otherwise end up as "/norvi-api/norvi-api/health", which this count would miss.
    QCOMPARE(fake.count("GET", "/norvi-api/health"), 1);
    QCOMPARE(fake.count("GET", "/norvi-api/extensions"), 1);
}

void TestConfigScreen::slowAnswerKeepsScreenBusyAndColoursWork()
{
    FakeBackend fake;
    acceptAll(fake);
    ScriptedAnswer slow = ScriptedAnswer::json({{"status", "ok"}});
    // The 600 ms give the test time to pick a colour while the health answer is still outstanding.
    slow.delayMs = 600;
    // This has to follow acceptAll(), which would otherwise put the immediate answer back.
    fake.on("GET", "/norvi-api/health", slow);
    TestConfig test;
    NorviApi api(*test.config);
    StackFixture fixture;
    QPointer<ConfigScreen> screen = new ConfigScreen(*test.config, api, true);
    fixture.stack.open(screen);
    screen->setUrl(fake.baseUrl());
    screen->setApiKey(QStringLiteral("k"));
    screen->validateAndSave();
    // Waiting until the request has reached the backend makes sure the next steps run in the
    // middle of the check and not before it has begun.
    QVERIFY(waitUntil([&] { return fake.count("GET", "/norvi-api/health") == 1; }));
    QVERIFY(screen->action()->isBusy());

    // Entry 0 is the colour already shown, so another entry is needed for the change to be
    // visible.
    const NamedColor green = themeColorTable().at(1);
    screen->pickColor(green.name, green.color);
    // Theme and form change within the call itself, while the store is written later. That is why
    // the stored name below is waited for and these two are not.
    QCOMPARE(Theme::instance()->seed(), green.color);
    QCOMPARE(screen->themeColor(), green.color);
    // Saving the colour must not clear the busy state that belongs to the running check, or the
    // button could be pressed a second time.
    QVERIFY(screen->action()->isBusy());
    QVERIFY(waitUntil([&] { return test.store->values.value(SettingsKey::themeColor) == green.name; }));

    QVERIFY(waitUntil([&] { return fixture.top<LoginScreen>(); }));
    // By now the form has either left the display or been deleted already, depending on timing,
    // and both are right.
    QVERIFY(screen.isNull() || !screen->isShown());
}

void TestConfigScreen::pressingTwiceChecksOnce()
{
    FakeBackend fake;
    acceptAll(fake);
    TestConfig test;
    NorviApi api(*test.config);
    StackFixture fixture;
    auto *screen = new ConfigScreen(*test.config, api, true);
    fixture.stack.open(screen);
    screen->setUrl(fake.baseUrl());
    screen->setApiKey(QStringLiteral("k"));
    screen->validateAndSave();
    // No event has been processed since the first press, so this one meets a busy screen and has
    // to be ignored.
    screen->validateAndSave();
    QVERIFY(waitUntil([&] { return fixture.top<LoginScreen>(); }));
    // A wrongly started second check would still need time to reach the backend. Without this
    // pause the count could be taken too early.
    QTest::qWait(50);
    QCOMPARE(fake.count("GET", "/norvi-api/health"), 1);
    QCOMPARE(fixture.stack.depth(), 1);
}

void TestConfigScreen::backArrowClosesWithoutSaving()
{
    TestConfig test = TestConfig::configured(QStringLiteral("https://antes.example"), QStringLiteral("k0"));
    NorviApi api(*test.config);
    StackFixture fixture;
    auto *login = new LoginScreen(*test.config, api);
    fixture.stack.open(login);
    login->openConfig();
    auto *screen = fixture.top<ConfigScreen>();
    QVERIFY(screen);
    screen->setUrl(QStringLiteral("https://depois.example"));
    const NamedColor blue = themeColorTable().at(2);
    screen->pickColor(blue.name, blue.color);
    // Closing drops the typed address. The colour survives, because pickColor() stores it by
    // itself and does not wait for the form's button.
    screen->close();
    QCOMPARE(fixture.stack.top(), login);
    QCOMPARE(test.store->values.value(SettingsKey::baseUrl), QStringLiteral("https://antes.example"));
    QVERIFY(waitUntil([&] { return test.store->values.value(SettingsKey::themeColor) == blue.name; }));
    QCOMPARE(Theme::instance()->seed(), blue.color);

    // The first-run form is the bottom screen: closing it does nothing.
    auto *first = new ConfigScreen(*test.config, api, true);
    // resetTo() leaves the new form as the only screen, so there is nothing below it to return to.
    fixture.stack.resetTo(first);
    first->close();
    QCOMPARE(fixture.stack.top(), first);
}

void TestConfigScreen::pickColorStoresNameAndMovesCheck()
{
    TestConfig test;
    NorviApi api(*test.config);
    StackFixture fixture;
    auto *screen = new ConfigScreen(*test.config, api, true);
    fixture.stack.open(screen);
    // The spy is attached after the screen has opened, so it counts only the changes made by the
    // picks below.
    QSignalSpy moved(screen, &ConfigScreen::themeColorChanged);
    for (const NamedColor &entry : themeColorTable()) {
        screen->pickColor(entry.name, entry.color);
        // Each name must be in the store before the next pick, so that every entry's write is seen
        // rather than just the last one.
        QVERIFY(waitUntil([&] { return test.store->values.value(SettingsKey::themeColor) == entry.name; }));
        QCOMPARE(screen->themeColor(), entry.color);
    }
    // Picking the colour already shown emits nothing. With a table of five colours, for example,
    // five picks would give four signals.
    QCOMPARE(moved.size(), themeColorTable().size() - 1); // the first is the colour already shown
    QVERIFY(!screen->action()->isBusy());

    // Only writes of this one key fail. The new colour is applied all the same, and the failure
    // appears as a notice, not as an error on the form's button.
    test.store->failingWrites.insert(SettingsKey::themeColor);
    screen->pickColor(themeColorTable().at(3).name, themeColorTable().at(3).color);
    QCOMPARE(Theme::instance()->seed(), themeColorTable().at(3).color);
    QVERIFY(waitUntil([&] { return !fixture.notices.history().isEmpty(); }));
    QVERIFY(fixture.notices.history().last().startsWith(QStringLiteral("Falha ao salvar a cor: ")));
}

void TestConfigScreen::untrustedCertificateIsShownAndTrustedOnRequest()
{
    const TestCertificate certificate = TestCertificate::make();
    FakeBackend fake(QStringLiteral("127.0.0.1"), certificate);
    acceptAll(fake);
    TestConfig test;
    NorviApi api(*test.config);
    StackFixture fixture;
    QPointer<ConfigScreen> screen = new ConfigScreen(*test.config, api, true);
    fixture.stack.open(screen);
    // Before the first check there is no certificate to offer, and an empty fingerprint says so.
    QCOMPARE(screen->certificateFingerprint(), QString());
    screen->setUrl(fake.baseUrl());
    screen->setApiKey(QStringLiteral("k"));
    screen->validateAndSave();
    QVERIFY(waitUntil([&] { return !screen->action()->isBusy(); }));

    // Trust is kept per host and port, so the fake's port is part of the key under which the
    // fingerprint is stored.
    const QString host = QStringLiteral("127.0.0.1:%1").arg(fake.port());
    QCOMPARE(screen->action()->error(),
             QStringLiteral("Falha ao validar: certificado do servidor nao confiavel; confira-o na "
                            "tela de configuracao"));
    QCOMPARE(screen->certificateHost(), host);
    QCOMPARE(screen->certificateFingerprint(), certificate.fingerprint);
    // The pattern asks for 31 pairs with a colon and one without: 32 bytes in upper-case hex, 95
    // characters in all.
    QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-F]{2}:){31}[0-9A-F]{2}$"))
                .match(screen->certificateFingerprint())
                .hasMatch());
    QVERIFY(!test.store->values.contains(SettingsKey::trustedCerts)); // nothing trusted unasked
    // The connection ends at the certificate, before any HTTP request. The API key has therefore
    // not been sent to the unknown server.
    QCOMPARE(fake.requests().size(), 0);

    // Storing the trust also repeats the check: the button is not pressed again, yet the login
    // screen appears and each route is hit exactly once.
    screen->trustCertificate();
    QVERIFY(waitUntil([&] { return fixture.top<LoginScreen>(); }));
    QCOMPARE(storedTrust(test), (QMap<QString, QString>{{host, certificate.fingerprint}}));
    QCOMPARE(fake.count("GET", "/norvi-api/health"), 1);
    QCOMPARE(fake.count("GET", "/norvi-api/extensions"), 1);
}

void TestConfigScreen::changedCertificateIsOfferedAgain()
{
    // The test needs two different fingerprints, one already trusted and one now presented by the
    // server.
    const TestCertificate before = TestCertificate::make();
    const TestCertificate now = TestCertificate::make();
    FakeBackend fake(QStringLiteral("127.0.0.1"), now);
    acceptAll(fake);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(fake.port());
    TestConfig test = TestConfig::configured(fake.baseUrl());
    // This entry belongs to another server. It has to survive when the fake's own entry is
    // replaced, so saving the trust must not rewrite the map with a single host.
    const QString elsewhere = QStringLiteral("outro.example:443");
    // In this JSON library a list made up of pairs that begin with a string becomes an object,
    // here host to fingerprint. "AB:CD" only has to be carried along unchanged.
    test.store->values.insert(
        SettingsKey::trustedCerts,
        QString::fromStdString(nlohmann::ordered_json({{host.toStdString(), before.fingerprint.toStdString()},
                                                       {elsewhere.toStdString(), "AB:CD"}})
                                   .dump()));
    awaitTask(test.config->load());
    NorviApi api(*test.config);
    StackFixture fixture;
    auto *login = new LoginScreen(*test.config, api);
    fixture.stack.open(login);
    login->openConfig();
    QPointer<ConfigScreen> screen = fixture.top<ConfigScreen>();
    QVERIFY(screen);
    screen->validateAndSave();
    QVERIFY(waitUntil([&] { return !screen->action()->isBusy(); }));
    // A host that was trusted with another fingerprint gets its own message, different from the
    // one for a host never seen before.
    QVERIFY2(screen->action()->error().startsWith(
                 QStringLiteral("Falha ao validar: O certificado do servidor mudou")),
             qPrintable(screen->action()->error()));
    QCOMPARE(screen->certificateHost(), host);
    QCOMPARE(screen->certificateFingerprint(), now.fingerprint);

    // A new check that fails otherwise takes the offer away.
    test.store->failAll = true;
    screen->validateAndSave();
    QVERIFY(waitUntil([&] { return !screen->action()->isBusy(); }));
    QCOMPARE(screen->certificateFingerprint(), QString());
    screen->trustCertificate(); // nothing offered: nothing happens
    // trustCertificate() becomes busy before it returns, as the leaving test shows, so checking
    // right after the call is enough to prove that nothing was started.
    QVERIFY(!screen->action()->isBusy());
    test.store->failAll = false;
    screen->validateAndSave();
    QVERIFY(waitUntil([&] { return !screen->action()->isBusy(); }));
    QCOMPARE(screen->certificateFingerprint(), now.fingerprint);

    // A store that cannot keep the trust says so; the offer stays for another try.
    test.store->failingWrites.insert(SettingsKey::trustedCerts);
    // Only the trust entry cannot be written now. The address and the key were saved by the check
    // just before, so the failure belongs to this step alone.
    screen->trustCertificate();
    QVERIFY(waitUntil([&] { return !screen->action()->isBusy(); }));
    QCOMPARE(
        screen->action()->error(),
        QStringLiteral("Falha ao salvar o certificado: o chaveiro do sistema (armazenamento protegido) esta "
                       "indisponivel ou bloqueado (erro 7); desbloqueie-o e tente de novo"));
    QCOMPARE(screen->certificateFingerprint(), now.fingerprint);
    // The configuration in memory must not trust a certificate that could not be stored, or the
    // running program and the next start would disagree.
    QVERIFY(!test.config->trustedCertificates().values().contains(now.fingerprint));
    test.store->failingWrites.clear();

    // No new check is needed first, because the offer outlived the failed attempt.
    screen->trustCertificate();
    QVERIFY(waitUntil([&] { return fixture.stack.top() == login; }));
    QCOMPARE(storedTrust(test),
             (QMap<QString, QString>{{host, now.fingerprint}, {elsewhere, QStringLiteral("AB:CD")}}));
}

void TestConfigScreen::leavingWhileTheTrustIsStored()
{
    const TestCertificate certificate = TestCertificate::make();
    FakeBackend fake(QStringLiteral("127.0.0.1"), certificate);
    acceptAll(fake);
    // The memory store is declared before the configuration, which owns the slow store pointing to
    // it. Locals are destroyed in reverse order, so it outlives both.
    MemoryStore memory;
    memory.values.insert(SettingsKey::baseUrl, fake.baseUrl());
    memory.values.insert(SettingsKey::apiKey, QStringLiteral("k"));
    // A short delay keeps loading and the first check quick. It is raised only for the step under
    // test.
    auto slow = std::make_unique<SlowStore>(&memory, 10);
    // The configuration takes ownership on the next line. This plain pointer stays usable as long
    // as the configuration lives and is needed to change the delay later.
    SlowStore *store = slow.get();
    AppConfig config(std::move(slow));
    awaitTask(config.load());
    NorviApi api(config);
    StackFixture fixture;
    auto *login = new LoginScreen(config, api);
    fixture.stack.open(login);
    login->openConfig();
    QPointer<ConfigScreen> screen = fixture.top<ConfigScreen>();
    QVERIFY(screen);
    screen->validateAndSave();
    QVERIFY(waitUntil([&] { return !screen->action()->isBusy(); }));
    QCOMPARE(screen->certificateFingerprint(), certificate.fingerprint);

    // Reading and writing the trust now outlasts the time the stack keeps a departed screen.
    store->setDelayMs(ScreenStack::kDeleteDelayMs * 2 / 3);
    // The read takes two thirds of the stack's deletion delay and the write as much again. With a
    // delay of 300 ms, say, the screen is deleted at 300, between the end of the read at 200 and
    // that of the write at 400.
    screen->trustCertificate();
    QVERIFY(screen->action()->isBusy());
    screen->close();
    QCOMPARE(fixture.stack.top(), login);
    QVERIFY(waitUntil([&] { return screen.isNull(); })); // deleted while its operation waits
    QVERIFY(waitUntil([&] { return memory.values.contains(SettingsKey::trustedCerts); }));
    // A check started by mistake would need a moment to show. As the certificate is trusted by
    // now, it would get through and be counted as a request below.
    QTest::qWait(100);
    // Trusted as asked, but no check runs for a screen that is gone.
    QCOMPARE(config.trustedCertificates().value(QStringLiteral("127.0.0.1:%1").arg(fake.port())),
             certificate.fingerprint);
    QCOMPARE(fixture.stack.top(), login);
    QCOMPARE(fake.requests().size(), 0);
}

namespace {
// Sets the demo variables for one test and takes them away again.
class DemoEnvironment
{
public:
    // Values and names are matched by position. A shorter list leaves the remaining variables
    // unset, while an empty string sets its variable to empty text.
    explicit DemoEnvironment(const QStringList &values)
    {
        for (int i = 0; i < kNames.size(); ++i)
            if (i < values.size()) qputenv(kNames[i], values[i].toUtf8());
    }
    // The destructor runs even when a failed comparison leaves the test early, so one row's values
    // cannot leak into the next.
    ~DemoEnvironment()
    {
        for (const char *name : kNames)
            qunsetenv(name);
    }

private:
    // The order has to match the columns of the data rows: address, key, ECCP user, ECCP password.
    static inline const QList<const char *> kNames{"NORVI_DEMO_URL", "NORVI_DEMO_API_KEY",
                                                   "NORVI_DEMO_ECCP_USER", "NORVI_DEMO_ECCP_PASSWORD"};
};
} // namespace

void TestConfigScreen::demoSwitchFillsWhatIsNotStored_data()
{
    QTest::addColumn<QStringList>("demo");     // url, key, ECCP user, ECCP password
    QTest::addColumn<QStringList>("stored");   // url, key, ECCP user, ECCP password ("" = nothing)
    QTest::addColumn<QStringList>("expected"); // the four fields as the form shows them
    const QStringList sim{QStringLiteral("http://127.0.0.1:8088"), QStringLiteral("demo-key"),
                          QStringLiteral("norvi-console"), QStringLiteral("eccp-pw")};
    QTest::newRow("first run: every field from the demo") << sim << QStringList{"", "", "", ""} << sim;
    // The choice is made field by field: the stored address and key are kept, while the two
    // missing ECCP values come from the demo.
    QTest::newRow("stored values win")
        << sim << QStringList{"https://pbx.example.com.br", "k1", "", ""}
        << QStringList{"https://pbx.example.com.br", "k1", "norvi-console", "eccp-pw"};
    // The address switches the demo on. Without it the other three variables are ignored, even
    // though they are set.
    QTest::newRow("no demo address: no demo")
        << QStringList{"", "demo-key", "u", "p"} << QStringList{"", "", "", ""}
        << QStringList{"https://", "", "", ""};
    QTest::newRow("no demo variables")
        << QStringList{} << QStringList{"", "", "", ""} << QStringList{"https://", "", "", ""};
}

void TestConfigScreen::demoSwitchFillsWhatIsNotStored()
{
    QFETCH(QStringList, demo);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, expected);
    // It is created before the configuration and the screen, so the variables are set whichever of
    // them reads them, and it lives until the end of the test.
    const DemoEnvironment environment(demo);
    TestConfig test;
    const QList<QString> keys{SettingsKey::baseUrl, SettingsKey::apiKey, SettingsKey::eccpUser,
                              SettingsKey::eccpPassword};
    // An empty text in the row means the key is absent from the store, so no entry is made for it.
    for (int i = 0; i < keys.size(); ++i)
        if (!stored[i].isEmpty()) test.store->values.insert(keys[i], stored[i]);
    awaitTask(test.config->load());
    // The copy is taken after loading and before the form exists, so any difference at the end
    // would come from the form.
    const auto before = test.store->values;
    NorviApi api(*test.config);
    ConfigScreen screen(*test.config, api, !test.config->isConfigured());

    QCOMPARE((QStringList{screen.url(), screen.apiKey(), screen.eccpUser(), screen.eccpPassword()}),
             expected);
    // Shown, not saved: only the form's button stores anything.
    QCOMPARE(test.store->values, before);
}

QTEST_MAIN(TestConfigScreen)
#include "test_config_screen.moc"
