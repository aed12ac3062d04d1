// What the backend client refuses of a hostile server on loopback: a redirect that would carry the
// key to another origin, answers larger than any the console needs, and JSON nested deeper than any
// answer (which used to overflow the stack when copied or printed).
#include "fake_backend.h"
#include "models.h"
#include "norvi_api.h"
#include "test_support.h"

#include <QTest>

namespace {

ScriptedAnswer redirectTo(const QString &target, int status = 302)
{
    ScriptedAnswer answer = ScriptedAnswer::raw(status, QByteArray());
    answer.headers.append({"Location", target.toUtf8()});
    return answer;
}

QCoro::Task<> request(NorviApi &api, QByteArray method, QString path)
{
    if (method == "POST") {
        Json body = Json::object();
        body["a"] = 1;
        co_await api.post(std::move(path), std::move(body));
    } else {
        co_await api.get(std::move(path));
    }
}

QString failureOfRequest(NorviApi &api, const QByteArray &method, const QString &path)
{
    return failureOf(request(api, method, path));
}

// `levels` arrays inside one another.
QByteArray nested(int levels)
{
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

} // namespace

class TestNorviApiGuards : public QObject
{
    Q_OBJECT

private slots:
    void redirectsKeepTheKeyAtHome_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("elsewhere"); // the host redirected to; empty for the backend itself
        QTest::addColumn<bool>("otherPort");
        QTest::newRow("GET to another address") << QByteArray("GET") << "127.0.0.2" << false;
        QTest::newRow("POST to another address") << QByteArray("POST") << "127.0.0.2" << false;
        QTest::newRow("GET to another port") << QByteArray("GET") << "127.0.0.1" << true;
        QTest::newRow("GET within the backend") << QByteArray("GET") << "" << false;
    }
    void redirectsKeepTheKeyAtHome()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, elsewhere);
        QFETCH(bool, otherPort);
        FakeBackend home;
        FakeBackend other(elsewhere.isEmpty() ? QStringLiteral("127.0.0.1") : elsewhere);
        other.fallback(ScriptedAnswer::json({{"ok", true}, {"data", {{"who", "other"}}}}));
        home.on("GET", "/norvi-api/moved", ScriptedAnswer::json({{"data", {{"who", "home"}}}}));
        const QString target = (elsewhere.isEmpty() ? home.baseUrl() : other.baseUrl()) + "/norvi-api/moved";
        QVERIFY(!otherPort || other.port() != home.port());
        home.on(method, "/norvi-api/x", redirectTo(target));
        TestConfig t = TestConfig::configured(home.baseUrl() + "/norvi-api", QStringLiteral("segredo-1234"));
        NorviApi api(*t.config);

        const QString failure = failureOfRequest(api, method, QStringLiteral("/x"));
        // Qt itself sometimes sends a request that is answered by a redirect twice over a kept
        // connection, whatever the policy: only that it was asked counts here.
        QVERIFY(home.count(method, "/norvi-api/x") >= 1);
        if (elsewhere.isEmpty()) {
            QCOMPARE(failure, QString());
            QCOMPARE(home.count("GET", "/norvi-api/moved"), 1);
            QCOMPARE(home.requests("GET", "/norvi-api/moved").value(0).header("X-API-Key"),
                     QByteArray("segredo-1234"));
            return;
        }
        QCOMPARE(failure,
                 QStringLiteral("o servidor redirecionou para outro endereco (%1:%2); o pedido nao foi "
                                "seguido para la")
                     .arg(elsewhere)
                     .arg(other.port()));
        QCOMPARE(other.requests().size(), 0);
        // The key check is one of those requests: its answer is not taken from elsewhere either.
        home.on("GET", "/norvi-api/extensions", redirectTo(other.baseUrl() + "/norvi-api/extensions", 307));
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(api.validateApiKey()));
        QCOMPARE(other.requests().size(), 0);
    }

    void answersOverTheLimitAreCutOff_data()
    {
        QTest::addColumn<bool>("noLength");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("failure");
        const QString tooLarge = QStringLiteral("a resposta do servidor passou do limite de 16 MB");
        // Not a type the fake compresses: the bytes come as they are.
        QTest::newRow("length announced") << false << QByteArray("application/octet-stream") << tooLarge;
        QTest::newRow("streamed without a length")
            << true << QByteArray("application/octet-stream") << tooLarge;
        // Compressed a thousand times over for a client that accepts it: given up while inflating.
        QTest::newRow("compressed") << false << QByteArray("application/json")
                                    << QStringLiteral("o conteudo da resposta nao pode ser lido");
    }
    void answersOverTheLimitAreCutOff()
    {
        QFETCH(bool, noLength);
        QFETCH(QByteArray, type);
        QFETCH(QString, failure);
        FakeBackend server;
        const QByteArray big = "{\"data\":\"" + QByteArray(NorviApi::kMaxAnswerBytes, 'x') + "\"}";
        ScriptedAnswer answer = ScriptedAnswer::raw(200, big, type);
        answer.noLength = noLength;
        server.on("GET", "/norvi-api/big", answer);
        server.on("GET", "/norvi-api/small", ScriptedAnswer::json({{"data", {{"n", 1}}}}));
        TestConfig t = TestConfig::configured(server.baseUrl() + "/norvi-api");
        NorviApi api(*t.config);

        QCOMPARE(failureOfRequest(api, "GET", QStringLiteral("/big")), failure);
        QCOMPARE(failureOfRequest(api, "GET", QStringLiteral("/small")), QString()); // and the client goes on
    }

    // The depth of the whole document counts, the outer object included.
    void deepJsonIsADecodeFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QByteArray>("type");
        const QString tooDeep = QStringLiteral("resposta do servidor aninhada em mais de 64 niveis");
        const QByteArray json = "application/json";
        const QByteArray latin1 = "application/json; charset=ISO-8859-1";
        QTest::newRow("an error 100,000 deep")
            << 400 << "{\"error\":" + nested(100000) + "}" << tooDeep << json;
        QTest::newRow("data 65 deep") << 200 << "{\"data\":" + nested(64) + "}" << tooDeep << json;
        QTest::newRow("data 64 deep") << 200 << "{\"data\":" + nested(63) + "}" << QString() << json;
        QTest::newRow("brackets inside a string")
            << 200 << "{\"data\":\"" + nested(100000) + "\"}" << QString() << json;
        // Read through text first, then held to the same bound.
        QTest::newRow("latin-1, data 65 deep") << 200 << "{\"data\":" + nested(64) + "}" << tooDeep << latin1;
        QTest::newRow("latin-1, data 64 deep")
            << 200 << "{\"data\":" + nested(63) + "}" << QString() << latin1;
        // Refused before the fault further on is reached.
        QTest::newRow("65 deep, then broken")
            << 200 << "{\"data\":" + QByteArray("[").repeated(65) + "\xff" << tooDeep << json;
    }
    void deepJsonIsADecodeFailure()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        QFETCH(QByteArray, type);
        FakeBackend server;
        server.on("POST", "/norvi-api/auth/login", ScriptedAnswer::raw(status, body, type));
        TestConfig t = TestConfig::configured(server.baseUrl() + "/norvi-api");
        NorviApi api(*t.config);

        try {
            awaitTask(api.post(QStringLiteral("/auth/login"), Json{{"username", "a"}}));
            QCOMPARE(QString(), failure);
        } catch (const DecodeError &e) {
            // Not the backend's own refusal: the operation's prefix goes before it.
            QCOMPARE(failureText(e, QStringLiteral("Falha no login: ")),
                     QStringLiteral("Falha no login: ") + failure);
        }
        QCOMPARE(parseJsonBytes(body).is_discarded(), !failure.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestNorviApiGuards)
#include "test_norvi_api_guards.moc"
