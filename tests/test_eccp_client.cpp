// The ECCP client against the fake engine over real TCP on loopback.
#include "eccp_client.h"
#include "fake_eccp_engine.h"
#include "scaled_clock.h"
#include "test_support.h"

#include <QTcpSocket>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Intervals in tests: connect 480 ms, request time-out 400 ms, reconnect 120 ms, poll 60 ms.
constexpr double kFastScale = 0.04;

// Builds a configuration whose store already holds the credentials when load() runs, and awaits
// the load, so the client built from it finds them. The defaults match the account that init()
// gives the engine, so a plain test logs in with no further set-up.
TestConfig eccpConfig(const QString &user = QStringLiteral("console"),
                      const QString &password = QStringLiteral("secret"))
{
    TestConfig test;
    test.store->values.insert(SettingsKey::eccpUser, user);
    test.store->values.insert(SettingsKey::eccpPassword, password);
    awaitTask(test.config->load());
    return test;
}

// Collects the status feed.
struct Feed
{
    // Records in order of arrival. Equal ones are kept, because several tests count records and
    // not just changes.
    QList<EccpAgentStatus> statuses;
    int closed = 0;

    // Both lambdas write through `this`, so a Feed must stay where it was built: a copy would
    // receive nothing. Build it before connecting the client, so that no early record is missed.
    explicit Feed(EccpClient &client)
    {
        QObject::connect(&client, &EccpClient::statusStream, &client,
                         [this](const EccpAgentStatus &status) { statuses.append(status); });
        QObject::connect(&client, &EccpClient::statusStreamClosed, &client, [this] { ++closed; });
    }
};

// An empty parameter list gives a default pair from value(0), hence an empty string, so a request
// without parameters simply fails the comparison.
QString channelOf(const EccpWireRequest &request)
{
    return request.params.value(0).second;
}

} // namespace

// Each test builds a client with makeClient(), usually logs it in with connectClient(), then
// drives the engine and watches both sides. Engine, client and test share one thread, so nothing
// moves until the test waits in waitUntil(), qWait() or awaitTask(). Two calls in a row on the
// engine therefore act as one step for the client.
class TestEccpClient : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void requestText_data();
    void requestText();
    void loginPassword_data();
    void loginPassword();
    void agentChannel_data();
    void agentChannel();

    void connectWritesLoginExactly();
    void loginRefusedClosesWithoutReconnecting();
    void refusedConnectFails();
    void unansweredConnectTimesOut();
    void answersAreMatchedById();
    void requestTimesOutAndLateAnswerIsIgnored();
    void requestWhileLostIsNotWrittenAndTimesOut();
    void statusRecord_data();
    void statusRecord();
    void pollsDoNotWaitForEarlierPolls();
    void reconnectsAfterLoss_data();
    void reconnectsAfterLoss();
    void reconnectsAfterRefusedAttempts();
    void pollsWaitForTheLoginOfANewConnection();
    void halfDocumentOfALostConnectionIsDropped();
    void endlessDocumentDropsTheConnection();
    void engineHabitsSplitAnywhere_data();
    void engineHabitsSplitAnywhere();
    void agentEventPollsAtOnce_data();
    void agentEventPollsAtOnce();
    void disposeEndsTheFeedForGood();
    void deletedClientLeavesNoWorkBehind();

private:
    std::unique_ptr<EccpClient> makeClient(double scale = kFastScale);
    void connectClient(EccpClient &client);

    int m_hostNumber = 10; // 127.0.0.11 onwards, one per test
    std::unique_ptr<FakeEccpEngine> m_engine;
    // Empty until makeClient() sets it, and kept until cleanup(), so it outlasts the client, which
    // is a local of the test function.
    std::optional<ScaledClock> m_clock;
    // Read when makeClient() builds the client. A test that needs other credentials must replace
    // it before that call.
    TestConfig m_config = eccpConfig();
};

void TestEccpClient::init()
{
    // Qt Test calls init() before each data row too, so every row gets a new engine on a host of
    // its own. The port is fixed, so the host is what keeps one test's connections apart from the
    // next one's.
    m_engine = std::make_unique<FakeEccpEngine>(eccpTestHost(++m_hostNumber));
    QVERIFY(m_engine->isListening());
    m_engine->setAccount(QStringLiteral("console"), QStringLiteral("secret"));
    m_engine->setAgentStatus(QStringLiteral("Agent/1001"), QStringLiteral("online"));
    m_config = eccpConfig();
}

// Runs after the test function has returned, also when it returned early on a failed check. The
// client is already destroyed by then, so the engine and the clock can go.
void TestEccpClient::cleanup()
{
    m_engine.reset();
    m_clock.reset();
}

std::unique_ptr<EccpClient> TestEccpClient::makeClient(double scale)
{
    // The clock has to be in place before the client is built and starts any timer.
    m_clock.emplace(scale); // the client's time-outs, delays and polls, `scale` times as long
    return std::make_unique<EccpClient>(m_engine->address(), *m_config.config);
}

// For tests in which the login is taken for granted. failureOf() gives an empty string when the
// task succeeds. A failed check here leaves only this helper, so the calling test runs on although
// it is already marked as failed.
void TestEccpClient::connectClient(EccpClient &client)
{
    QCOMPARE(failureOf(client.connect()), QString());
    QVERIFY(client.isConnected());
}

void TestEccpClient::requestText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<EccpParams>("params");
    QTest::addColumn<QByteArray>("wire");

    // An element without parameters is written as a start and an end tag, not as `<ping/>`.
    QTest::newRow("no parameters") << QStringLiteral("ping") << EccpParams{}
                                   << QByteArray("<request id=\"7\"><ping></ping></request>");
    // EccpParams is a list of pairs, not a map: sorted by key, password would come before
    // username.
    QTest::newRow("order kept") << QStringLiteral("login")
                                << EccpParams{{QStringLiteral("username"), QStringLiteral("u")},
                                              {QStringLiteral("password"), QStringLiteral("p")}}
                                << QByteArray(
                                       "<request id=\"7\"><login><username>u</username><password>p</password>"
                                       "</login></request>");
    // The value is raw text, so the `&` of an `&amp;` already in it is escaped like any other and
    // becomes `&amp;amp;`. Quotes need no escaping in element text and stay as they are.
    QTest::newRow("escaped once each")
        << QStringLiteral("x") << EccpParams{{QStringLiteral("v"), QStringLiteral("a<b>&amp;\"'")}}
        << QByteArray("<request id=\"7\"><x><v>a&lt;b&gt;&amp;amp;\"'</v></x></request>");
    // U+00E7 must go out as its two UTF-8 bytes, C3 A7, and not as a character reference.
    QTest::newRow("UTF-8") << QStringLiteral("x")
                           << EccpParams{{QStringLiteral("v"), QStringLiteral("\u00e7")}}
                           << QByteArray("<request id=\"7\"><x><v>\xc3\xa7</v></x></request>");
}

void TestEccpClient::requestText()
{
    QFETCH(QString, name);
    QFETCH(EccpParams, params);
    QFETCH(QByteArray, wire);
    QCOMPARE(EccpClient::requestBytes(7, name, params), wire);
}

// The rule under test: a password that already has the form of an MD5 digest, 32 hex digits, is
// sent unchanged. Anything else is hashed and sent as lower-case hex.
void TestEccpClient::loginPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("sent");
    QTest::newRow("plain") << QStringLiteral("secret") << QStringLiteral("5eb65d433a752f20d1da4eb86c784c8a");
    QTest::newRow("empty") << QString() << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("UTF-8") << QStringLiteral("senha\u00e7")
                           << QStringLiteral("ce627fc795c940a275558bb921cfeafc");
    // A digest passes through with its case kept. Lower-casing it would fail this row, as the
    // comparison is case-sensitive.
    QTest::newRow("digest, upper case") << QStringLiteral("5EBE2294ECD0E0F08EAB7690D2A6EE69")
                                        << QStringLiteral("5EBE2294ECD0E0F08EAB7690D2A6EE69");
    // One digit short of a digest, so it counts as a plain password and is hashed.
    QTest::newRow("31 hex digits") << QStringLiteral("ABCDEF0123456789ABCDEF012345678")
                                   << QStringLiteral("bb7845c41fa80ce2a1b203f43a353f01");
    // trimmed() takes off the leading blank and the sum adds one at the end, giving 33 characters.
    // The expected hash includes that blank: the client must neither trim the password nor take it
    // for a digest.
    QTest::newRow("digest with blank")
        << QStringLiteral(" 5eb65d433a752f20d1da4eb86c784c8a").trimmed() + u' '
        << QString::fromLatin1(
               QCryptographicHash::hash("5eb65d433a752f20d1da4eb86c784c8a ", QCryptographicHash::Md5)
                   .toHex());
}

void TestEccpClient::loginPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, sent);
    QCOMPARE(EccpClient::loginPassword(password), sent);
}

void TestEccpClient::agentChannel_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("channel");
    QTest::newRow("digits") << QStringLiteral("1001") << QStringLiteral("Agent/1001");
    // Everything but digits is dropped and the rest joined: 1, 0, 0 and 1 give 1001.
    QTest::newRow("mixed") << QStringLiteral(" 10-0 a1") << QStringLiteral("Agent/1001");
    // The prefix is there even when no digit is left, so the result is never empty.
    QTest::newRow("no digits") << QStringLiteral("abc") << QStringLiteral("Agent/");
    // U+0662 is a digit to Unicode, and QChar::isDigit() would accept it. Only 0 to 9 may pass.
    QTest::newRow("non-ASCII digit dropped") << QStringLiteral("1\u0662") << QStringLiteral("Agent/1");
}

void TestEccpClient::agentChannel()
{
    QFETCH(QString, number);
    QFETCH(QString, channel);
    QCOMPARE(EccpClient::agentChannelFor(number), channel);
}

void TestEccpClient::connectWritesLoginExactly()
{
    // The user name holds characters that must be escaped on the wire, while the engine's account
    // has them unescaped. The login succeeds only if the escaping survives the round trip.
    m_config = eccpConfig(QStringLiteral("a&b<c>"), QStringLiteral("secret"));
    m_engine->setAccount(QStringLiteral("a&b<c>"), QStringLiteral("secret"));
    auto client = makeClient();
    connectClient(*client);
    QVERIFY(waitUntil([&] { return m_engine->count(QStringLiteral("login")) == 1; }));
    // A second request shows that ids count up from the login's 1. Awaiting its answer also
    // ensures that the engine has read all the bytes compared below.
    const EccpElement answer = awaitTask(
        client->request(QStringLiteral("getagentstatus"),
                        EccpParams{{QStringLiteral("agent_number"), QStringLiteral("Agent/1001")}}));
    QCOMPARE(answer.name, QStringLiteral("response"));
    // received(1) is the raw text of the first connection. The documents follow each other
    // directly, with no XML declaration and no line break between them.
    QCOMPARE(m_engine->received(1),
             QByteArray("<request id=\"1\"><login><username>a&amp;b&lt;c&gt;</username>"
                        "<password>5eb65d433a752f20d1da4eb86c784c8a</password></login></request>"
                        "<request id=\"2\"><getagentstatus><agent_number>Agent/1001</agent_number>"
                        "</getagentstatus></request>"));
}

void TestEccpClient::loginRefusedClosesWithoutReconnecting()
{
    // The client still holds the password "secret", so the TCP connection succeeds and the login
    // is what fails.
    m_engine->setAccount(QStringLiteral("console"), QStringLiteral("other"));
    auto client = makeClient();
    QCOMPARE(failureOf(client->connect()), QStringLiteral("ECCP: login de cliente falhou (sem app_cookie)"));
    QVERIFY(!client->isConnected());
    QVERIFY(waitUntil([&] { return m_engine->openConnections() == 0; }));
    QTest::qWait(600); // five reconnection delays
    // connectionCount() counts connections ever accepted, unlike openConnections(), so a brief
    // reconnection would show here even if it had closed again.
    QCOMPARE(m_engine->connectionCount(), 1);
}

void TestEccpClient::refusedConnectFails()
{
    m_engine->stopListening();
    auto client = makeClient();
    const QString failure = failureOf(client->connect());
    // The wording of a refused connection comes from the socket layer, so the check is only that
    // there is a reason and that it is not the login failure.
    QVERIFY2(!failure.isEmpty() && !failure.contains(QStringLiteral("app_cookie")), qPrintable(failure));
    QVERIFY(!client->isConnected());
    // The engine listens again so that a stray attempt would be accepted and counted. Left closed,
    // it would make the count of 0 below prove nothing.
    m_engine->listen();
    QTest::qWait(400); // a failed first connection arranges nothing
    QCOMPARE(m_engine->connectionCount(), 0);
}

void TestEccpClient::unansweredConnectTimesOut()
{
    // A listener whose accept queue is full drops further connection attempts unanswered.
    m_engine->stopListening();
    // A plain socket is used because the test needs a listener that never accepts and whose queue
    // length it can choose.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    // The engine was listening on this address and port a moment ago. Without SO_REUSEADDR,
    // remains of it could make bind() fail.
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(EccpClient::kPort);
    ::inet_pton(AF_INET, m_engine->address().toLatin1().constData(), &address.sin_addr);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // With a backlog of 0 the queue has room for hardly any connection, and nobody calls accept(),
    // so whatever gets in stays there.
    QCOMPARE(::listen(listener, 0), 0);
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    // Three attempts are more than the queue takes. The sockets are kept in the vector because
    // destroying one would give up its place.
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(m_engine->address(), EccpClient::kPort);
    }
    // QTcpSocket connects from the event loop, so the fillers need it to run before the client
    // makes its own attempt.
    QTest::qWait(50);

    auto client = makeClient(); // 480 ms to connect
    // The text names the connection step and the address, which tells this time-out from that of
    // an unanswered request.
    QCOMPARE(failureOf(client->connect()),
             QStringLiteral("ECCP: tempo esgotado ao conectar a %1:20005").arg(m_engine->address()));
    QVERIFY(!client->isConnected());
    fillers.clear();
    ::close(listener);
}

void TestEccpClient::answersAreMatchedById()
{
    // The answer's status repeats the channel asked for, so each result shows which request it
    // belongs to. An event goes out ahead of each answer and must not be taken for one.
    m_engine->on(QStringLiteral("getagentstatus"), [](const EccpWireRequest &request) {
        EccpReply reply;
        reply.inner = "<getagentstatus_response><status>" + channelOf(request).toUtf8() +
                      "</status></getagentstatus_response>";
        reply.eventsBefore = {FakeEccpEngine::agentEvent("agentlinked", QStringLiteral("Agent/5"))};
        return reply;
    });
    auto client = makeClient(0.2); // 2 s time-out: the answers are held for a while
    connectClient(*client);
    // Held only after the login, whose answer would otherwise be held as well and leave
    // connectClient() waiting.
    m_engine->holdAnswers(true);
    // The three tasks start when called, not when awaited, so all three requests are out together
    // before the first result is read.
    auto first = client->getAgentStatus(QStringLiteral("Agent/1"));
    auto second = client->getAgentStatus(QStringLiteral("Agent/2"));
    auto third = client->getAgentStatus(QStringLiteral("Agent/3"));
    QVERIFY(waitUntil([&] { return m_engine->heldAnswers() == 3; }));
    // Noise first: an answer to nobody, an error without id, an unknown root, an event.
    m_engine->sendDocument("<response id=\"999\"><getagentstatus_response><status>x</status>"
                           "</getagentstatus_response></response>");
    m_engine->sendDocument("<response><failure><code>500</code><message>erro</message></failure></response>");
    m_engine->sendDocument("<response id=\"abc\"/>");
    // The login had id 1, so id 3 is the pending request for Agent/2. Only the root name keeps
    // this document from completing it with status x.
    m_engine->sendDocument("<whatever id=\"3\"><status>x</status></whatever>");
    m_engine->sendEvent(FakeEccpEngine::agentEvent("pausestart", QStringLiteral("Agent/2")));
    // With `true` the held answers go out newest first, so matching by order of arrival would give
    // Agent/1 the answer for Agent/3.
    m_engine->releaseAnswers(true);
    QCOMPARE(awaitTask(std::move(third)).status, QStringLiteral("Agent/3"));
    QCOMPARE(awaitTask(std::move(first)).status, QStringLiteral("Agent/1"));
    QCOMPARE(awaitTask(std::move(second)).status, QStringLiteral("Agent/2"));
}

void TestEccpClient::requestTimesOutAndLateAnswerIsIgnored()
{
    auto client = makeClient();
    connectClient(*client);
    m_engine->setSilent(true);
    // The lambda wraps the request in a Task without a result, dropping the element, so that
    // failureOf() can take it. It captures by reference, which works because failureOf() finishes
    // the task before the temporary lambda goes away.
    QCOMPARE(failureOf([&]() -> QCoro::Task<> {
                 co_await client->request(QStringLiteral("getagentstatus"), EccpParams{});
             }()),
             QStringLiteral("ECCP: sem resposta para getagentstatus"));
    // The id has to be read from the engine, as request() does not give it to its caller.
    const QString lateId = m_engine->requests(QStringLiteral("getagentstatus")).last().id;
    m_engine->setSilent(false);
    m_engine->sendDocument("<response id=\"" + lateId.toUtf8() +
                           "\"><getagentstatus_response><status>late</status>"
                           "</getagentstatus_response></response>");
    // The late document is already on its way when this request starts. The result must be the
    // engine's "online" and not "late".
    const EccpAgentStatus status = awaitTask(client->getAgentStatus(QStringLiteral("Agent/1001")));
    QCOMPARE(status.status, QStringLiteral("online"));
    // The id that timed out is not used again: the next request takes the following number, so a
    // late answer cannot match a newer request.
    QCOMPARE(m_engine->requests().last().id, QString::number(lateId.toInt() + 1));
}

void TestEccpClient::requestWhileLostIsNotWrittenAndTimesOut()
{
    auto client = makeClient();
    connectClient(*client);
    // Listening stops before the connections close. In the other order the client could reconnect
    // after 120 ms, and its new login would raise the request count.
    m_engine->stopListening();
    m_engine->closeConnections();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
    const int before = m_engine->requests().size();
    // A request made without a connection does not fail at once. It runs to its time-out and ends
    // with the same text as an unanswered one.
    QCOMPARE(failureOf([&]() -> QCoro::Task<> {
                 co_await client->request(QStringLiteral("getagentstatus"), EccpParams{});
             }()),
             QStringLiteral("ECCP: sem resposta para getagentstatus"));
    QCOMPARE(m_engine->requests().size(), before);
}

void TestEccpClient::statusRecord_data()
{
    QTest::addColumn<QByteArray>("inner");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("callid"); // null: no call

    // The status is trimmed: the blank before it and the line break after it are not part of the
    // record.
    QTest::newRow("idle") << QByteArray(
                                 "<getagentstatus_response><status> online\n</status><onhold>0</onhold>"
                                 "</getagentstatus_response>")
                          << QStringLiteral("online") << QString();
    QTest::newRow("on a call")
        << QByteArray(
               "<getagentstatus_response><x/><status>oncall</status><callinfo><callnumber>1</callnumber>"
               "<callid> 1700.5 </callid><linkstart>t</linkstart></callinfo></getagentstatus_response>")
        << QStringLiteral("oncall") << QStringLiteral("1700.5");
    // A call needs an id that is not blank, so a callinfo element alone does not make one.
    QTest::newRow("blank call id") << QByteArray("<getagentstatus_response><status>oncall</status><callinfo>"
                                                 "<callid>  </callid></callinfo></getagentstatus_response>")
                                   << QStringLiteral("oncall") << QString();
    // The callid must be a direct child of callinfo. This one sits a level deeper, inside an
    // unknown element, and is not picked up.
    QTest::newRow("call without id") << QByteArray(
                                            "<getagentstatus_response><status>oncall</status><callinfo>"
                                            "<unknown><callid>9</callid></unknown></callinfo>"
                                            "</getagentstatus_response>")
                                     << QStringLiteral("oncall") << QString();
    // A missing status text becomes "offline". The next row expects the same of an error answer,
    // which gives a record rather than a failure.
    QTest::newRow("empty status") << QByteArray(
                                         "<getagentstatus_response><status/></getagentstatus_response>")
                                  << QStringLiteral("offline") << QString();
    QTest::newRow("error answer") << QByteArray(
                                         "<failure><code>404</code><message>n&#xE3;o</message></failure>")
                                  << QStringLiteral("offline") << QString();
    // Hexadecimal E9 and decimal 233 are the same character, so both references must decode to it.
    QTest::newRow("character references")
        << QByteArray(
               "<getagentstatus_response><status>paus&#xE9; &amp; &#233;</status></getagentstatus_response>")
        << QStringLiteral("paus\u00e9 & \u00e9") << QString();
    // Elements are found by local name, whatever the prefix, and the text of nested elements is
    // joined: "pa" and "used" give "paused".
    QTest::newRow("prefixed and nested")
        << QByteArray("<e:getagentstatus_response xmlns:e=\"urn:x\"><e:status><b>pa</b>"
                      "used</e:status></e:getagentstatus_response>")
        << QStringLiteral("paused") << QString();
    QTest::newRow("raw UTF-8") << QByteArray("<getagentstatus_response><status>Dispon\xc3\xadvel</status>"
                                             "</getagentstatus_response>")
                               << QStringLiteral("Dispon\u00edvel") << QString();
}

void TestEccpClient::statusRecord()
{
    QFETCH(QByteArray, inner);
    QFETCH(QString, status);
    QFETCH(QString, callid);
    // `inner` is captured by value because the engine keeps the handler beyond this statement and
    // calls it later.
    m_engine->on(QStringLiteral("getagentstatus"), [inner](const EccpWireRequest &) {
        EccpReply reply;
        reply.inner = inner;
        return reply;
    });
    m_engine->setPieceSize(1);     // a character split between reads must still arrive whole
    auto client = makeClient(1.0); // a byte at a time is slow: keep the real time-out
    connectClient(*client);
    const EccpAgentStatus got = awaitTask(client->getAgentStatus(QStringLiteral("Agent/1001")));
    QCOMPARE(got.status, status);
    // The test is isNull(), not isEmpty(): a null string in the table stands for a record without
    // a call.
    QCOMPARE(got.call.has_value(), !callid.isNull());
    if (got.call) QCOMPARE(got.call->callid, callid);
}

void TestEccpClient::pollsDoNotWaitForEarlierPolls()
{
    // Every answer names its request, so the order of the records shows the order of answers.
    m_engine->on(QStringLiteral("getagentstatus"), [](const EccpWireRequest &request) {
        EccpReply reply;
        reply.inner =
            "<getagentstatus_response><status>" + request.id.toUtf8() + "</status></getagentstatus_response>";
        return reply;
    });
    auto client = makeClient(0.2); // poll 300 ms, time-out 2 s
    Feed feed(*client);
    connectClient(*client);
    m_engine->holdAnswers(true);
    client->watchAgent(QStringLiteral("1001"));
    // At one poll each 300 ms, three are held well before the 2 s time-out. A client that waited
    // for an answer before polling again would never reach three.
    QVERIFY(waitUntil([&] { return m_engine->heldAnswers() >= 3; }));
    QVERIFY(feed.statuses.isEmpty());
    // Taken before the release, because later polls add to the engine's list and would shift the
    // indexes used below.
    const QList<EccpWireRequest> polls = m_engine->requests(QStringLiteral("getagentstatus"));
    for (const EccpWireRequest &poll : polls)
        QCOMPARE(channelOf(poll), QStringLiteral("Agent/1001"));
    // Holding ends first, so polls from here on are answered directly. Both calls run without
    // returning to the event loop, so the held answers still leave ahead of any new one.
    m_engine->holdAnswers(false);
    m_engine->releaseAnswers(true);
    // Answers held since before the first time-out all still count, in the order they came.
    QVERIFY(waitUntil([&] { return feed.statuses.size() >= 3; }));
    // The engine answers on this thread, so `polls` is exactly what was held (a slow machine may hold more).
    const qsizetype n = polls.size();
    // The release is newest first. With polls 2, 3 and 4 held after login 1, the records must read
    // 4, 3, 2. Sorting them by request, or dropping older ones, would break this.
    QCOMPARE(feed.statuses[0].status, polls[n - 1].id);
    QCOMPARE(feed.statuses[1].status, polls[n - 2].id);
    QCOMPARE(feed.statuses[2].status, polls[n - 3].id);
}

void TestEccpClient::reconnectsAfterLoss_data()
{
    QTest::addColumn<bool>("reset");
    // A close ends the stream in order, while a reset aborts it. Both must lead to exactly one
    // reconnection.
    QTest::newRow("closed") << false;
    QTest::newRow("reset") << true;
}

void TestEccpClient::reconnectsAfterLoss()
{
    QFETCH(bool, reset);
    auto client = makeClient();
    Feed feed(*client);
    connectClient(*client);
    client->watchAgent(QStringLiteral("1001"));
    QVERIFY(waitUntil([&] { return feed.statuses.size() >= 2; }));

    reset ? m_engine->resetConnections() : m_engine->closeConnections();
    // Both conditions are needed: isConnected() can still be true for the old connection, and the
    // engine counts the new one before its login is answered.
    QVERIFY(waitUntil([&] { return m_engine->connectionCount() == 2 && client->isConnected(); }));
    const qsizetype before = feed.statuses.size();
    QVERIFY(waitUntil([&] { return feed.statuses.size() >= before + 2; }));
    // The watch restarted on the new connection, and one loss made one new connection.
    QVERIFY(
        std::any_of(m_engine->requests().cbegin(), m_engine->requests().cend(), [](const EccpWireRequest &r) {
            return r.connection == 2 && r.name == u"getagentstatus";
        }));
    // Five reconnection delays, long enough for a second attempt to show if one loss had arranged
    // two.
    QTest::qWait(600);
    QCOMPARE(m_engine->connectionCount(), 2);
    QCOMPARE(m_engine->count(QStringLiteral("login")), 2);
}

void TestEccpClient::reconnectsAfterRefusedAttempts()
{
    auto client = makeClient();
    Feed feed(*client);
    connectClient(*client);
    client->watchAgent(QStringLiteral("1001"));
    m_engine->stopListening();
    m_engine->closeConnections();
    QVERIFY(waitUntil([&] { return !client->isConnected(); }));
    QTest::qWait(500); // several refused attempts, 120 ms apart
    // Emptied while no connection exists, so whatever is in the list afterwards came over the new
    // one.
    feed.statuses.clear();
    QVERIFY(m_engine->listen());
    QVERIFY(waitUntil([&] { return client->isConnected() && !feed.statuses.isEmpty(); }));
    // Refused attempts never reach the engine, so only the first connection and the one that
    // succeeded are counted.
    QCOMPARE(m_engine->connectionCount(), 2);
    QCOMPARE(feed.statuses.last().status, QStringLiteral("online"));
}

void TestEccpClient::pollsWaitForTheLoginOfANewConnection()
{
    auto client = makeClient(0.1); // poll 150 ms, login time-out 1 s: held well within it
    Feed feed(*client);
    connectClient(*client);
    client->watchAgent(QStringLiteral("1001"));
    QVERIFY(waitUntil([&] { return !feed.statuses.isEmpty(); }));
    // Held before the close, so that the login of the second connection is caught without an
    // answer. The first login was answered long ago.
    m_engine->holdAnswers(true);
    m_engine->closeConnections();
    QVERIFY(waitUntil([&] { return m_engine->count(QStringLiteral("login")) == 2; }));
    QTest::qWait(500); // more than three polls while the new login waits for its answer
    const QList<EccpWireRequest> logins = m_engine->requests(QStringLiteral("login"));
    QCOMPARE(logins.last().connection, 2);
    // The whole text of the second connection is the login document and nothing more, so no poll
    // was written ahead of the login's answer.
    QCOMPARE(m_engine->received(2), logins.last().document.toUtf8());
    feed.statuses.clear();
    m_engine->holdAnswers(false);
    m_engine->releaseAnswers(false);
    QVERIFY(waitUntil([&] { return !feed.statuses.isEmpty(); }));
    // Polling resumes once the login is answered, with no new call to watchAgent().
    QVERIFY(m_engine->received(2).contains("<getagentstatus>"));
}

void TestEccpClient::halfDocumentOfALostConnectionIsDropped()
{
    auto client = makeClient();
    Feed feed(*client);
    connectClient(*client);
    client->watchAgent(QStringLiteral("1001"));
    QVERIFY(waitUntil([&] { return !feed.statuses.isEmpty(); }));
    // The text stops inside a tag. Were it kept, the new login's answer would be appended to it,
    // and that answer's end tag would close the response with id 9999. The login would then get no
    // answer and time out, and the login count below would pass 2.
    m_engine->sendRaw("<?xml version=\"1.0\"?>\n<response id=\"9999\"><getagentstatus_response><sta");
    // Gives the client time to read the half document before the connection goes.
    QTest::qWait(20);
    m_engine->closeConnections();
    QVERIFY(waitUntil([&] { return m_engine->connectionCount() == 2 && client->isConnected(); }));
    const qsizetype before = feed.statuses.size();
    QVERIFY(waitUntil([&] { return feed.statuses.size() > before; }));
    // The login of the new connection was answered at its first try.
    QCOMPARE(m_engine->count(QStringLiteral("login")), 2);
    QCOMPARE(m_engine->connectionCount(), 2);
}

void TestEccpClient::endlessDocumentDropsTheConnection()
{
    auto client = makeClient(0.1);
    Feed feed(*client);
    connectClient(*client);
    client->watchAgent(QStringLiteral("1001"));
    QVERIFY(waitUntil([&] { return !feed.statuses.isEmpty(); }));
    // The root is never closed, so the framing can deliver nothing and the text only grows.
    m_engine->sendRaw("<response id=\"77\"><blob>");
    const QByteArray filler(64 * 1024, 'x');
    // 17 pieces of 64 KiB make 1088 KiB, against a limit of 1024 KiB.
    for (int i = 0; i < 17; ++i) // just over the 1 MiB the client holds
        m_engine->sendRaw(filler);
    QVERIFY(waitUntil([&] { return m_engine->connectionCount() == 2 && client->isConnected(); }));
    // Records after the reconnection show that the oversized text was dropped with its connection
    // and the new one starts with an empty buffer.
    const qsizetype before = feed.statuses.size();
    QVERIFY(waitUntil([&] { return feed.statuses.size() > before; }));
}

void TestEccpClient::engineHabitsSplitAnywhere_data()
{
    QTest::addColumn<int>("piece");
    // A piece size of 0 sends each document whole. The small sizes cut through tags and multi-byte
    // characters, the larger ones through the middle of documents.
    QTest::newRow("whole") << 0;
    QTest::newRow("1 byte") << 1;
    QTest::newRow("2 bytes") << 2;
    QTest::newRow("3 bytes") << 3;
    QTest::newRow("7 bytes") << 7;
    QTest::newRow("50 bytes") << 50;
}

void TestEccpClient::engineHabitsSplitAnywhere()
{
    QFETCH(int, piece);
    m_engine->setPieceSize(piece);
    // This is what the engine answers once the handler below has removed itself.
    m_engine->setAgentStatus(QStringLiteral("Agent/1001"), QStringLiteral("Em liga\u00e7\u00e3o"),
                             QStringLiteral("call-\u00f1"));
    m_engine->on(QStringLiteral("getagentstatus"), [this](const EccpWireRequest &request) {
        // The handler replaces itself while it runs. What follows uses only its argument and
        // locals, and should stay free of the captured `this`.
        m_engine->on(QStringLiteral("getagentstatus"), {}); // once
        EccpReply reply;
        // The event for Agent/7 must cause no poll. The one for the watched channel causes the
        // second poll, although it arrives before the answer to the first.
        reply.eventsBefore = {FakeEccpEngine::agentEvent("agentlinked", QStringLiteral("Agent/7")),
                              FakeEccpEngine::agentEvent("agentlinked", channelOf(request))};
        // The same status and call id as set above, here spelled with character references, so
        // both records must compare equal.
        reply.inner =
            "<getagentstatus_response><status>Em liga&#xE7;&#xE3;o</status><callinfo><callid>call-&#xF1;"
            "</callid></callinfo></getagentstatus_response>";
        return reply;
    });
    auto client = makeClient(1.0); // a byte at a time is slow: keep the real time-out
    Feed feed(*client);
    connectClient(*client);
    client->watchAgent(QStringLiteral("1001"));
    // The second record comes from the poll that the event for this agent triggers.
    QVERIFY(waitUntil([&] { return feed.statuses.size() >= 2; }, 10000));
    const EccpAgentStatus expected{QStringLiteral("Em liga\u00e7\u00e3o"),
                                   EccpCallInfo{QStringLiteral("call-\u00f1")}};
    QCOMPARE(feed.statuses[0], expected);
    QCOMPARE(feed.statuses[1], expected); // the same answer again is a record again
}

void TestEccpClient::agentEventPollsAtOnce_data()
{
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<bool>("polls");
    QTest::newRow("agentlinked") << FakeEccpEngine::agentEvent("agentlinked", QStringLiteral("Agent/1001"))
                                 << true;
    QTest::newRow("agent child") << QByteArray("<pausestart><agent>Agent/1001</agent></pausestart>") << true;
    QTest::newRow("padded")
        << QByteArray("<agentloggedout><agent_number> Agent/1001\n</agent_number></agentloggedout>") << true;
    // The channel is compared whole: Agent/1001 is a prefix of Agent/10011 but another agent.
    QTest::newRow("other agent") << FakeEccpEngine::agentEvent("agentlinked", QStringLiteral("Agent/10011"))
                                 << false;
    // The right channel in a field that does not name an agent must not count.
    QTest::newRow("other field") << QByteArray("<agentlinked><queue>Agent/1001</queue></agentlinked>")
                                 << false;
    // The empty value tells the test to send the agentlinked element as a document of its own
    // instead of as an event.
    QTest::newRow("not an event") << QByteArray() << false;
}

void TestEccpClient::agentEventPollsAtOnce()
{
    QFETCH(QByteArray, event);
    QFETCH(bool, polls);
    auto client = makeClient(10.0); // the timer's poll would come after 15 s: only the event can poll
    Feed feed(*client);
    connectClient(*client);
    client->watchAgent(QStringLiteral("1001"));
    QVERIFY(waitUntil([&] { return feed.statuses.size() == 1; }));
    // Changing the stored status sends nothing to the client. The new value becomes visible only
    // through another poll, so a record with "oncall" proves that one was made.
    m_engine->setAgentStatus(QStringLiteral("Agent/1001"), QStringLiteral("oncall"), QStringLiteral("42"));
    if (event.isEmpty())
        m_engine->sendDocument("<agentlinked><agent_number>Agent/1001</agent_number></agentlinked>");
    else
        m_engine->sendEvent(event);
    // A request answered after the event shows the event was read.
    awaitTask(client->request(QStringLiteral("ping"), EccpParams{}));
    if (polls) {
        QVERIFY(waitUntil([&] { return feed.statuses.size() == 2; }));
        QCOMPARE(feed.statuses[1],
                 (EccpAgentStatus{QStringLiteral("oncall"), EccpCallInfo{QStringLiteral("42")}}));
    }
    // Time for a surplus poll or record to appear before the exact counts are checked.
    QTest::qWait(50);
    QCOMPARE(m_engine->count(QStringLiteral("getagentstatus")), polls ? 2 : 1);
    QCOMPARE(feed.statuses.size(), polls ? 2 : 1); // the event itself is never a record
}

void TestEccpClient::disposeEndsTheFeedForGood()
{
    auto client = makeClient();
    Feed feed(*client);
    connectClient(*client);
    client->watchAgent(QStringLiteral("1001"));
    QVERIFY(waitUntil([&] { return !feed.statuses.isEmpty(); }));
    m_engine->holdAnswers(true);
    // At least two polls are unanswered when the client is disposed of, so there is pending work
    // that could still yield a record.
    QVERIFY(waitUntil([&] { return m_engine->heldAnswers() >= 2; }));
    client->dispose();
    // The closing signal comes from within dispose(): no event loop has run in between.
    QCOMPARE(feed.closed, 1);
    QVERIFY(client->isStopped());
    const qsizetype seen = feed.statuses.size();
    const int polls = m_engine->count(QStringLiteral("getagentstatus"));
    QVERIFY(waitUntil([&] { return m_engine->openConnections() == 0; }));
    m_engine->releaseAnswers(false); // too late: the connection is gone
    QTest::qWait(800);               // past the time-outs, reconnection delays and polls
    QCOMPARE(feed.statuses.size(), seen);
    QCOMPARE(m_engine->count(QStringLiteral("getagentstatus")), polls);
    QCOMPARE(m_engine->connectionCount(), 1);
    QCOMPARE(feed.closed, 1);
    // Neither call may bring the client back. 100 ms is longer than the 60 ms between polls, so a
    // restarted watch would show in the count.
    client->dispose();
    client->watchAgent(QStringLiteral("1001"));
    QTest::qWait(100);
    QCOMPARE(m_engine->count(QStringLiteral("getagentstatus")), polls);
}

void TestEccpClient::deletedClientLeavesNoWorkBehind()
{
    auto client = makeClient();
    connectClient(*client);
    client->watchAgent(QStringLiteral("1001"));
    m_engine->setSilent(true);
    QVERIFY(waitUntil([&] { return m_engine->count(QStringLiteral("getagentstatus")) >= 2; }));
    auto pending = client->request(QStringLiteral("getagentstatus"), EccpParams{});
    m_engine->closeConnections(); // a reconnection is on its way too
    // Long enough to notice the loss, but well short of the 120 ms delay, so the reconnection is
    // still waiting when the client is deleted.
    QTest::qWait(10);
    client.reset();
    QTest::qWait(800);
    // The task outlives its client and must still finish, with the ordinary time-out text, instead
    // of hanging its caller. It is moved because a Task cannot be copied.
    QCOMPARE(failureOf([&]() -> QCoro::Task<> { co_await std::move(pending); }()),
             QStringLiteral("ECCP: sem resposta para getagentstatus"));
    // The engine may or may not have seen a second connection before the deletion, so either count
    // is accepted. What matters is that it no longer changes during the next 400 ms, over three
    // reconnection delays.
    QVERIFY(m_engine->connectionCount() <= 2);
    const int connections = m_engine->connectionCount();
    QTest::qWait(400);
    QCOMPARE(m_engine->connectionCount(), connections);
}

// The main function without a GUI still gives an event loop, which the sockets and timers need.
// The .moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEccpClient)
#include "test_eccp_client.moc"
