// The sign-in operations of the backend client, over real HTTP against the fake backend.
#include "fake_backend.h"
#include "norvi_api.h"
#include "test_support.h"

#include <QtTest>

using J = nlohmann::ordered_json;

// Checks what the sign-in calls put on the wire and how the client reads the answers. Most tests
// take one path: script the fake's answer for a method and path, build a config that points at the
// fake, build NorviApi on that config, run the task to its end with awaitTask, then compare the
// result and the recorded requests. Each _data slot fills the table that QtTest runs the slot of
// the same name over, once per row. The class has no fields, so tests share no state; the client
// is declared last because it refers to the config and must go first.
class TestNorviApiSignin : public QObject
{
    Q_OBJECT

private slots:
    void pingSendsNoFrameHeaders();
    void pingJudgesStatusAlone_data();
    void pingJudgesStatusAlone();
    void validateApiKeyRejectsOnly401_data();
    void validateApiKeyRejectsOnly401();
    void unreachableHostIsNetworkError();
    void authLoginSendsCredentialsAndDecodesProfile();
    void authLoginWithoutDataGivesEmptyProfile();
    void agentLoginBodies();
    void agentLogoutAddressesExtension();
    void liveStatus_data();
    void liveStatus();
    void loggedInStatus_data();
    void loggedInStatus();
    void hangupAgentCall_data();
    void hangupAgentCall();
    void hangupChannelEncodesIdAsOneComponent();
};

// The health check goes out bare, unlike validateApiKey, which sends X-API-Key and Accept, and
// authLogin, which sends Content-Type.
void TestNorviApiSignin::pingSendsNoFrameHeaders()
{
    FakeBackend fake;
    fake.on("GET", "/norvi-api/health", ScriptedAnswer::json({{"ok", true}}));
    TestConfig test = TestConfig::configured(fake.baseUrl());
    NorviApi api(*test.config);
    QVERIFY(awaitTask(api.ping()));
    // value(0) gives an empty record when nothing was sent. The header checks below would pass on
    // such a record, so the target is compared first.
    const RecordedRequest request = fake.requests().value(0);
    QCOMPARE(request.target, QByteArray("/norvi-api/health"));
    QVERIFY(!request.hasHeader("X-API-Key"));
    QVERIFY(!request.hasHeader("Accept"));
    QVERIFY(!request.hasHeader("Content-Type"));
}

// Body and status disagree on purpose: a 200 saying ok false counts as reached, a 500 saying ok
// true does not. The 204 row shows that a success code other than 200 is not enough.
void TestNorviApiSignin::pingJudgesStatusAlone_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("reached");
    QTest::newRow("200 with HTML") << 200 << QByteArray("<html>ok</html>") << true;
    QTest::newRow("200 saying ok false") << 200 << QByteArray(R"({"ok":false})") << true;
    QTest::newRow("204") << 204 << QByteArray() << false;
    QTest::newRow("404 HTML") << 404 << QByteArray("<html>not found</html>") << false;
    QTest::newRow("500 saying ok") << 500 << QByteArray(R"({"ok":true})") << false;
}

// Every body is served as text/html, so the content type cannot decide either. A bad status comes
// back as false, not as an exception; unreachableHostIsNetworkError covers the case that throws.
void TestNorviApiSignin::pingJudgesStatusAlone()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, reached);
    FakeBackend fake;
    fake.on("GET", "/norvi-api/health", ScriptedAnswer::raw(status, body, "text/html"));
    TestConfig test = TestConfig::configured(fake.baseUrl());
    NorviApi api(*test.config);
    QCOMPARE(awaitTask(api.ping()), reached);
}

// Just 401 says that the key is bad. With 403, 404 or 500 the server failed in some other way, and
// the key still counts as valid.
void TestNorviApiSignin::validateApiKeyRejectsOnly401_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("valid");
    QTest::newRow("200") << 200 << true;
    QTest::newRow("401") << 401 << false;
    QTest::newRow("403") << 403 << true;
    QTest::newRow("404") << 404 << true;
    QTest::newRow("500") << 500 << true;
}

void TestNorviApiSignin::validateApiKeyRejectsOnly401()
{
    QFETCH(int, status);
    QFETCH(bool, valid);
    FakeBackend fake;
    // The body is not JSON even on 200, so the verdict cannot depend on parsing it.
    fake.on("GET", "/norvi-api/extensions", ScriptedAnswer::raw(status, "not json"));
    TestConfig test = TestConfig::configured(fake.baseUrl(), QStringLiteral("k-123"));
    NorviApi api(*test.config);
    QCOMPARE(awaitTask(api.validateApiKey()), valid);
    const RecordedRequest request = fake.requests().value(0);
    QCOMPARE(request.header("X-API-Key"), QByteArray("k-123"));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
}

// With no answer at all ping throws instead of returning false, so a caller can tell a dead
// address from a server that answers with a bad status.
void TestNorviApiSignin::unreachableHostIsNetworkError()
{
    // Nobody listens on port 1 (a freed port could be taken by a test running alongside).
    TestConfig test = TestConfig::configured(QStringLiteral("http://127.0.0.1:1"));
    NorviApi api(*test.config);
    // Set in the NetworkError handler alone: a ping that returns normally, true or false, leaves
    // it false and fails the test, and an exception of another type is not caught here.
    bool failed = false;
    try {
        awaitTask(api.ping());
    } catch (const NetworkError &) {
        failed = true;
    }
    QVERIFY(failed);
}

// The scripted ramal is the JSON number 2001 and has to come out as the text "2001", while
// agent_name is text already.
void TestNorviApiSignin::authLoginSendsCredentialsAndDecodesProfile()
{
    FakeBackend fake;
    fake.on("POST", "/norvi-api/auth/login",
            ScriptedAnswer::json({{"ok", true},
                                  {"data",
                                   {{"username", "ana"},
                                    {"ramal", 2001},
                                    {"agent_number", "9001"},
                                    {"agent_exists", true},
                                    {"agent_active", true},
                                    {"agent_name", "Ana Paula"}}}}));
    TestConfig test = TestConfig::configured(fake.baseUrl());
    NorviApi api(*test.config);
    // The password begins and ends with a space. The body check below expects both spaces, so
    // trimming the input anywhere on the way would fail here.
    const AuthResult auth = awaitTask(api.authLogin(QStringLiteral("ana"), QStringLiteral(" s3 nh@ ")));
    QCOMPARE(auth.ramal, std::optional<QString>(QStringLiteral("2001")));
    QCOMPARE(auth.agentName, std::optional<QString>(QStringLiteral("Ana Paula")));
    QVERIFY(auth.agentActive);
    const RecordedRequest request = fake.requests().value(0);
    QCOMPARE(request.json(), J::parse(R"({"username":"ana","password":" s3 nh@ "})"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
}

// The profile is read from "data" alone: a username beside it at the top level is ignored, and the
// result equals a default AuthResult.
void TestNorviApiSignin::authLoginWithoutDataGivesEmptyProfile()
{
    FakeBackend fake;
    fake.on("POST", "/norvi-api/auth/login", ScriptedAnswer::json({{"ok", true}, {"username", "top-level"}}));
    TestConfig test = TestConfig::configured(fake.baseUrl());
    NorviApi api(*test.config);
    const AuthResult auth = awaitTask(api.authLogin(QStringLiteral("x"), QStringLiteral("y")));
    QCOMPARE(auth, AuthResult{});

    // Replaces the script set above for the same method and path. Now "data" is there but is text,
    // which is an error and not an empty profile.
    fake.on("POST", "/norvi-api/auth/login", ScriptedAnswer::json({{"data", "texto"}}));
    bool apiFailure = false;
    bool otherFailure = false;
    // Handlers are tried in order, so the ApiException one stands first; behind the std::exception
    // one it would never see an ApiException derived from that class.
    try {
        awaitTask(api.authLogin(QStringLiteral("x"), QStringLiteral("y")));
    } catch (const ApiException &) {
        apiFailure = true;
    } catch (const std::exception &) {
        otherFailure = true;
    }
    QVERIFY(!apiFailure);
    QVERIFY(otherFailure);
}

// Both kinds of login post to the same path and differ by their body keys: "ramal" for an
// extension, "agent" with "external" for an outside number.
void TestNorviApiSignin::agentLoginBodies()
{
    FakeBackend fake;
    fake.on("POST", "/norvi-api/agentlogin", ScriptedAnswer::json({{"ok", true}}));
    TestConfig test = TestConfig::configured(fake.baseUrl());
    NorviApi api(*test.config);
    awaitTask(api.agentLogin(QStringLiteral("2001")));
    awaitTask(api.agentLoginExternal(QStringLiteral("9001"), QStringLiteral("11999998888")));
    const QList<RecordedRequest> sent = fake.requests("POST", "/norvi-api/agentlogin");
    // Guards the indexing below: a failed comparison returns from the slot before sent[1] could
    // run past the end of a shorter list.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].json(), J::parse(R"({"ramal":"2001"})"));
    QCOMPARE(sent[1].json(), J::parse(R"({"agent":"9001","external":"11999998888"})"));

    // On a 409 the text of the "error" field becomes the failure's message, word for word.
    fake.on("POST", "/norvi-api/agentlogin", ScriptedAnswer::json({{"error", "Ramal ocupado"}}, 409));
    QCOMPARE(failureOf(api.agentLogin(QStringLiteral("2001"))), QStringLiteral("Ramal ocupado"));
}

void TestNorviApiSignin::agentLogoutAddressesExtension()
{
    FakeBackend fake;
    fake.on("DELETE", "/norvi-api/agentlogin/2001", ScriptedAnswer::json({{"ok", true}}));
    TestConfig test = TestConfig::configured(fake.baseUrl());
    NorviApi api(*test.config);
    awaitTask(api.agentLogout(QStringLiteral("2001")));
    // The count also makes the next check mean something, since value(0) of an empty list would
    // have an empty body too.
    QCOMPARE(fake.count("DELETE", "/norvi-api/agentlogin/2001"), 1);
    QVERIFY(fake.requests().value(0).body.isEmpty());
}

// The status is looked for under "data" only. It may be an object with its own "status" or plain
// text; whatever does not fit falls back to "offline" and does not throw.
void TestNorviApiSignin::liveStatus_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("status");
    QTest::newRow("status object") << QByteArray(
                                          R"({"data":{"status":{"status":"paused","break":"Almoco"}}})")
                                   << "paused";
    // A number inside the status object is turned into text, while the number directly under
    // "data" in a later row gives "offline".
    QTest::newRow("status object, number") << QByteArray(R"({"data":{"status":{"status":3}}})") << "3";
    QTest::newRow("status object, null") << QByteArray(R"({"data":{"status":{"status":null}}})") << "offline";
    QTest::newRow("status object, empty") << QByteArray(R"({"data":{"status":{}}})") << "offline";
    QTest::newRow("status text") << QByteArray(R"({"data":{"status":"OFFLINE"}})") << "OFFLINE";
    QTest::newRow("status number") << QByteArray(R"({"data":{"status":1}})") << "offline";
    QTest::newRow("no status") << QByteArray(R"({"data":{}})") << "offline";
    QTest::newRow("data text") << QByteArray(R"({"data":"online"})") << "offline";
    QTest::newRow("no data") << QByteArray(R"({"status":"online"})") << "offline";
}

// Text is returned as the server wrote it, with "OFFLINE" kept in capitals, so code that compares
// the result must deal with case itself, as isLoggedInStatus does.
void TestNorviApiSignin::liveStatus()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, status);
    FakeBackend fake;
    fake.on("GET", "/norvi-api/cclive/9001", ScriptedAnswer::raw(200, body));
    TestConfig test = TestConfig::configured(fake.baseUrl());
    NorviApi api(*test.config);
    QCOMPARE(awaitTask(api.getAgentLiveStatus(QStringLiteral("9001"))), status);
}

// Four words mean logged out, in any case: the empty text, offline, logged-out and unknown. The
// other values tried count as logged in, even the "3" that a numeric live status turns into.
void TestNorviApiSignin::loggedInStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("offline") << "offline" << false;
    QTest::newRow("OFFLINE") << "OFFLINE" << false;
    QTest::newRow("logged-out") << "Logged-Out" << false;
    QTest::newRow("unknown") << "unknown" << false;
    QTest::newRow("online") << "online" << true;
    QTest::newRow("paused") << "paused" << true;
    QTest::newRow("oncall") << "oncall" << true;
    QTest::newRow("number") << "3" << true;
}

void TestNorviApiSignin::loggedInStatus()
{
    QFETCH(QString, status);
    QFETCH(bool, loggedIn);
    QCOMPARE(NorviApi::isLoggedInStatus(status), loggedIn);
}

// A channel belongs to extension 2001 when its name has 2001 between the slash and the dash, or
// when its "exten" is 2001 as text or number. It is then hung up by its uniqueid, or by its
// channel name when the uniqueid is null.
void TestNorviApiSignin::hangupAgentCall_data()
{
    QTest::addColumn<QByteArray>("channels");
    QTest::addColumn<QByteArray>("hungUp"); // the DELETE target, empty when none
    QTest::newRow("SIP channel by uniqueid")
        << QByteArray(R"({"data":[{"channel":"SIP/2002-00000001","uniqueid":"1700.1"},
                                  {"channel":"SIP/2001-0000000a","uniqueid":"1700.2"}]})")
        << QByteArray("/norvi-api/channels/1700.2");
    // 20011 begins with 2001, so a plain prefix test would end another extension's call.
    QTest::newRow("longer extension does not match")
        << QByteArray(R"({"data":[{"channel":"SIP/20011-00000001","uniqueid":"1700.1"}]})") << QByteArray();
    QTest::newRow("longer extension with exten matches")
        << QByteArray(R"({"data":[{"channel":"SIP/20011-00000001","exten":"2001","uniqueid":"1700.1"}]})")
        << QByteArray("/norvi-api/channels/1700.1");
    QTest::newRow("exten as a number")
        << QByteArray(R"({"data":[{"channel":"Local/x","exten":2001,"uniqueid":7}]})")
        << QByteArray("/norvi-api/channels/7");
    // One hangup ends the search: the second channel matches as well but gets no DELETE.
    QTest::newRow("first match wins")
        << QByteArray(
               R"({"data":[{"channel":"PJSIP/2001-1","uniqueid":"a"},{"channel":"PJSIP/2001-2","uniqueid":"b"}]})")
        << QByteArray("/norvi-api/channels/a");
    QTest::newRow("by channel name, slash encoded")
        << QByteArray(R"({"data":[{"channel":"PJSIP/2001-0000001f","uniqueid":null}]})")
        << QByteArray("/norvi-api/channels/PJSIP%2F2001-0000001f");
    QTest::newRow("no channels") << QByteArray(R"({"data":[]})") << QByteArray();
    QTest::newRow("data missing") << QByteArray(R"({"ok":true})") << QByteArray();
    // The exten matches, but there is neither a uniqueid nor a channel name to address, so nothing
    // is deleted and the result is false.
    QTest::newRow("match without any id") << QByteArray(R"({"data":[{"exten":"2001"}]})") << QByteArray();
}

void TestNorviApiSignin::hangupAgentCall()
{
    QFETCH(QByteArray, channels);
    QFETCH(QByteArray, hungUp);
    FakeBackend fake;
    fake.on("GET", "/norvi-api/channels", ScriptedAnswer::raw(200, channels));
    // Answers the DELETE, whose path differs from row to row.
    fake.fallback(ScriptedAnswer::json({{"ok", true}}));
    TestConfig test = TestConfig::configured(fake.baseUrl());
    NorviApi api(*test.config);
    // The result is true exactly in the rows that expect a DELETE.
    QCOMPARE(awaitTask(api.hangupAgentCall(QStringLiteral("2001"))), !hungUp.isEmpty());
    // All DELETE targets are gathered and compared as a list, so a second hangup would fail the
    // row as surely as a wrong one.
    QList<QByteArray> deletes;
    for (const RecordedRequest &request : fake.requests())
        if (request.method == "DELETE") deletes.append(request.target);
    QCOMPARE(deletes, hungUp.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{hungUp});
}

// The slash, "?", "=" and "#" must become %2F, %3F, %3D and %23. Left as they are, "?" would begin
// a query and "#" a fragment, and the path would name another channel.
void TestNorviApiSignin::hangupChannelEncodesIdAsOneComponent()
{
    FakeBackend fake;
    fake.fallback(ScriptedAnswer::json({{"ok", true}}));
    TestConfig test = TestConfig::configured(fake.baseUrl());
    NorviApi api(*test.config);
    awaitTask(api.hangupChannel(QStringLiteral("SIP/2001-0000001a?x=1#y")));
    awaitTask(api.hangupAgentCall(QString())); // no extension: nothing is asked or hung up
    // One request in total: the call with a null extension did not even fetch the channel list.
    QCOMPARE(fake.requests().size(), 1);
    QCOMPARE(fake.requests().value(0).target,
             QByteArray("/norvi-api/channels/SIP%2F2001-0000001a%3Fx%3D1%23y"));
}

QTEST_GUILESS_MAIN(TestNorviApiSignin)
#include "test_norvi_api_signin.moc"
