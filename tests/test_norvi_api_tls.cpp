// HTTPS servers the system does not trust (self-signed, made at test time), on loopback: refused
// with their fingerprint until that one certificate is trusted for that host:port, and then
// nothing but it passes there.
#include "certificate_trust.h"
#include "fake_backend.h"
#include "norvi_api.h"
#include "test_certificate.h"
#include "test_support.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTest>

namespace {

// Runs the backend client against loopback HTTPS servers and checks when a certificate is refused,
// what the refusal reports and that no request gets through. A test starts a server, points a
// config at it, may pin a fingerprint with trustCertificate, and then calls the API. refusalOf
// turns the outcome of one GET into a value, and hostPort gives the key a pin is stored under. The
// two certificates are fields shared by the tests, while pins live in each test's own config.
struct Refusal
{
    QString text;
    QString hostPort;
    QString fingerprint;
    bool changed = false;
};

// How a GET of "/x" on `api` ended: nothing when it passed.
std::optional<Refusal> refusalOf(NorviApi &api)
{
    // Only UntrustedCertificate becomes a value. Any other failure leaves as an exception, so an
    // empty result means that the request really passed.
    try {
        awaitTask(api.get(QStringLiteral("/x")));
    } catch (const UntrustedCertificate &e) {
        return Refusal{QString::fromUtf8(e.what()), e.hostPort(), e.fingerprint(), e.changed()};
    }
    return std::nullopt;
}

// Uses the client code's own key function, so a pin set by a test lands under the key that the
// refusal reports.
QString hostPort(const FakeBackend &server)
{
    return certificateHostKey(QUrl(server.baseUrl()));
}

void answerAll(FakeBackend &server)
{
    server.fallback(ScriptedAnswer::json({{"ok", true}}));
}

} // namespace

class TestNorviApiTls : public QObject
{
    Q_OBJECT

    TestCertificate m_first = TestCertificate::make();
    // Stands for a replaced certificate: shown at an address where m_first is pinned.
    TestCertificate m_second = TestCertificate::make();

private slots:
    void untrustedIsRefusedWithItsFingerprint()
    {
        FakeBackend server(QStringLiteral("127.0.0.1"), m_first);
        answerAll(server);
        TestConfig t = TestConfig::configured(server.baseUrl());
        NorviApi api(*t.config);

        const std::optional<Refusal> refused = refusalOf(api);
        QVERIFY(refused);
        QCOMPARE(refused->hostPort, QStringLiteral("127.0.0.1:%1").arg(server.port()));
        QCOMPARE(refused->fingerprint, m_first.fingerprint);
        QVERIFY(!refused->changed);
        QCOMPARE(refused->text,
                 QStringLiteral("certificado do servidor nao confiavel; confira-o na tela de configuracao"));
        QCOMPARE(server.requests().size(), 0); // nothing went over the refused connection
        // ping throws here too; it does not return false as it does for a bad status.
        QVERIFY_THROWS_EXCEPTION(UntrustedCertificate, awaitTask(api.ping()));
    }

    void trustedCertificatePasses()
    {
        FakeBackend server(QStringLiteral("127.0.0.1"), m_first);
        answerAll(server);
        // 200 * 1024 is 204800 bytes, compared whole below, so a download cut short would show.
        const QByteArray installer(200 * 1024, 'i');
        server.on("GET", "/setup.exe", ScriptedAnswer::raw(200, installer, "application/octet-stream"));
        TestConfig t = TestConfig::configured(server.baseUrl());
        awaitTask(t.config->trustCertificate(hostPort(server), m_first.fingerprint));
        NorviApi api(*t.config);

        QVERIFY(!refusalOf(api));
        QVERIFY(awaitTask(api.ping()));
        Json body = Json::object();
        body["a"] = 1;
        awaitTask(api.post(QStringLiteral("/y"), body));
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QCOMPARE(awaitTask(api.download(QUrl(server.baseUrl() + "/setup.exe"), &sink)).status, 200);
        QCOMPARE(sink.data(), installer);
        QCOMPARE(server.count("POST", "/norvi-api/y"), 1);

        // Kept in the protected store: a restart trusts it too.
        AppConfig restarted(std::make_unique<BorrowedStore>(t.store));
        // The pin reaches this second config only through the store, as nothing else is handed
        // over.
        awaitTask(restarted.load());
        NorviApi later(restarted);
        QVERIFY(!refusalOf(later));
    }

    // The client is built before any address or pin is saved and still passes once both are set,
    // so it must take them from the config later than its construction.
    void changedCertificateIsRefused()
    {
        TestConfig t;
        NorviApi api(*t.config);
        int port = 0;
        {
            // Lives in its own block because it has to release the port before the second server
            // can listen on it.
            FakeBackend before(QStringLiteral("127.0.0.1"), m_first);
            answerAll(before);
            port = before.port();
            awaitTask(t.config->save(before.baseUrl(), QStringLiteral("k")));
            awaitTask(t.config->trustCertificate(hostPort(before), m_first.fingerprint));
            QVERIFY(!refusalOf(api));
        }
        // The same address now shows another certificate.
        FakeBackend after(QStringLiteral("127.0.0.1"), m_second, port);
        // The pin is keyed by host and port. On another port it would not apply, and the refusal
        // would come with changed false.
        QCOMPARE(after.port(), port);
        answerAll(after);
        const std::optional<Refusal> refused = refusalOf(api);
        QVERIFY(refused);
        QVERIFY(refused->changed);
        QCOMPARE(refused->fingerprint, m_second.fingerprint);
        QVERIFY2(refused->text.startsWith(QStringLiteral("O certificado do servidor mudou")),
                 qPrintable(refused->text));
        QVERIFY(refused->text.contains(QStringLiteral("tela de configuracao")));
        QCOMPARE(after.requests().size(), 0);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QVERIFY_THROWS_EXCEPTION(UntrustedCertificate,
                                 awaitTask(api.download(QUrl(after.baseUrl() + "/setup.exe"), &sink)));
        // What was trusted stays as it was: only the configuration screen trusts anew.
        QCOMPARE(t.config->trustedCertificates().value(hostPort(after)), m_first.fingerprint);
    }

    // Where a certificate is pinned, exactly that one passes: another one that the system trusts
    // (as it would one from a public authority) is refused as a changed certificate, and nothing
    // is sent to it.
    void pinnedHostRefusesEvenASystemTrustedCertificate()
    {
        const TestCertificate publicOne = TestCertificate::make(QStringLiteral("norvi-publico"), "127.0.0.1");
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        trusting.addCaCertificate(QSslCertificate(publicOne.certificatePem));
        // The default configuration is shared by the whole process. The guard below puts it back
        // even when a failed check returns early, or later tests would trust this certificate too.
        QSslConfiguration::setDefaultConfiguration(trusting);
        const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(before); });

        FakeBackend server(QStringLiteral("127.0.0.1"), publicOne);
        answerAll(server);
        TestConfig t = TestConfig::configured(server.baseUrl());
        {
            // The block ends this client before the pin is set, so the checks below run on a new
            // client that has no connection from the unpinned time.
            NorviApi api(*t.config);
            QVERIFY(!refusalOf(api)); // no pin: the system's trust decides
            QCOMPARE(server.requests().size(), 1);
        }

        awaitTask(t.config->trustCertificate(hostPort(server), m_first.fingerprint));
        // Drops the request that passed without a pin, so that the zero expected below counts the
        // pinned phase alone.
        server.clearRequests();
        NorviApi api(*t.config);
        const std::optional<Refusal> refused = refusalOf(api);
        QVERIFY(refused);
        QVERIFY(refused->changed);
        // The fingerprint reported is that of the certificate now shown, not of the pinned
        // m_first.
        QCOMPARE(refused->fingerprint, publicOne.fingerprint);
        QVERIFY_THROWS_EXCEPTION(UntrustedCertificate, awaitTask(api.ping()));
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QVERIFY_THROWS_EXCEPTION(UntrustedCertificate,
                                 awaitTask(api.download(QUrl(server.baseUrl() + "/setup.exe"), &sink)));
        QCOMPARE(server.requests().size(), 0);

        // Pinned itself, the system's certificate passes like any other pinned one.
        awaitTask(t.config->trustCertificate(hostPort(server), publicOne.fingerprint));
        NorviApi again(*t.config);
        QVERIFY(!refusalOf(again));
        // Two requests must arrive in all, so reusing a connection must not lose the acceptance
        // given at its handshake.
        QVERIFY(!refusalOf(again)); // and again over the connection kept from the first
        QCOMPARE(server.requests().size(), 2);
    }

    void trustIsForItsHostAndPortOnly_data()
    {
        QTest::addColumn<QString>("otherHost");
        QTest::newRow("another address") << "127.0.0.2";
        // Both servers run at once, so the same address necessarily gets a second port.
        QTest::newRow("another port on the same address") << "127.0.0.1";
    }
    void trustIsForItsHostAndPortOnly()
    {
        QFETCH(QString, otherHost);
        FakeBackend trusted(QStringLiteral("127.0.0.1"), m_first);
        FakeBackend other(otherHost, m_first); // the very same certificate elsewhere
        answerAll(trusted);
        answerAll(other);
        TestConfig t = TestConfig::configured(other.baseUrl());
        awaitTask(t.config->trustCertificate(hostPort(trusted), m_first.fingerprint));
        NorviApi api(*t.config);

        const std::optional<Refusal> refused = refusalOf(api);
        QVERIFY(refused);
        // No pin exists for this host and port, so the certificate counts as unknown, not as
        // changed, although its fingerprint is pinned elsewhere.
        QVERIFY(!refused->changed);
        QCOMPARE(refused->hostPort, hostPort(other));
        QCOMPARE(other.requests().size(), 0);

        // The same client is moved to the pinned address and passes, which shows that the pin was
        // in force all along.
        awaitTask(t.config->save(trusted.baseUrl(), QStringLiteral("k")));
        QVERIFY(!refusalOf(api));
    }

    // The key is the host in lower case, a colon and the port; the path is dropped. A missing port
    // becomes 443 for https, so PBX.Example.com/x gives pbx.example.com:443. An IPv6 host keeps
    // its brackets, which separate its own colons from the one before the port.
    void hostKeys_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::newRow("port written") << "https://pbx.example.com:8443/norvi-api"
                                      << "pbx.example.com:8443";
        QTest::newRow("https default port") << "https://PBX.Example.com/x"
                                            << "pbx.example.com:443";
        QTest::newRow("ipv6") << "https://[::1]:9443/"
                              << "[::1]:9443";
    }
    void hostKeys()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QCOMPARE(certificateHostKey(QUrl(url)), key);
    }
};

QTEST_GUILESS_MAIN(TestNorviApiTls)
#include "test_norvi_api_tls.moc"
