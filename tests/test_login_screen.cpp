// The login screen against the fake backend: the request on the wire, every refusal the agent
// can read, what is stored, and the screens that follow.
#include "config_screen.h"
#include "connect_screen.h"
#include "fake_backend.h"
#include "login_screen.h"
#include "stack_fixture.h"
#include "test_support.h"

#include <QtTest>

using J = nlohmann::ordered_json;

namespace {

// Builds the profile of an agent who may sign in, then applies the overrides by key. A null
// override removes the member instead of sending null: {"ramal": null} gives a profile with no
// ramal at all, while {"ramal": ""} sends an empty one.
J profile(J overrides = J::object())
{
    J data = {{"username", "ana"},     {"description", "Ana Paula"}, {"ramal", "2001"},
              {"groups", {"agentes"}}, {"agent_number", "9001"},     {"agent_exists", true},
              {"agent_active", true},  {"agent_name", "Ana Paula"}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        if (it.value().is_null())
            data.erase(it.key());
        else
            data[it.key()] = it.value();
    return data;
}

// Member order matters, because members are initialised from top to bottom: the configuration
// needs the backend's address, the API needs the configuration, and the screen needs both.
struct LoginFixture
{
    FakeBackend fake;
    TestConfig test = TestConfig::configured(fake.baseUrl());
    NorviApi api{*test.config};
    StackFixture fixture;
    LoginScreen *screen = new LoginScreen(*test.config, api);

    LoginFixture() { fixture.stack.open(screen); }
    void signIn(const QString &user, const QString &password)
    {
        screen->setUser(user);
        screen->setPassword(password);
        screen->login();
    }
    // Waits until the sign-in has ended either way: another screen is on top, or this one is no
    // longer busy. The stack is checked first, so the screen is not dereferenced once it has been
    // replaced.
    bool settled()
    {
        return waitUntil([&] { return fixture.stack.top() != screen || !screen->action()->isBusy(); }, 10000);
    }
};

} // namespace

class TestLoginScreen : public QObject
{
    Q_OBJECT

private slots:
    void successStoresSessionAndOpensConnect();
    void refusals_data();
    void refusals();
    void unreachableServer();
    void enterTwiceStartsOneSignIn();
    void settingsOpenConfigAndNextLoginUsesNewAddress();
    void settingsIgnoredWhileSigningIn();
};

// Follows one accepted sign-in from the typed fields through the request to the stored session and
// the next screen.
void TestLoginScreen::successStoresSessionAndOpensConnect()
{
    LoginFixture f;
    f.fake.on("POST", "/norvi-api/auth/login", ScriptedAnswer::json({{"ok", true}, {"data", profile()}}));
    // The two fields are treated differently: the user name loses its surrounding blanks and tab
    // and goes out as "ana", while the password keeps its spaces, since they may be part of it.
    f.signIn(QStringLiteral("  ana \t"), QStringLiteral("  senha com espacos "));
    QVERIFY(f.screen->action()->isBusy());
    QVERIFY(f.settled());

    const QList<RecordedRequest> sent = f.fake.requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method + " " + sent[0].target, QByteArray("POST /norvi-api/auth/login"));
    QCOMPARE(sent[0].json(), J::parse(R"({"username":"ana","password":"  senha com espacos "})"));
    QCOMPARE(sent[0].header("X-API-Key"), QByteArray("test-key"));
    QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));

    auto *connect = f.fixture.top<ConnectScreen>();
    QVERIFY(connect);
    // A depth of 1 shows that the connect screen replaced the login screen and was not put above
    // it.
    QCOMPARE(f.fixture.stack.depth(), 1);
    QCOMPARE(connect->auth().agentNumber, std::optional<QString>(QStringLiteral("9001")));
    const std::optional<AuthResult> stored = awaitTask(f.test.config->loadSession());
    QVERIFY(stored);
    // The session read back from the store must equal the one handed to the connect screen, so
    // both carry the same agent data.
    QCOMPARE(*stored, connect->auth());
    QCOMPARE(stored->ramal, std::optional<QString>(QStringLiteral("2001")));
}

void TestLoginScreen::refusals_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("message"); // a trailing "*" means "begins with"

    const QByteArray json = "application/json";
    // Wraps a profile as the backend does, under "data". Those rows answer with status 200, so the
    // refusal comes from the client's own checks on the profile.
    auto body = [](const J &data) { return QByteArray::fromStdString(J({{"data", data}}).dump()); };
    QTest::newRow("wrong password") << QByteArray(R"({"ok":false,"error":"Usuario ou senha invalidos"})")
                                    << 401 << json << "Usuario ou senha invalidos";
    // With no error text in the body, the status code is all that is left to show.
    QTest::newRow("refused without text") << QByteArray("{}") << 403 << json << "Erro HTTP 403";
    // A success status is not enough: a body that is not JSON is refused, and the status is named
    // in the message.
    QTest::newRow("HTML answer") << QByteArray("<html><body>login</body></html>") << 200
                                 << QByteArray("text/html") << "Resposta invalida do servidor (HTTP 200)";
    QTest::newRow("no extension") << body(profile({{"ramal", nullptr}})) << 200 << json
                                  << "Seu usuario nao tem ramal associado no perfil (Perfil PBX).";
    QTest::newRow("blank extension") << body(profile({{"ramal", ""}})) << 200 << json
                                     << "Seu usuario nao tem ramal associado no perfil (Perfil PBX).";
    QTest::newRow("extension of spaces") << body(profile({{"ramal", "  "}})) << 200 << json
                                         << "Seu usuario nao tem ramal associado no perfil (Perfil PBX).";
    // This answer lacks both the extension and the agent's flags. The expected text is the one
    // about the extension, so that check comes before the agent check.
    QTest::newRow("no data at all") << QByteArray(R"({"ok":true})") << 200 << json
                                    << "Seu usuario nao tem ramal associado no perfil (Perfil PBX).";
    // A reason given by the backend replaces the composed message that the next row expects.
    QTest::newRow("inactive with reason")
        << body(profile({{"agent_active", false}, {"reason", "Agente 9001 desativado no callcenter"}})) << 200
        << json << "Agente 9001 desativado no callcenter";
    QTest::newRow("inactive without reason") << body(profile({{"agent_active", false}})) << 200 << json
                                             << "Nao ha agente ativo para o ramal 2001 (esperado 9001).";
    // agent_active stays true in this profile, so a false agent_exists is enough for a refusal.
    QTest::newRow("agent missing") << body(profile({{"agent_exists", false}})) << 200 << json
                                   << "Nao ha agente ativo para o ramal 2001 (esperado 9001).";
    // The text "true" is not the JSON value true, so the agent counts as inactive.
    QTest::newRow("active given as text") << body(profile({{"agent_active", "true"}})) << 200 << json
                                          << "Nao ha agente ativo para o ramal 2001 (esperado 9001).";
    // The missing number leaves its place in the message empty, and the sign-in still ends in a
    // readable refusal.
    QTest::newRow("without agent number")
        << body(profile({{"agent_active", false}, {"agent_number", nullptr}})) << 200 << json
        << "Nao ha agente ativo para o ramal 2001 (esperado ).";
    // The last two rows are decoding failures, which carry the prefix "Falha no login: ", unlike
    // the refusals above.
    QTest::newRow("profile not an object") << QByteArray(R"({"data":"ana"})") << 200 << json
                                           << "Falha no login: perfil do agente em formato inesperado";
    QTest::newRow("groups not a list") << body(profile({{"groups", "agentes"}})) << 200 << json
                                       << "Falha no login: grupos do perfil em formato inesperado";
}

void TestLoginScreen::refusals()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, message);
    LoginFixture f;
    // The body is sent raw because some rows are not JSON and one has another content type.
    f.fake.on("POST", "/norvi-api/auth/login", ScriptedAnswer::raw(status, answer, contentType));
    f.signIn(QStringLiteral("ana"), QStringLiteral("x"));
    QVERIFY(f.settled());

    if (message.endsWith(u'*')) {
        message.chop(1);
        QVERIFY2(f.screen->action()->error().startsWith(message), qPrintable(f.screen->action()->error()));
    } else {
        QCOMPARE(f.screen->action()->error(), message);
    }
    // After a refusal the screen stays, no session is stored and both fields keep what was typed,
    // so the agent can correct one and try again.
    QCOMPARE(f.fixture.stack.top(), f.screen);
    QVERIFY(!f.test.store->values.contains(SettingsKey::agentSession));
    QCOMPARE(f.screen->user(), QStringLiteral("ana"));
    QCOMPARE(f.screen->password(), QStringLiteral("x"));

    // The error goes with the next try, and the screen can still sign in.
    f.fake.on("POST", "/norvi-api/auth/login", ScriptedAnswer::json({{"data", profile()}}));
    f.screen->login();
    // Checked right after login(), before the answer can arrive: starting the attempt is what
    // clears the old error.
    QVERIFY(f.screen->action()->error().isEmpty());
    QVERIFY(waitUntil([&] { return f.fixture.top<ConnectScreen>(); }));
}

void TestLoginScreen::unreachableServer()
{
    TestConfig test = TestConfig::configured(QStringLiteral("http://127.0.0.1:1")); // nobody listens there
    NorviApi api(*test.config);
    StackFixture fixture;
    auto *screen = new LoginScreen(*test.config, api);
    fixture.stack.open(screen);
    screen->setUser(QStringLiteral("ana"));
    screen->login();
    QVERIFY(waitUntil([&] { return !screen->action()->isBusy(); }));
    QCOMPARE(screen->action()->error(), QStringLiteral("Falha no login: o servidor recusou a conexao"));
    QVERIFY(!test.store->values.contains(SettingsKey::agentSession));

    // A store that refuses the session: nothing is saved and the agent is told.
    LoginFixture f;
    f.fake.on("POST", "/norvi-api/auth/login", ScriptedAnswer::json({{"data", profile()}}));
    // The backend accepts this sign-in, so the failure comes purely from saving the session. The
    // screen must not move on in that case, or the agent would work with a session that was not
    // kept.
    f.test.store->failingWrites.insert(SettingsKey::agentSession);
    f.signIn(QStringLiteral("ana"), QStringLiteral("x"));
    QVERIFY(f.settled());
    QCOMPARE(f.screen->action()->error(),
             QStringLiteral("Falha no login: o chaveiro do sistema (armazenamento protegido) "
                            "esta indisponivel ou bloqueado (erro 7); desbloqueie-o e tente de "
                            "novo"));
    QCOMPARE(f.fixture.stack.top(), f.screen);
}

// Three login() calls are made while one request is in flight: one inside signIn(), one straight
// after it, and one once the event loop has run for a while.
void TestLoginScreen::enterTwiceStartsOneSignIn()
{
    LoginFixture f;
    // An inactive agent is the answer on purpose: the login screen then stays on the stack. The
    // delay leaves the request open long enough for the later calls to meet a busy action.
    ScriptedAnswer slow = ScriptedAnswer::json({{"data", profile({{"agent_active", false}})}});
    slow.delayMs = 1500;
    f.fake.on("POST", "/norvi-api/auth/login", slow);
    f.signIn(QString(), QStringLiteral("x"));
    f.screen->login();
    QTest::qWait(20);
    QVERIFY(f.screen->action()->isBusy());
    f.screen->login();
    QVERIFY(f.settled());
    // Gives a surplus request time to reach the backend before the count is taken.
    QTest::qWait(50);
    QCOMPARE(f.fake.count("POST", "/norvi-api/auth/login"), 1);
    // An empty user name is sent as it is.
    QCOMPARE(f.fake.requests().value(0).json(), J::parse(R"({"username":"","password":"x"})"));
}

void TestLoginScreen::settingsOpenConfigAndNextLoginUsesNewAddress()
{
    LoginFixture f;
    // The second backend keeps its own record of requests, so the counts at the end tell which
    // address the login went to.
    FakeBackend other;
    other.on("GET", "/norvi-api/health", ScriptedAnswer::json({{"ok", true}}));
    other.on("GET", "/norvi-api/extensions", ScriptedAnswer::json({{"data", J::array()}}));
    other.on("POST", "/norvi-api/auth/login", ScriptedAnswer::json({{"data", profile()}}));

    f.screen->openConfig();
    auto *config = f.fixture.top<ConfigScreen>();
    QVERIFY(config);
    QCOMPARE(config->url(), f.fake.baseUrl());
    config->setUrl(other.baseUrl());
    config->validateAndSave();
    // The same login screen comes back to the top, so it stayed on the stack beneath the
    // configuration screen.
    QVERIFY(waitUntil([&] { return f.fixture.stack.top() == f.screen; }));
    QVERIFY(f.screen->action()->error().isEmpty());

    f.signIn(QStringLiteral("ana"), QStringLiteral("x"));
    QVERIFY(waitUntil([&] { return f.fixture.top<ConnectScreen>(); }));
    QCOMPARE(other.count("POST", "/norvi-api/auth/login"), 1);
    // The old address received nothing during the whole test, so neither saving nor signing in
    // used it.
    QCOMPARE(f.fake.requests().size(), 0);
}

void TestLoginScreen::settingsIgnoredWhileSigningIn()
{
    LoginFixture f;
    ScriptedAnswer slow = ScriptedAnswer::json({{"data", profile()}});
    slow.delayMs = 200;
    f.fake.on("POST", "/norvi-api/auth/login", slow);
    f.signIn(QStringLiteral("ana"), QStringLiteral("x"));
    // The sign-in has just begun and its answer is delayed, so the action is busy and the call
    // must leave the stack as it is.
    f.screen->openConfig();
    QCOMPARE(f.fixture.stack.top(), f.screen);
    // The connect screen replaces the login screen, not a configuration screen above it.
    QVERIFY(waitUntil([&] { return f.fixture.top<ConnectScreen>(); }));
    QCOMPARE(f.fixture.stack.depth(), 1);
}

QTEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"
