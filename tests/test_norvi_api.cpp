// The REST frame over real HTTP on loopback: addresses, headers, bodies, decoding and failures.
#include "fake_backend.h"
#include "network_failure.h"
#include "norvi_api.h"
#include "test_support.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

// Each test scripts a FakeBackend, points a TestConfig at it, builds a NorviApi on that
// configuration and runs its tasks to the end with awaitTask. The backend records what arrived, so
// requests are checked as sent. Failures come in kinds the tests keep apart: ApiException when an
// answer was received and judged bad, NetworkError when none was completed, and DecodeError when
// the JSON has the wrong shape for a payload.
class TestNorviApi : public QObject
{
    Q_OBJECT

    // Runs a frame GET against one scripted answer; the failure text, or "" on success.
    QString getFailure(const ScriptedAnswer &answer)
    {
        FakeBackend backend;
        backend.on("GET", "/norvi-api/x", answer);
        TestConfig t = TestConfig::configured(backend.baseUrl());
        NorviApi api(*t.config);
        try {
            awaitTask(api.get("/x"));
        } catch (const ApiException &e) {
            return e.message();
        } catch (const std::exception &e) {
            // The mark keeps an exception of another kind from passing for an expected
            // ApiException text.
            return QStringLiteral("general: ") + QString::fromUtf8(e.what());
        }
        // A null text compares equal to an empty one, so rows may expect either for success.
        return {};
    }

private slots:
    void headersPathAndBody()
    {
        FakeBackend backend;
        // The backend is scripted with the full path, while the calls below pass only the part
        // after /norvi-api, which the frame adds.
        backend.on("POST", "/norvi-api/cclive/1001", ScriptedAnswer::json(Json::parse(R"({"ok":true})")));
        backend.on("GET", "/norvi-api/cchistory", ScriptedAnswer::json(Json::object()));
        // The extra slash and the blanks around the key are deliberate: the target must still have
        // single slashes and the header must carry the trimmed key.
        TestConfig t = TestConfig::configured(backend.baseUrl() + "/", "  chave-1 ");
        NorviApi api(*t.config);

        Json body = Json::object();
        // Order matters: the body is compared byte for byte, with the keys in the order they are
        // set here. A Json type that sorts its keys would put nome before pause_type and fail.
        body["action"] = "pause";
        body["pause_type"] = 3;
        body["nome"] = "São";
        awaitTask(api.post("/cclive/1001", body));
        awaitTask(api.get("/cchistory?agent=1001&limit=100&phone=119"));

        const auto requests = backend.requests();
        QCOMPARE(requests.size(), 2);
        const RecordedRequest &post = requests[0];
        QCOMPARE(post.target, QByteArray("/norvi-api/cclive/1001"));
        QCOMPARE(post.header("X-API-Key"), QByteArray("chave-1"));
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(post.header("Accept"), QByteArray("application/json"));
        QCOMPARE(post.body, QByteArray(R"({"action":"pause","pause_type":3,"nome":"São"})"));
        const RecordedRequest &get = requests[1];
        // The query text is given ready-made by the caller and must arrive unaltered.
        QCOMPARE(get.target, QByteArray("/norvi-api/cchistory?agent=1001&limit=100&phone=119"));
        QVERIFY(get.body.isEmpty());
        // The JSON content type goes out even on a GET with no body.
        QCOMPARE(get.header("Content-Type"), QByteArray("application/json"));
    }

    void emptyKeyStillSentAndBareRequestsHaveNone()
    {
        FakeBackend backend;
        backend.on("GET", "/norvi-api/health", ScriptedAnswer::raw(200, "ok", "text/plain"));
        backend.on("DELETE", "/norvi-api/dnc/4", ScriptedAnswer::json(Json::object()));
        // Only the address is stored, so the key is empty. The store is filled first and load()
        // then brings the value into the configuration.
        TestConfig t;
        t.store->values[SettingsKey::baseUrl] = backend.baseUrl();
        awaitTask(t.config->load());
        NorviApi api(*t.config);
        // Sent first, so it is requests[0] and the bare health request below is requests[1].
        awaitTask(api.del("/dnc/4"));
        // The last argument switches the frame's headers off. send also returns the answer as it
        // came: "ok" as plain text is not JSON, and decoding it would have thrown.
        const HttpAnswer health = awaitTask(api.send("GET", "/health", std::nullopt, false));
        QCOMPARE(health.status, 200);
        const auto requests = backend.requests();
        QVERIFY(!requests[1].hasHeader("X-API-Key"));
        QVERIFY(!requests[1].hasHeader("Content-Type"));
        // Only the frame's own Accept value is ruled out; whatever the network library sends by
        // itself is left open.
        QVERIFY(requests[1].header("Accept") != "application/json");
    }

    void emptyKeyHeaderOnTheWire()
    {
        // The fake server's parser drops empty header values, so read the raw bytes here.
        QTcpServer raw;
        // With no port named the system picks a free one, which is read back when the address is
        // stored.
        QVERIFY(raw.listen(QHostAddress::LocalHost));
        QByteArray received;
        connect(&raw, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *peer = raw.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, peer, [&, peer] {
                // A request may arrive in several pieces, so they are gathered until the blank
                // line that ends the headers; answering earlier could miss the one looked for.
                received += peer->readAll();
                if (!received.contains("\r\n\r\n")) return;
                peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                            "Connection: close\r\n\r\n{}");
                // Closes only after the pending bytes are written, so the answer is not cut short.
                peer->disconnectFromHost();
            });
        });
        TestConfig t;
        t.store->values[SettingsKey::baseUrl] = QStringLiteral("http://127.0.0.1:%1").arg(raw.serverPort());
        awaitTask(t.config->load());
        NorviApi api(*t.config);
        awaitTask(api.get("/x"));
        // The line break in front ties the match to the start of a header line, and the one behind
        // proves that the value is empty.
        QVERIFY2(received.contains("\r\nX-API-Key: \r\n"), received.constData());
    }

    // One NorviApi is kept across the change, so address and key must be read from the
    // configuration for each request, not copied when the object is built.
    void newBaseUrlTakesEffectAtOnce()
    {
        FakeBackend first, second;
        first.on("GET", "/norvi-api/x", ScriptedAnswer::json(Json::object()));
        second.on("GET", "/norvi-api/x", ScriptedAnswer::json(Json::object()));
        TestConfig t = TestConfig::configured(first.baseUrl());
        NorviApi api(*t.config);
        awaitTask(api.get("/x"));
        // The saved address already ends in /norvi-api/. The request must still go to
        // /norvi-api/x, with the prefix neither doubled nor followed by two slashes.
        awaitTask(t.config->save(second.baseUrl() + "/norvi-api/", "k2"));
        awaitTask(api.get("/x"));
        QCOMPARE(first.count("GET", "/norvi-api/x"), 1);
        QCOMPARE(second.count("GET", "/norvi-api/x"), 1);
        QCOMPARE(second.requests()[0].header("X-API-Key"), QByteArray("k2"));
    }

    // An answer succeeds when its body is a JSON object, its status is below 400 and ok is not the
    // boolean false. Otherwise the text is the first usable one of error, response.failure.message
    // and result.failure.message, and "Erro HTTP" with the status when there is none. A body that
    // is not a JSON object is reported as invalid whatever the status.
    void decodeJudgesAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("failure");
        const QByteArray json = "application/json";
        QTest::newRow("plain success") << 200 << QByteArray(R"({"a":1})") << json << QString();
        // An error field alone does not make a failure; it is read only once status or ok has
        // decided that there is one.
        QTest::newRow("error ignored on success")
            << 200 << QByteArray(R"({"error":"x"})") << json << QString();
        QTest::newRow("ok true") << 201 << QByteArray(R"({"ok":true})") << json << QString();
        // Only the boolean counts; the text "false" leaves the answer a success.
        QTest::newRow("ok text is not false") << 200 << QByteArray(R"({"ok":"false"})") << json << QString();
        QTest::newRow("ok false with error") << 200 << QByteArray(R"({"ok":false,"error":"Agente ocupado"})")
                                             << json << QString("Agente ocupado");
        QTest::newRow("ok false, nothing else")
            << 200 << QByteArray(R"({"ok":false})") << json << QString("Erro HTTP 200");
        QTest::newRow("500 says ok") << 500 << QByteArray(R"({"ok":true})") << json
                                     << QString("Erro HTTP 500");
        // The last status that passes: the limit is 400, not 300.
        QTest::newRow("399 succeeds") << 399 << QByteArray(R"({})") << json << QString();
        QTest::newRow("404 result failure")
            << 404 << QByteArray(R"({"result":{"failure":{"message":"Campanha nao encontrada"}}})") << json
            << QString("Campanha nao encontrada");
        // result comes first in the body, yet A wins: the order of the lookup decides, not the
        // order of the fields.
        QTest::newRow("response before result")
            << 400
            << QByteArray(R"({"result":{"failure":{"message":"B"}},"response":{"failure":{"message":"A"}}})")
            << json << QString("A");
        // Null counts as no text and the search goes on; the number 7 is turned into text rather
        // than skipped.
        QTest::newRow("null error skipped")
            << 400 << QByteArray(R"({"error":null,"response":{"failure":{"message":7}}})") << json
            << QString("7");
        QTest::newRow("error as number") << 409 << QByteArray(R"({"error":42})") << json << QString("42");
        QTest::newRow("failure message null")
            << 404 << QByteArray(R"({"result":{"failure":{"message":null}}})") << json
            << QString("Erro HTTP 404");
        // A text of blanks only counts as empty, so the user is not shown an empty message.
        QTest::newRow("blank error falls through")
            << 400 << QByteArray(R"({"error":" ","result":{"failure":{"message":"B"}}})") << json
            << QString("B");
        QTest::newRow("empty texts everywhere")
            << 400 << QByteArray(R"({"error":"","response":{"failure":{"message":""}}})") << json
            << QString("Erro HTTP 400");
        QTest::newRow("404 empty object") << 404 << QByteArray("{}") << json << QString("Erro HTTP 404");
        QTest::newRow("html") << 200 << QByteArray("<html>oi</html>") << QByteArray("text/html")
                              << QString("Resposta invalida do servidor (HTTP 200)");
        // Valid JSON, but the frame accepts only an object at the top.
        QTest::newRow("array") << 200 << QByteArray("[1]") << json
                               << QString("Resposta invalida do servidor (HTTP 200)");
        // The unreadable body is judged before the status, so this is not "Erro HTTP 502".
        QTest::newRow("empty body 502")
            << 502 << QByteArray() << json << QString("Resposta invalida do servidor (HTTP 502)");
        QTest::newRow("bad utf-8") << 200 << QByteArray("{\"a\":\"\xff\xfe\"}") << json
                                   << QString("Resposta invalida do servidor (HTTP 200)");
        // UTF-8 is parsed from the bytes as they came: the parser judges them.
        QTest::newRow("overlong utf-8") << 200 << QByteArray("{\"a\":\"\xc0\xaf\"}") << json
                                        << QString("Resposta invalida do servidor (HTTP 200)");
        // The object closes properly, but bytes left after it still make the answer invalid.
        QTest::newRow("utf-8 past the document")
            << 200 << QByteArray("{}\xc3\xa3") << json << QString("Resposta invalida do servidor (HTTP 200)");
        // The mark in front of the document is skipped instead of being taken for stray text.
        QTest::newRow("utf-8 with a byte order mark")
            << 200 << QByteArray("\xef\xbb\xbf{}") << json << QString();
    }
    void decodeJudgesAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, failure);
        // Through the wire once, and through decode alone for statuses a server would not send as is.
        QCOMPARE(getFailure(ScriptedAnswer::raw(status, body, contentType)), failure);
        try {
            NorviApi::decode(HttpAnswer{status, contentType, body});
            // Reaching this line means decode accepted the answer, which is right only for rows
            // without an expected failure.
            QVERIFY(failure.isEmpty());
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), failure);
        }
    }

    // A charset named in the content type decides first; without one, JSON is read as UTF-8 and
    // everything else as Latin-1. The same name is sent as C3 A3 in UTF-8 or as the single byte E3
    // in Latin-1, so a wrong choice shows in the text.
    void charsets_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        const QString sao = QString::fromUtf8("São");
        QTest::newRow("json is utf-8")
            << QByteArray("application/json") << QByteArray("{\"n\":\"S\xc3\xa3o\"}") << sao;
        QTest::newRow("named latin-1")
            << QByteArray("application/json; charset=ISO-8859-1") << QByteArray("{\"n\":\"S\xe3o\"}") << sao;
        // The quotes around the charset name are allowed and must be stripped before the name is
        // looked up.
        QTest::newRow("named utf-8 on text")
            << QByteArray("text/plain; charset=\"utf-8\"") << QByteArray("{\"n\":\"S\xc3\xa3o\"}") << sao;
        QTest::newRow("no type is latin-1") << QByteArray() << QByteArray("{\"n\":\"S\xe3o\"}") << sao;
        // A name nobody knows does not fall back to the JSON default: the lone E3 byte is not
        // valid UTF-8 and would make the answer fail.
        QTest::newRow("unknown charset is latin-1")
            << QByteArray("application/json; charset=x-klingon") << QByteArray("{\"n\":\"S\xe3o\"}") << sao;
        // C3 A3 is expected as two separate characters here, since a text type without a charset
        // is not guessed to be UTF-8.
        QTest::newRow("other type, utf-8 bytes read as latin-1")
            << QByteArray("text/plain") << QByteArray("{\"n\":\"S\xc3\xa3o\"}")
            << QString::fromLatin1("S\xc3\xa3o");
    }
    void charsets()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        // Called directly with a made-up answer, so no server can add or change the content type,
        // which matters most for the empty one.
        const Json decoded = NorviApi::decode(HttpAnswer{200, contentType, body});
        QCOMPARE(jsonText(decoded["n"]), name);
    }

    void networkFailuresAreGeneralErrors()
    {
        // A port nobody listens on (a freed one could be taken by a test running alongside).
        TestConfig t = TestConfig::configured(QStringLiteral("http://127.0.0.1:1"));
        NorviApi api(*t.config);
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(api.get("/x")));

        // An address that cannot be requested must fail with the same type as a dead connection,
        // so callers need only one handler for both.
        TestConfig bad = TestConfig::configured(QStringLiteral("nota url"));
        NorviApi badApi(*bad.config);
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(badApi.get("/x")));

        FakeBackend backend;
        ScriptedAnswer dropped;
        // The backend accepts the request and then cuts the connection instead of answering.
        dropped.drop = true;
        backend.on("GET", "/norvi-api/drop", dropped);
        TestConfig d = TestConfig::configured(backend.baseUrl());
        NorviApi dropApi(*d.config);
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(dropApi.get("/drop")));
    }

    // The codes are stored as int and cast back in the test, so the column needs no metatype for
    // the enum.
    void networkErrorTexts_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError)
                                 << "o servidor recusou a conexao";
        QTest::newRow("closed") << int(QNetworkReply::RemoteHostClosedError)
                                << "conexao encerrada pelo servidor";
        QTest::newRow("host not found") << int(QNetworkReply::HostNotFoundError) << "servidor nao encontrado";
        QTest::newRow("socket time-out")
            << int(QNetworkReply::TimeoutError) << "tempo esgotado ao conectar ao servidor";
        QTest::newRow("tls handshake")
            << int(QNetworkReply::SslHandshakeFailedError) << "falha na conexao segura (TLS) com o servidor";
        // Two codes share this text: for the user both mean that there is no network.
        QTest::newRow("network down") << int(QNetworkReply::TemporaryNetworkFailureError) << "sem rede";
        QTest::newRow("no network session") << int(QNetworkReply::NetworkSessionFailedError) << "sem rede";
        QTest::newRow("redirect loop")
            << int(QNetworkReply::TooManyRedirectsError) << "o servidor redirecionou vezes demais";
        QTest::newRow("insecure redirect") << int(QNetworkReply::InsecureRedirectError)
                                           << "o servidor redirecionou para um endereco inseguro";
        QTest::newRow("proxy refused")
            << int(QNetworkReply::ProxyConnectionRefusedError) << "o proxy recusou a conexao";
        QTest::newRow("proxy login") << int(QNetworkReply::ProxyAuthenticationRequiredError)
                                     << "o proxy exige autenticacao";
        QTest::newRow("no such scheme")
            << int(QNetworkReply::ProtocolUnknownError) << "endereco invalido: use http:// ou https://";
        QTest::newRow("not HTTP") << int(QNetworkReply::ProtocolFailure) << "resposta fora do protocolo HTTP";
        // A code without its own text falls back to the general one with its number, here 99, so
        // that it can still be reported.
        QTest::newRow("anything else")
            << int(QNetworkReply::UnknownNetworkError) << "falha de rede (codigo 99)";
    }
    void networkErrorTexts()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(networkErrorText(QNetworkReply::NetworkError(error)), text);
    }

    // Real failures on loopback reach the screen in Portuguese, after the screen's own prefix.
    void networkFailuresInPortuguese_data()
    {
        QTest::addColumn<QString>("url"); // "DROP": the fake backend cuts the connection
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused port") << "http://127.0.0.1:1"
                                      << "Falha ao validar: o servidor recusou a conexao";
        // A text without a scheme and the ftp address below end in the same hint, because only
        // http and https are accepted.
        QTest::newRow("not an address") << "nota url"
                                        << "Falha ao validar: endereco invalido: use http:// ou https://";
        QTest::newRow("unknown scheme") << "ftp://127.0.0.1:1"
                                        << "Falha ao validar: endereco invalido: use http:// ou https://";
        QTest::newRow("connection cut") << "DROP"
                                        << "Falha ao validar: conexao encerrada pelo servidor";
    }
    void networkFailuresInPortuguese()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        FakeBackend backend;
        ScriptedAnswer dropped;
        dropped.drop = true;
        backend.on("GET", "/norvi-api/x", dropped);
        // The backend's address is known only when the test runs, so the row holds a marker in its
        // place.
        TestConfig t = TestConfig::configured(url == "DROP" ? backend.baseUrl() : url);
        NorviApi api(*t.config);
        try {
            awaitTask(api.get("/x"));
            // Without this a request that succeeds would skip the catch and let the test pass
            // unnoticed.
            QFAIL("the request did not fail");
        } catch (const NetworkError &e) {
            QCOMPARE(failureText(e, QStringLiteral("Falha ao validar: ")), shown);
        }
    }

    void timeOutAppliesToEveryRequest()
    {
        FakeBackend backend;
        ScriptedAnswer slow = ScriptedAnswer::json(Json::parse(R"({"ok":true})"));
        // 600 ms lies between the two limits used below: beyond the 100 ms of the first call, far
        // within the default 30 s of the second.
        slow.delayMs = 600;
        backend.on("GET", "/norvi-api/slow", slow);
        TestConfig t = TestConfig::configured(backend.baseUrl());
        NorviApi api(*t.config);
        QCOMPARE(api.defaultTimeout(), 30000ms);
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(api.get("/slow", 100ms)));
        // The same object is used again after a time-out, and the short limit of the earlier call
        // must not stay behind.
        const Json answer = awaitTask(api.get("/slow")); // within the default 30 s
        QVERIFY(answer["ok"].get<bool>());
    }

    // Seconds are written with a decimal comma and no trailing zeros: 300 ms gives 0,3, 250 ms
    // gives 0,25 and 1000 ms gives 1. POST, PUT and DELETE add a warning, because the server may
    // have carried out the change although its answer never came; repeating a GET changes nothing.
    void timeOutsSayWhatHappened_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("ownTimeoutMs"); // 0: the operation sets none
        QTest::addColumn<QString>("text");
        const QString unknown =
            QStringLiteral("O servidor nao respondeu em 0,3 s; nao se sabe se a operacao foi feita, confira "
                           "antes de repetir.");
        QTest::newRow("GET, default") << QByteArray("GET") << 0 << "O servidor nao respondeu em 0,3 s.";
        QTest::newRow("GET, its own") << QByteArray("GET") << 250 << "O servidor nao respondeu em 0,25 s.";
        QTest::newRow("POST") << QByteArray("POST") << 0 << unknown;
        QTest::newRow("PUT") << QByteArray("PUT") << 0 << unknown;
        QTest::newRow("DELETE") << QByteArray("DELETE") << 0 << unknown;
        QTest::newRow("POST, its own") << QByteArray("POST") << 1000
                                       << "O servidor nao respondeu em 1 s; nao se sabe se a operacao foi "
                                          "feita, confira antes de repetir.";
    }
    void timeOutsSayWhatHappened()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, ownTimeoutMs);
        QFETCH(QString, text);
        FakeBackend backend;
        ScriptedAnswer held = ScriptedAnswer::json(Json::parse(R"({"ok":true})"));
        // Keeps the answer back, so every row has to end by its time-out.
        held.held = true;
        backend.on(method, "/norvi-api/slow", held);
        TestConfig t = TestConfig::configured(backend.baseUrl());
        NorviApi api(*t.config);
        // Replaces the 30 s default, so the rows without a limit of their own expect 0,3 s and
        // finish quickly.
        api.setDefaultTimeout(300ms);
        // 0 in the table becomes "no value", which means the default; passing it on as zero
        // milliseconds would be a different request.
        const NorviApi::Timeout own =
            ownTimeoutMs ? NorviApi::Timeout(std::chrono::milliseconds(ownTimeoutMs)) : std::nullopt;
        const QString path = QStringLiteral("/slow");
        Json body = Json::object();
        QString failure;
        try {
            // Each verb has its own method on the frame, and each must pass the caller's limit on.
            // If nothing is thrown, failure stays empty and the comparison fails.
            if (method == "GET") awaitTask(api.get(path, own));
            if (method == "POST") awaitTask(api.post(path, body, own));
            if (method == "PUT") awaitTask(api.put(path, body, own));
            if (method == "DELETE") awaitTask(api.del(path, own));
        } catch (const NetworkError &e) {
            failure = QString::fromUtf8(e.what());
        }
        QCOMPARE(failure, text);
    }

    void productTimeOutText()
    {
        // Checks the wording for the real default without waiting 30 s: the text is built from the
        // limit and the method alone.
        QCOMPARE(noAnswerText(NorviApi::kDefaultTimeout, "GET"),
                 QStringLiteral("O servidor nao respondeu em 30 s."));
        QCOMPARE(
            noAnswerText(NorviApi::kDefaultTimeout, "DELETE"),
            QStringLiteral("O servidor nao respondeu em 30 s; nao se sabe se a operacao foi feita, confira "
                           "antes de repetir."));
    }

    // A download fails when nothing arrives for the time-out, however long it takes in all.
    void downloadTimesOutOnSilenceOnly_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("dripMs");
        QTest::addColumn<QString>("failure");
        // No byte arrives, so this is worded like any unanswered request; the last row, where data
        // had begun, gets the other text.
        QTest::newRow("nothing at all") << true << 0 << "O servidor nao respondeu em 1 s.";
        // Each gap of 200 ms is below the 1000 ms limit, so every piece starts the wait afresh and
        // the download completes.
        QTest::newRow("slow but steady") << false << 200 << QString();
        // The first piece arrives, then a gap of 20 s outlasts the 1 s limit long before the next
        // one.
        QTest::newRow("stops half-way") << false << 20000 << "O servidor parou de enviar dados por 1 s.";
    }
    void downloadTimesOutOnSilenceOnly()
    {
        QFETCH(bool, held);
        QFETCH(int, dripMs);
        QFETCH(QString, failure);
        FakeBackend backend;
        const QByteArray payload(64 * 1024, 'z');
        ScriptedAnswer answer = ScriptedAnswer::raw(200, payload, "application/octet-stream");
        answer.held = held;
        answer.dripMs = dripMs;
        // No /norvi-api here: download takes a complete address and does not go through the
        // frame's prefix.
        backend.on("GET", "/setup.exe", answer);
        TestConfig t = TestConfig::configured(backend.baseUrl());
        NorviApi api(*t.config);
        api.setDefaultTimeout(1000ms);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QElapsedTimer clock;
        clock.start();
        QString text;
        try {
            awaitTask(api.download(QUrl(backend.baseUrl() + "/setup.exe"), &sink));
        } catch (const NetworkError &e) {
            text = QString::fromUtf8(e.what());
        }
        QCOMPARE(text, failure);
        if (failure.isEmpty()) {
            QCOMPARE(sink.data(), payload);
            // Proves that the limit is on silence: at 200 ms a gap the whole takes longer than
            // 1000 ms, where a limit on the total would have failed.
            QVERIFY(clock.elapsed() > 1000); // longer in all than the time-out
        }
    }

    void downloadStreams()
    {
        FakeBackend backend;
        QByteArray payload(300 * 1024, 'x');
        // One odd byte near the start, so that shifted or misplaced data does not compare equal as
        // a run of the same letter would.
        payload[5] = 'y';
        backend.on("GET", "/setup.exe", ScriptedAnswer::raw(200, payload, "application/octet-stream"));
        ScriptedAnswer streamed = ScriptedAnswer::raw(200, payload, "application/octet-stream");
        // Leaves the length out of the answer, so the total cannot be known in advance.
        streamed.noLength = true;
        backend.on("GET", "/stream.exe", streamed);
        backend.on("GET", "/missing.exe", ScriptedAnswer::raw(404, "no", "text/plain"));
        TestConfig t = TestConfig::configured(backend.baseUrl());
        NorviApi api(*t.config);

        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        // Starts at a value that is never a total, since -1 already means unknown; the check below
        // thus also proves that the callback ran.
        qint64 lastTotal = -2;
        const HttpAnswer done = awaitTask(api.download(QUrl(backend.baseUrl() + "/setup.exe"), &sink,
                                                       [&](qint64, qint64 total) { lastTotal = total; }));
        QCOMPARE(done.status, 200);
        QCOMPARE(sink.data(), payload);
        QCOMPARE(lastTotal, qint64(payload.size()));

        QBuffer chunked;
        chunked.open(QIODevice::WriteOnly);
        QList<qint64> totals;
        awaitTask(api.download(QUrl(backend.baseUrl() + "/stream.exe"), &chunked,
                               [&](qint64, qint64 total) { totals.append(total); }));
        QCOMPARE(chunked.data(), payload);
        QVERIFY(!totals.isEmpty());
        // Only the first report is fixed; what the later ones give as total is left open.
        QCOMPARE(totals.first(), qint64(-1)); // no length known while it streams

        QBuffer missing;
        missing.open(QIODevice::WriteOnly);
        // A bad status is not thrown by download, unlike by get: the caller has to look at the
        // status before using what is in the sink.
        QCOMPARE(awaitTask(api.download(QUrl(backend.baseUrl() + "/missing.exe"), &missing)).status, 404);
    }

    // Answers may wrap their content in data. objectPayload returns the object inside it, or the
    // whole answer when data is null; listPayload returns the array in data, or the one under the
    // given key inside it.
    void payloadUnwrapping()
    {
        QVERIFY(NorviApi::objectPayload(Json::parse(R"({"data":{"a":1}})")) == Json::parse(R"({"a":1})"));
        QVERIFY(NorviApi::objectPayload(Json::parse(R"({"data":null,"b":2})")) ==
                Json::parse(R"({"data":null,"b":2})"));
        // Present but of the wrong kind is an error, not a reason to fall back to the whole
        // answer.
        QVERIFY_THROWS_EXCEPTION(DecodeError, NorviApi::objectPayload(Json::parse(R"({"data":[1]})")));

        QCOMPARE(int(NorviApi::listPayload(Json::parse(R"({"data":[{"id":1}]})")).size()), 1);
        QCOMPARE(int(NorviApi::listPayload(Json::parse(R"({"data":{"calls":[{"id":1},{"id":2}]}})"), "calls")
                         .size()),
                 2);
        // No data, null data and a missing key all mean an empty list, so callers need no special
        // case for "nothing found".
        QVERIFY(NorviApi::listPayload(Json::parse(R"({"x":1})")).empty());
        QVERIFY(NorviApi::listPayload(Json::parse(R"({"data":null})")).empty());
        QVERIFY(NorviApi::listPayload(Json::parse(R"({"data":{}})"), "calls").empty());
        QVERIFY_THROWS_EXCEPTION(DecodeError, NorviApi::listPayload(Json::parse(R"({"data":"x"})")));
        // The entries are checked too: every one must be an object, so callers can read fields
        // without testing each row.
        QVERIFY_THROWS_EXCEPTION(DecodeError, NorviApi::listPayload(Json::parse(R"({"data":[1,2]})")));
    }
};

// A QCoreApplication is enough for sockets and timers, so this runs without a display too.
QTEST_GUILESS_MAIN(TestNorviApi)
#include "test_norvi_api.moc"
