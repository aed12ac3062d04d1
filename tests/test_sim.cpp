// The simulated call center, run as the real program and spoken to over HTTP and TCP the way
// the console speaks to it.
#include "eccp_client.h"
#include "scaled_clock.h"
#include "sim_process.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

constexpr int kHost = 201; // 127.0.0.201: this program's own address, for the fixed ECCP port

// A bare ECCP client: writes requests as the console does and keeps every document received.
class EccpProbe
{
public:
    // Blocks for up to three seconds and gives false when the connection is refused or not up by
    // then. The port is fixed, so two sims can only be told apart by their host address.
    bool open(const QString &host)
    {
        m_socket.connectToHost(host, 20005);
        return m_socket.waitForConnected(3000);
    }

    // The response document to `name`, or an empty text when none came within `timeoutMs`.
    QString request(const QString &name, const QList<QPair<QString, QString>> &params = {},
                    int timeoutMs = 3000)
    {
        // Ids start at 1 and grow with each request on this probe. The answer is matched by id and
        // not by name, so a late answer to an earlier request of the same name is not taken for
        // this one.
        const int id = ++m_lastId;
        QString body;
        // Only the values are escaped; names and keys go out as given and must be valid element
        // names. The pair agent_number, Agent/9001 becomes
        // <agent_number>Agent/9001</agent_number>.
        for (const auto &[key, value] : params)
            body += QStringLiteral("<%1>%2</%1>").arg(key, value.toHtmlEscaped());
        // The id is filled in first, then name and body in a single two-argument arg(). Text such
        // as %2 inside a value is therefore left as it is and not taken for a placeholder.
        m_socket.write(
            QStringLiteral("<request id=\"%1\"><%2>%3</%2></request>").arg(id).arg(name, body).toUtf8());
        // The closing quote and bracket belong to the prefix, so that request 1 does not match the
        // response to request 10.
        const QString start = QStringLiteral("<response id=\"%1\">").arg(id);
        QDeadlineTimer deadline(timeoutMs);
        // The socket is driven by waitForReadyRead, so no event loop has to run. The documents
        // already held are searched before each wait, and the 50 ms slices keep the call from
        // running far past its deadline when nothing arrives.
        while (!deadline.hasExpired()) {
            // Events that arrive while waiting are passed over here but stay in m_raw, where
            // events() and documents() still find them.
            for (const QString &doc : documents())
                if (doc.startsWith(start)) return doc;
            m_socket.waitForReadyRead(50);
            m_raw += QString::fromUtf8(m_socket.readAll());
        }
        return {};
    }

    // Succeeds only when the response carries a non-empty app_cookie. A refusal and a timeout look
    // the same to the caller, because text() gives an empty string for both.
    bool login(const QString &user, const QString &password)
    {
        return !text(request(QStringLiteral("login"), {{QStringLiteral("username"), user},
                                                       {QStringLiteral("password"), md5(password)}}),
                     QStringLiteral("app_cookie"))
                    .isEmpty();
    }

    // Reads for the whole of `ms` and does not return early when data comes. It serves to collect
    // events, which answer no request and so have nothing to wait for by id.
    void pump(int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            m_socket.waitForReadyRead(20);
            m_raw += QString::fromUtf8(m_socket.readAll());
        }
    }

    // Every document received so far; each must follow its own XML declaration and line feed.
    QStringList documents() const
    {
        // With declarations D, the text D A D B splits into an empty string, A and B, and dropping
        // the first item leaves A and B. Before anything is received the split still gives one
        // empty item, so removeFirst() has something to remove.
        QStringList docs = m_raw.split(declaration);
        docs.removeFirst(); // what precedes the first declaration: nothing, when well written
        return docs;
    }
    // The part that documents() drops. It is also empty when nothing at all was received, so a
    // check on it means something only after a response has come in.
    QString leadingGarbage() const { return m_raw.section(declaration, 0, 0); }
    // The pattern is anchored at the start, so a response that merely contains an event element
    // further in is not counted.
    QStringList events() const { return documents().filter(QRegularExpression(QStringLiteral("^<event>"))); }

    // Gives 32 lower-case hexadecimal digits, the form in which login() sends the password.
    static QString md5(const QString &password)
    {
        return QString::fromLatin1(
            QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
    }
    // Takes the first such element anywhere in the document. The content may not hold a "<", so an
    // element with children does not match. Absent, empty and nested elements all give an empty
    // string, and entities are not decoded.
    static QString text(const QString &document, const QString &element)
    {
        const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(element));
        return re.match(document).captured(1);
    }

    static inline const QString declaration = QStringLiteral("<?xml version=\"1.0\"?>\n");

private:
    QTcpSocket m_socket;
    // Everything received since the connection was opened. It only grows: request() and pump()
    // append and nothing trims it, which lets a test look back at the order of events and
    // responses.
    QString m_raw;
    // The id of the latest request sent, 0 before the first one.
    int m_lastId = 0;
};

// Json values compared by their text: QCOMPARE cannot print them.
#define JCOMPARE(actual, expected)                                                                           \
    QCOMPARE(QString::fromStdString(Json(actual).dump()), QString::fromStdString(Json(expected).dump()))

// How many ECCP requests named `name` are in `log`.
int entries(const Json &log, const QString &name)
{
    int n = 0;
    // The channel is tested first, so "request" is read only from ECCP entries. On a const Json,
    // operator[] needs the key to be there, and entries of other channels need not have it.
    for (const Json &e : log)
        if (e["channel"] == "eccp" && e["request"] == name.toStdString()) ++n;
    return n;
}

// Strings come out without their quotes and other values as JSON text: "9001" and 9001 both give
// 9001, so ids compare equal whether sent as text or number. A null gives the four letters null
// and not an empty string, so an emptiness check does not detect it.
QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

// A plain GET as a media player sends it: no headers of the console, an optional byte range.
struct RawAnswer
{
    // Stays 0 when no HTTP answer arrived, because the missing status attribute converts to 0.
    int status = 0;
    QByteArray body;
    QByteArray contentRange;
};
RawAnswer rawGet(const QString &url, const QByteArray &range = {})
{
    QNetworkAccessManager http;
    QNetworkRequest request{QUrl(url)};
    // An empty range means the whole resource, and then no Range header is sent at all.
    if (!range.isEmpty()) request.setRawHeader("Range", range);
    QNetworkReply *reply = http.get(request);
    QEventLoop loop;
    // The reply reports finished through the event loop, which first runs in exec() below, so the
    // signal cannot come before this connection is made.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Status, body and header are copied out while the reply still exists. The reply is a child of
    // the local manager and is gone, at the latest, when that manager is destroyed on return.
    RawAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                     reply->rawHeader("Content-Range")};
    reply->deleteLater();
    return answer;
}

} // namespace

// Each slot below is a test with a sim of its own: init() starts one before every test function
// and every data row, and cleanup() stops it. Tests may therefore count calls, requests and
// dispositions from the start of the run and need no particular order among themselves.
class TestSim : public QObject
{
    Q_OBJECT

private:
    SimProcess sim;

    // Logs agent 9001 in at once, as if the PIN had been typed.
    void loginAgent()
    {
        // A failed check returns from this helper only; the calling test is marked as failed but
        // goes on. The login is made through the control interface and then awaited through the
        // REST status, so that the agent is ready for a call when the helper returns.
        QCOMPARE(sim.control("POST", "/login", {{"agent", "9001"}}).status, 200);
        QVERIFY(QTest::qWaitFor(
            [&] { return textOf(sim.api("GET", "/cclive/9001").data()["status"]["status"]) == "online"; },
            3000));
    }

private slots:
    // Qt Test runs this before every test function and data row. A skip here skips that test, so a
    // build without the sim reports skips and not failures.
    void init()
    {
        if (!QFileInfo::exists(SimProcess::binary())) QSKIP("norvi-sim is not built (NORVI_BUILD_SIM=OFF)");
        // Long enough that a loaded machine still sees the agent before the PIN is typed.
        QVERIFY2(sim.start(kHost, {QStringLiteral("--pin-wait-ms"), QStringLiteral("1500")}),
                 qPrintable(sim.output()));
    }
    // Runs after failed tests too, which frees the fixed ECCP port for the sim of the next test.
    void cleanup() { sim.stop(); }

    void historyHoldsPastDaysAndTheRunsCalls()
    {
        // Read before this run makes a call, so every entry must belong to an earlier day. The
        // limit of 100 leaves room for the 27 or more calls expected.
        const Json before = sim.api("GET", "/cchistory?agent=9001&limit=100").data()["calls"];
        QVERIFY(before.size() >= 27); // three days before the run
        QStringList statuses;
        for (const Json &call : before) {
            statuses << textOf(call["status"]);
            QVERIFY(QDate::fromString(textOf(call["start_time"]).left(10), Qt::ISODate) <
                    QDate::currentDate());
            // A call that never connected has nothing recorded.
            if (textOf(call["status"]) != "ANSWERED") JCOMPARE(call["has_recording"], Json(0));
        }
        QVERIFY(statuses.contains("NOANSWER") && statuses.contains("BUSY") && statuses.contains("ANSWERED"));
        // At least 27 calls exist at this point, so exactly five shows that the limit is applied.
        QCOMPARE(sim.api("GET", "/cchistory?agent=9001&limit=5").data()["calls"].size(), size_t(5));

        loginAgent();
        // One campaign call is rung and hung up at once. It must then appear in the history as
        // answered and recorded, and it is the only call of today.
        const Json rung = sim.control("POST", "/ring", {{"kind", "campaign"}}).data();
        QCOMPARE(sim.control("POST", "/hangup", Json::object()).status, 200);
        const QString phone = textOf(rung["phone"]);
        // Only the last six digits are sent, so the filter has to match part of a number. The
        // single result must be the call just made.
        const Json filtered =
            sim.api("GET", "/cchistory?agent=9001&limit=100&phone=" + phone.right(6)).data()["calls"];
        QCOMPARE(filtered.size(), size_t(1));
        JCOMPARE(filtered[0]["id"], rung["call_id"]);
        JCOMPARE(filtered[0]["status"], Json("ANSWERED"));
        JCOMPARE(filtered[0]["has_recording"], Json(1));
        JCOMPARE(filtered[0]["campaign"], Json("Ativo Renovacao"));
        // Without a phone filter the new call must come first, so the history is ordered from
        // newest to oldest.
        QCOMPARE(textOf(sim.api("GET", "/cchistory?agent=9001").data()["calls"][0]["id"]),
                 textOf(rung["call_id"]));
        // The day's report counts it beside nothing from the days before.
        JCOMPARE(sim.api("GET", "/agentreport?agent=9001").data()["calls"]["total"], Json(1));
        // Seven days reach back over the earlier calls. With at least 27 of them and the one made
        // today, the total is 28 or more, hence the strict comparison with 27 below.
        const QString weekAgo = QDate::currentDate().addDays(-7).toString(Qt::ISODate);
        const Json week = sim.api("GET", "/agentreport?agent=9001&from=" + weekAgo).data();
        QVERIFY(week["calls"]["total"].get<int>() > 27);
        QVERIFY(!week["breaks"]["by_type"].empty());
        QVERIFY(!week["tabulations"]["by_option"].empty());
        QVERIFY(!week["calls"]["by_status"].empty());
    }

    void recordingsAreWavServedInByteRangesWithTheKeyInTheQuery()
    {
        const Json calls = sim.api("GET", "/cchistory?agent=9001&limit=100").data()["calls"];
        qint64 recorded = 0, notRecorded = 0, lost = 0;
        for (const Json &call : calls) {
            // The call of 41 seconds is the one whose recording the test expects to be missing. It
            // is tested first, so that it is not picked as a recorded call whatever its
            // has_recording says. In every branch the last match wins.
            if (call["duration"] == Json(41))
                lost = call["id"].get<qint64>();
            else if (call["has_recording"] == Json(1) && call["duration"].get<int>() < 300)
                recorded = call["id"].get<qint64>();
            else if (call["has_recording"] == Json(0))
                notRecorded = call["id"].get<qint64>();
        }
        // The ids start at 0, which stands for not found. Without this check the requests below
        // would ask for call 0 and their 404 answers would prove nothing.
        QVERIFY(recorded && notRecorded && lost);
        const auto url = [&](qint64 id, const QString &key) {
            return sim.baseUrl() +
                   QStringLiteral("/norvi-api/cchistory/recording?call_id=%1&agent=9001&apikey=%2")
                       .arg(id)
                       .arg(key);
        };
        // The number of the last request logged so far. Passing it to requests() further down
        // leaves only the six recording requests: one 200, one 206, one 401 and three 404.
        const qint64 since = sim.requests().back()["seq"].get<qint64>();
        const RawAnswer whole = rawGet(url(recorded, SimProcess::apiKey));
        QCOMPARE(whole.status, 200);
        // A WAV file starts with RIFF in bytes 0 to 3, a size in bytes 4 to 7 and WAVE in bytes 8
        // to 11.
        QCOMPARE(whole.body.left(4), QByteArray("RIFF"));
        QCOMPARE(whole.body.mid(8, 4), QByteArray("WAVE"));
        // Both ends of an HTTP byte range are included: 40 to 1039 is 1039 - 40 + 1 = 1000 bytes,
        // which is what mid(40, 1000) cuts from the whole file.
        const RawAnswer part = rawGet(url(recorded, SimProcess::apiKey), "bytes=40-1039");
        QCOMPARE(part.status, 206);
        QCOMPARE(part.body, whole.body.mid(40, 1000));
        QCOMPARE(part.contentRange, QByteArray("bytes 40-1039/") + QByteArray::number(whole.body.size()));

        QCOMPARE(rawGet(url(recorded, "wrong-key")).status, 401);
        // Three ways to have nothing to serve, all answered with 404: a call without a recording,
        // a call whose recording is missing, and a call id that does not exist.
        QCOMPARE(rawGet(url(notRecorded, SimProcess::apiKey)).status, 404);
        QCOMPARE(rawGet(url(lost, SimProcess::apiKey)).status, 404);
        QCOMPARE(rawGet(url(999999, SimProcess::apiKey)).status, 404);
        const Json log = sim.requests(since);
        QCOMPARE(log.size(), size_t(6));
        // The key travels in the address here, so the log must mask it there. The request with the
        // wrong key must be masked as well, as its target is held to the same check.
        for (const Json &entry : log) {
            QVERIFY(!QString::fromStdString(entry.dump()).contains(SimProcess::apiKey));
            QVERIFY(textOf(entry["target"]).contains("apikey=***"));
        }
    }

    void requeueTellsAlreadyAndInactiveCampaigns()
    {
        const Json calls = sim.api("GET", "/cchistory?agent=9001&limit=100").data()["calls"];
        // A default Json is null, which serves as the mark for not found yet: the is_null() tests
        // below keep the first match of each kind. A call whose campaign is null came from a plain
        // queue.
        Json active, paused, queue;
        for (const Json &call : calls) {
            if (call["campaign"] == Json("Ativo Renovacao") && active.is_null()) active = call["id"];
            if (call["campaign"] == Json("Pesquisa Satisfacao") && paused.is_null()) paused = call["id"];
            if (call["campaign"].is_null() && queue.is_null()) queue = call["id"];
        }
        const auto requeue = [&](const Json &id) {
            return sim.api("POST", "/cchistory/requeue",
                           {{"call_id", id}, {"agent", "9001"}, {"sameagent", 1}});
        };
        // The order matters, because the sim remembers what was requeued. The first request for
        // this call says already false, and the same request repeated says true.
        Json first = requeue(active).data();
        JCOMPARE(first["already"], Json(false));
        JCOMPARE(first["campaign_active"], Json(true));
        JCOMPARE(requeue(active).data()["already"], Json(true));
        // A paused campaign does not refuse the requeue; the answer only tells that the campaign
        // is not active. A queue call has no campaign to go back to and is refused with 409.
        JCOMPARE(requeue(paused).data()["campaign_active"], Json(false));
        QCOMPARE(requeue(queue).status, 409);

        Json recorded, lost;
        for (const Json &call : calls) {
            if (call["duration"] == Json(96)) recorded = call["id"];
            if (call["duration"] == Json(41)) lost = call["id"];
        }
        Json ask = Json::object();
        ask["call_id"] = recorded;
        ask["agent"] = "9001";
        const SimAnswer transcript = sim.api("POST", "/transcribe", ask);
        QCOMPARE(transcript.status, 200);
        QVERIFY2(textOf(transcript.body["data"]["text"]).startsWith("Agente: "),
                 transcript.body.dump().c_str());
    }

    void printsWhatTheInstallerTypes()
    {
        // The texts are matched to the space, including the runs of spaces that align the columns,
        // so a change in the printed layout has to be made here too. Only the port after the host
        // address is left open.
        const QString out = sim.output();
        QVERIFY(out.contains(QStringLiteral("URL do sistema            ") + sim.baseUrl()));
        QVERIFY(out.contains(QStringLiteral("Chave de API (X-API-Key)  sim-test-key")));
        QVERIFY(out.contains(QStringLiteral("user console-teste  password eccp-teste")));
        QVERIFY(out.contains(QStringLiteral("Usuario agente.teste  Senha senha-teste")));
        QVERIFY(sim.baseUrl().startsWith(QStringLiteral("http://127.0.0.201:")));
    }

    void apiKeyIsCheckedOnEveryOperationButHealth_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("status");
        // The one row that succeeds without a key.
        QTest::newRow("health without key") << QByteArray("GET") << "/health" << QByteArray() << 200;
        QTest::newRow("extensions with key")
            << QByteArray("GET") << "/extensions" << QByteArray("sim-test-key") << 200;
        QTest::newRow("extensions wrong key")
            << QByteArray("GET") << "/extensions" << QByteArray("nope") << 401;
        QTest::newRow("extensions without key") << QByteArray("GET") << "/extensions" << QByteArray() << 401;
        QTest::newRow("empty key") << QByteArray("GET") << "/ccbreaks" << QByteArray("") << 401;
        QTest::newRow("login wrong key") << QByteArray("POST") << "/auth/login" << QByteArray("x") << 401;
        QTest::newRow("key of other case")
            << QByteArray("GET") << "/ccbreaks" << QByteArray("SIM-TEST-KEY") << 401;
        // The key is right in this row, so the 404 comes from the path and not from the key check.
        QTest::newRow("unknown operation")
            << QByteArray("GET") << "/nothing/here" << QByteArray("sim-test-key") << 404;
    }
    void apiKeyIsCheckedOnEveryOperationButHealth()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, key);
        QFETCH(int, status);
        // A POST carries an empty object and a GET no body. The login row thus holds no
        // credentials either, and the message compared below shows which of the two was refused.
        const SimAnswer answer =
            sim.api(method, path, method == "POST" ? Json::object() : Json(nullptr), key);
        QCOMPARE(answer.status, status);
        // Wrong credentials also give 401, but with another message, so the status alone would not
        // show that the key was the reason.
        if (status == 401) QCOMPARE(textOf(answer.body["error"]), QStringLiteral("Chave de API invalida."));
        if (status == 401) JCOMPARE(answer.body["ok"], Json(false));
    }

    // A body nested far deeper than any request needs, before and after the key check: refused,
    // and the sim goes on answering.
    void deeplyNestedBodiesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("before the key check") << QByteArray("nope");
        QTest::newRow("with the key") << QByteArray(SimProcess::apiKey);
    }
    void deeplyNestedBodiesAreRefused()
    {
        QFETCH(QByteArray, key);
        // Well-formed JSON of 100001 levels: one object around 100000 nested arrays. It is built
        // as bytes and sent through apiRaw, so the test does not have to hold such a value as Json
        // itself.
        const QByteArray deep = "{\"username\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
        const SimAnswer answer = sim.apiRaw("POST", QStringLiteral("/auth/login"), deep, key);
        // Either refusal is accepted in both rows, so the test does not fix whether the key or the
        // body is looked at first.
        QVERIFY(answer.status == 400 || answer.status == 401);
        // A parser that ran out of stack would take the whole process down, and this request would
        // then get no answer.
        QCOMPARE(sim.api("GET", QStringLiteral("/health")).status, 200);
    }

    void signInGivesTheProfilesTheConsoleJudges()
    {
        // The password differs from the right one only by a space at its end, so it must be
        // compared as typed and not trimmed first.
        SimAnswer wrong =
            sim.api("POST", "/auth/login", {{"username", "agente.teste"}, {"password", "senha-teste "}});
        QCOMPARE(wrong.status, 401);
        QCOMPARE(textOf(wrong.body["error"]), QStringLiteral("Usuario ou senha invalidos."));

        const Json profile =
            sim.api("POST", "/auth/login", {{"username", "agente.teste"}, {"password", "senha-teste"}})
                .data();
        QCOMPARE(textOf(profile["ramal"]), QStringLiteral("2001"));
        QCOMPARE(textOf(profile["agent_number"]), QStringLiteral("9001"));
        JCOMPARE(profile["agent_exists"], Json(true));
        JCOMPARE(profile["agent_active"], Json(true));
        QVERIFY(profile["reason"].is_null());

        // An account without an extension still signs in; ramal is then null. The inactive agent
        // below signs in as well, and it is the profile that tells the console about it.
        const Json noExtension =
            sim.api("POST", "/auth/login", {{"username", "sem.ramal"}, {"password", "senha-teste"}}).data();
        QVERIFY(noExtension["ramal"].is_null());
        const Json inactive =
            sim.api("POST", "/auth/login", {{"username", "agente.inativo"}, {"password", "senha-teste"}})
                .data();
        JCOMPARE(inactive["agent_active"], Json(false));
        QVERIFY(!textOf(inactive["reason"]).isEmpty());
    }

    void queueLoginWaitsForThePin()
    {
        // The request is answered at once while the login itself is still open. Until the PIN wait
        // given in init() is over, the agent must read as offline and the extension must show one
        // ringing channel.
        QCOMPARE(sim.api("POST", "/agentlogin", {{"ramal", "2001"}}).status, 200);
        // The phone rings on the extension until the PIN is typed.
        const Json channels = sim.api("GET", "/channels").data();
        QCOMPARE(channels.size(), size_t(1));
        QVERIFY(textOf(channels[0]["channel"]).startsWith(QStringLiteral("SIP/2001-")));
        QCOMPARE(textOf(sim.api("GET", "/cclive/9001").data()["status"]["status"]),
                 QStringLiteral("offline"));
        // The PIN wait is 1.5 seconds, so ten seconds leave a slow machine ample time. Once the
        // agent is online the ringing channel must be gone.
        QVERIFY(QTest::qWaitFor(
            [&] { return textOf(sim.api("GET", "/cclive/9001").data()["status"]["status"]) == "online"; },
            10000));
        QCOMPARE(sim.api("GET", "/channels").data().size(), size_t(0));
        // The same login again is harmless: the agent stays logged in.
        QCOMPARE(sim.api("POST", "/agentlogin", {{"ramal", "2001"}}).status, 200);
        QCOMPARE(textOf(sim.api("GET", "/cclive/9001").data()["status"]["status"]), QStringLiteral("online"));
    }

    void cancelledLoginNeverCompletes()
    {
        QCOMPARE(sim.api("POST", "/agentlogin", {{"agent", "9001"}, {"external", "00912345678"}}).status,
                 200);
        // The login was asked for by agent number and an external phone, yet it is cancelled by
        // the extension, 2001, that belongs to agent 9001.
        QCOMPARE(sim.api("DELETE", "/agentlogin/2001").status, 200);
        // Must stay longer than the --pin-wait-ms of 1500 set in init(). With a shorter wait the
        // agent would be offline anyway and the check would pass without a cancelled login.
        QTest::qWait(1800); // past the PIN wait
        QCOMPARE(textOf(sim.api("GET", "/cclive/9001").data()["status"]["status"]),
                 QStringLiteral("offline"));

        // Hanging up the ringing leg also stops the login.
        QCOMPARE(sim.api("POST", "/agentlogin", {{"ramal", "2001"}}).status, 200);
        // The channel name holds a slash, as in SIP/2001-, so it is percent-encoded below to stay
        // a single path segment.
        const QString leg = textOf(sim.api("GET", "/channels").data()[0]["channel"]);
        QCOMPARE(sim.api("DELETE", "/channels/" + QString::fromLatin1(QUrl::toPercentEncoding(leg))).status,
                 200);
        QTest::qWait(1800);
        QCOMPARE(textOf(sim.api("GET", "/cclive/9001").data()["status"]["status"]),
                 QStringLiteral("offline"));
    }

    void loginRefusals_data()
    {
        // Bodies are kept as JSON text and parsed in the test, which lets one column hold objects
        // of different shapes, the empty one included.
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown extension") << R"({"ramal":"3999"})" << 404;
        QTest::newRow("inactive agent") << R"({"ramal":"2004"})" << 409;
        QTest::newRow("external letters") << R"({"agent":"9001","external":"abc"})" << 400;
        // An external number that is present but empty is an error of its own and does not fall
        // back to the agent's extension.
        QTest::newRow("external empty") << R"({"agent":"9001","external":""})" << 400;
        QTest::newRow("no target") << R"({})" << 400;
    }
    void loginRefusals()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        const SimAnswer answer = sim.api("POST", "/agentlogin", Json::parse(body.toStdString()));
        QCOMPARE(answer.status, status);
        QVERIFY(!textOf(answer.body["error"]).isEmpty());
    }

    void ringingCallIsTheCurrentCallAndItsFormIsSaved()
    {
        loginAgent();
        // Sent while the agent is free, so the 400 can only be about the unknown kind. The 409 two
        // lines down comes from the call already in progress.
        QCOMPARE(sim.control("POST", "/ring", {{"kind", "busy-agent-check"}}).status, 400);
        const Json rung = sim.control("POST", "/ring", {{"kind", "campaign"}}).data();
        QCOMPARE(sim.control("POST", "/ring", Json::object()).status, 409); // already on a call

        const Json current = sim.api("GET", "/cclive/9001/currentcall").data();
        JCOMPARE(current["active"], Json(true));
        const Json call = current["call"];
        JCOMPARE(call["call_id"], rung["call_id"]);
        JCOMPARE(call["campaign_id"], Json(12));
        // Compared as text, so the order counts: form 22 has to come before form 21.
        JCOMPARE(call["form_ids"], Json::array({22, 21}));
        QCOMPARE(textOf(call["calltype"]), QStringLiteral("outgoing"));
        QVERIFY(textOf(call["phone"]).startsWith(QStringLiteral("009")));
        QVERIFY(call["fields"].contains("CNPJ"));
        QCOMPARE(textOf(call["fields"]["Nome"]), textOf(call["contact_name"]));

        const Json fields = sim.api("GET", "/ccforms/22").data()["fields"];
        QStringList types;
        // A field without a type counts as TEXT, and upper-casing makes the comparison independent
        // of the case used. The order of the fields is checked along with their types.
        for (const Json &f : fields)
            types << textOf(f.value("type", Json("TEXT"))).toUpper();
        QCOMPARE(types, QStringList({"LABEL", "LIST", "DATE", "NUMBER", "TEXT"}));

        const QString callId = textOf(call["call_id"]);
        // The call belongs to campaign 12. The refusal must also leave nothing behind, as exactly
        // one disposition is expected further down.
        QCOMPARE(
            sim.api("POST", "/campaigns/11/contacts/" + callId + "/disposition", {{"form", {{"211", "x"}}}})
                .status,
            404); // not a call of campaign 11
        // The spaces around the last value are deliberate: they must come back unchanged, so saved
        // values may not be trimmed.
        const Json form = {
            {"221", "Renovou"}, {"222", "2027-01-05"}, {"223", "120"}, {"224", " com espaco "}};
        QCOMPARE(
            sim.api("POST", "/campaigns/12/contacts/" + callId + "/disposition", {{"form", form}}).status,
            200);

        const Json saved = sim.control("GET", "/dispositions").data();
        QCOMPARE(saved.size(), size_t(1));
        // An ordered_json keeps its keys in the order of insertion and the comparison is made on
        // the text, so the keys must return in the order sent as well as with equal values.
        JCOMPARE(saved[0]["form"], form);
        JCOMPARE(saved[0]["end_call"], Json(false));
        // Saving the form during the call already settles it; nothing is left pending, although
        // the call is still going on.
        JCOMPARE(sim.api("GET", "/cclive/9001/pendingtab").data()["pending"], Json(false));

        // Hanging up through the disposition operation ends the call.
        QCOMPARE(
            sim.api("POST", "/campaigns/12/contacts/" + callId + "/disposition", {{"end_call", true}}).status,
            200);
        JCOMPARE(sim.api("GET", "/cclive/9001/currentcall").data()["active"], Json(false));
        const Json report = sim.api("GET", "/agentreport?agent=9001").data();
        JCOMPARE(report["calls"]["total"], Json(1));
        // The option reported is the value sent for field 221, which shows that the report is fed
        // by the saved form.
        JCOMPARE(report["tabulations"]["by_option"][0]["option"], Json("Renovou"));
    }

    void unsavedFormIsPendingAndHoldsTheUnpause()
    {
        loginAgent();
        const Json call = sim.control("POST", "/ring", {{"kind", "inbound"}}).data();
        QCOMPARE(textOf(call["calltype"]), QStringLiteral("incoming"));
        // The call ends before its form was saved, and this is what makes the form pending.
        QCOMPARE(sim.control("POST", "/hangup", Json::object()).status, 200);
        JCOMPARE(sim.api("GET", "/cclive/9001/currentcall").data()["active"], Json(false));

        const Json pending = sim.api("GET", "/cclive/9001/pendingtab").data();
        JCOMPARE(pending["pending"], Json(true));
        JCOMPARE(pending["call_id"], call["call_id"]);
        JCOMPARE(pending["form_ids"], Json::array({21}));

        // A pending form does not keep the agent from pausing. It only holds the way back: unpause
        // gives 409 until the form is saved.
        QCOMPARE(sim.api("POST", "/cclive/9001", {{"action", "pause"}, {"pause_type", 1}}).status, 200);
        QCOMPARE(textOf(sim.api("GET", "/cclive/9001").data()["status"]["status"]), QStringLiteral("paused"));
        const SimAnswer refused = sim.api("POST", "/cclive/9001", {{"action", "unpause"}});
        QCOMPARE(refused.status, 409);
        QVERIFY(textOf(refused.body["error"]).contains(QStringLiteral("Tabulacao pendente")));

        const QString path = "/campaigns/11/contacts/" + textOf(call["call_id"]) + "/disposition";
        // The form is accepted after the call has ended. Once it is saved, the same unpause
        // request that was refused above succeeds.
        QCOMPARE(sim.api("POST", path, {{"form", {{"211", "Duvida"}}}, {"calltype", "incoming"}}).status,
                 200);
        QCOMPARE(sim.api("POST", "/cclive/9001", {{"action", "unpause"}}).status, 200);
        QCOMPARE(textOf(sim.api("GET", "/cclive/9001").data()["status"]["status"]), QStringLiteral("online"));
        // The agent is no longer paused, so a second unpause is refused with 409. A pause type
        // that does not exist is a bad request, 400.
        QCOMPARE(sim.api("POST", "/cclive/9001", {{"action", "unpause"}}).status, 409);
        QCOMPARE(sim.api("POST", "/cclive/9001", {{"action", "pause"}, {"pause_type", 99}}).status, 400);
    }

    void channelHangupAndTransferEndTheCall()
    {
        loginAgent();
        sim.control("POST", "/ring", {{"kind", "queue"}});
        const Json channels = sim.api("GET", "/channels").data();
        QCOMPARE(channels.size(), size_t(1));
        QCOMPARE(textOf(channels[0]["exten"]), QStringLiteral("2001"));
        // The channel is named by its unique id here, while cancelledLoginNeverCompletes uses the
        // channel name; the operation takes both.
        QCOMPARE(sim.api("DELETE", "/channels/" + textOf(channels[0]["uniqueid"])).status, 200);
        JCOMPARE(sim.api("GET", "/cclive/9001/currentcall").data()["active"], Json(false));
        JCOMPARE(sim.api("GET", "/cclive/9001/pendingtab").data()["pending"],
                 Json(false)); // no campaign, no form

        sim.control("POST", "/ring", {{"kind", "survey"}});
        // The refused transfer must leave the call standing, or the valid transfer on the next
        // line would have no call to move.
        QCOMPARE(sim.api("POST", "/cclive/9001", {{"action", "transfer"}, {"extension", ""}}).status, 400);
        QCOMPARE(sim.api("POST", "/cclive/9001", {{"action", "transfer"}, {"extension", "200"}}).status, 200);
        JCOMPARE(sim.api("GET", "/cclive/9001/currentcall").data()["active"], Json(false));
        // The first transfer ended the call, so the same request now finds none and gets 409.
        QCOMPARE(sim.api("POST", "/cclive/9001", {{"action", "transfer"}, {"extension", "200"}}).status, 409);
        QCOMPARE(sim.api("POST", "/cclive/9001", {{"action", "logout"}}).status, 200);
        QCOMPARE(textOf(sim.api("GET", "/cclive/9001").data()["status"]["status"]),
                 QStringLiteral("offline"));
    }

    void eccpChecksTheClientAccount()
    {
        EccpProbe eccp;
        QVERIFY(eccp.open(sim.host()));
        // Asked before any login on this connection: the answer must be a failure and must not
        // give away a status.
        const QString early = eccp.request(QStringLiteral("getagentstatus"),
                                           {{QStringLiteral("agent_number"), QStringLiteral("Agent/9001")}});
        QVERIFY(early.contains(QStringLiteral("<failure>")));
        QVERIFY(EccpProbe::text(early, QStringLiteral("status")).isEmpty());
        // The password travels as its MD5 digest; the plain text is refused.
        QVERIFY(!eccp.login(QStringLiteral("console-teste"), QStringLiteral("outra")));
        // Sent through request() and not login(), because login() would replace the password by
        // its digest.
        const QString plain = eccp.request(QStringLiteral("login"),
                                           {{QStringLiteral("username"), QStringLiteral("console-teste")},
                                            {QStringLiteral("password"), QStringLiteral("eccp-teste")}});
        QVERIFY(EccpProbe::text(plain, QStringLiteral("app_cookie")).isEmpty());
        // The right password under an unknown user name, so the name must be checked too.
        QVERIFY(!eccp.login(QStringLiteral("outro"), QStringLiteral("eccp-teste")));
        QVERIFY(eccp.login(QStringLiteral("console-teste"), QStringLiteral("eccp-teste")));
        // Upper-case digest digits count the same.
        const QString upper = eccp.request(
            QStringLiteral("login"),
            {{QStringLiteral("username"), QStringLiteral("console-teste")},
             {QStringLiteral("password"), EccpProbe::md5(QStringLiteral("eccp-teste")).toUpper()}});
        QVERIFY(!EccpProbe::text(upper, QStringLiteral("app_cookie")).isEmpty());
        // Checked last, when responses of both kinds have come in. Any text before the first XML
        // declaration would show up here.
        QVERIFY(eccp.leadingGarbage().isEmpty());
    }

    void eccpFollowsTheAgentAndAnnouncesEvents()
    {
        EccpProbe eccp;
        QVERIFY(eccp.open(sim.host()));
        QVERIFY(eccp.login(QStringLiteral("console-teste"), QStringLiteral("eccp-teste")));
        const QList<QPair<QString, QString>> agent = {
            {QStringLiteral("agent_number"), QStringLiteral("Agent/9001")}};
        QCOMPARE(
            EccpProbe::text(eccp.request(QStringLiteral("getagentstatus"), agent), QStringLiteral("status")),
            QStringLiteral("offline"));

        loginAgent();
        QString status = eccp.request(QStringLiteral("getagentstatus"), agent);
        QCOMPARE(EccpProbe::text(status, QStringLiteral("status")), QStringLiteral("online"));
        QVERIFY(!status.contains(QStringLiteral("<callinfo>")));

        // An empty object leaves the choice of the kind of call to the sim; the test needs only
        // the id of the call.
        const Json call = sim.control("POST", "/ring", Json::object()).data();
        status = eccp.request(QStringLiteral("getagentstatus"), agent);
        QCOMPARE(EccpProbe::text(status, QStringLiteral("status")), QStringLiteral("oncall"));
        QCOMPARE(EccpProbe::text(status, QStringLiteral("callid")), textOf(call["call_id"]));

        // Events for other agents reach this client too.
        sim.control("POST", "/login", {{"agent", "9002"}});
        // Events are announced without being asked for, so the probe has to go on reading. Waiting
        // 2.5 seconds, longer than the PIN wait of 1.5, lets a second announcement show up if
        // there were one.
        eccp.pump(2500); // past the PIN wait
        const QStringList events = eccp.events();
        // The count must be exactly one: none would mean a lost event and two a repeated one.
        QVERIFY(events.filter(QStringLiteral("<agentloggedin><agent>Agent/9001</agent>")).size() == 1);
        QVERIFY(events.filter(QStringLiteral("<agentloggedin><agent>Agent/9002</agent>")).size() == 1);
        QVERIFY(events.filter(QStringLiteral("<agentlinked>")).size() == 1);
        QVERIFY(eccp.leadingGarbage().isEmpty());

        // An event caused by a request comes before that request's response.
        const QString paused = eccp.request(QStringLiteral("pauseagent"),
                                            {{QStringLiteral("agent_number"), QStringLiteral("Agent/9001")},
                                             {QStringLiteral("pause_type"), QStringLiteral("3")}});
        QVERIFY(paused.contains(QStringLiteral("<success/>")));
        const QStringList docs = eccp.documents();
        // Every response carries its own request id, so the full text of this one finds its place
        // among all documents received.
        const qsizetype responseAt = docs.indexOf(paused);
        // The position has to be above 0, since the document just before it is read next.
        QVERIFY(responseAt > 0);
        QVERIFY(docs[responseAt - 1].startsWith(QStringLiteral("<event><pausestart>")));
        QCOMPARE(
            EccpProbe::text(eccp.request(QStringLiteral("getagentstatus"), agent), QStringLiteral("status")),
            QStringLiteral("paused"));

        // Logged out by the supervisor: offline from the next answer on.
        sim.control("POST", "/logout", {{"agent", "9001"}});
        QCOMPARE(
            EccpProbe::text(eccp.request(QStringLiteral("getagentstatus"), agent), QStringLiteral("status")),
            QStringLiteral("offline"));
    }

    // The console's own ECCP client against the sim: statuses flow, events are ignored, and a
    // dropped connection is made anew.
    void consoleEccpClientFollowsTheSimulatedAgent()
    {
        TestConfig t = TestConfig::configured(sim.baseUrl(), QString::fromLatin1(SimProcess::apiKey));
        // The account has to be stored before connect(), as the client is given only the host and
        // the configuration.
        awaitTask(t.config->saveEccpAccount(QString::fromLatin1(SimProcess::eccpUser),
                                            QString::fromLatin1(SimProcess::eccpPassword)));
        ScaledClock clock(0.05);
        EccpClient client(sim.host(), *t.config);
        QList<EccpAgentStatus> statuses;
        connect(&client, &EccpClient::statusStream, this,
                [&](const EccpAgentStatus &s) { statuses.append(s); });
        awaitTask(client.connect());
        client.watchAgent(QStringLiteral("9001"));
        // Waiting for the first status also makes the later calls of last() valid, because it may
        // not be called on an empty list.
        QVERIFY(waitUntil([&] { return !statuses.isEmpty(); }));
        QCOMPARE(statuses.last().status, QStringLiteral("offline"));

        loginAgent();
        QVERIFY(waitUntil([&] { return statuses.last().status == QStringLiteral("online"); }));
        const Json call = sim.control("POST", "/ring", {{"kind", "inbound"}}).data();
        // Waits for the call and then checks the state of that same status, so the two must arrive
        // together.
        QVERIFY(waitUntil([&] { return statuses.last().call.has_value(); }));
        QCOMPARE(statuses.last().status, QStringLiteral("oncall"));
        QCOMPARE(statuses.last().call->callid, textOf(call["call_id"]));

        sim.control("POST", "/eccp", {{"disconnect", true}});
        // Taken after the connection is cut and before the call is hung up. The wait below asks
        // for a status beyond this count and without a call, so an older one cannot satisfy it.
        // Its eight seconds leave time for the client to connect and log in again.
        const qsizetype before = statuses.size();
        sim.control("POST", "/hangup", Json::object());
        QVERIFY(waitUntil([&] { return statuses.size() > before && !statuses.last().call; }, 8000));
        QCOMPARE(statuses.last().status, QStringLiteral("online"));
        // One login for the first connection and one for the second. A further reconnect would
        // raise the count and fail the test.
        QCOMPARE(entries(sim.requests(), QStringLiteral("login")), 2); // logged in again after the drop

        sim.control("POST", "/logout", {{"agent", "9001"}});
        QVERIFY(waitUntil([&] { return statuses.last().status == QStringLiteral("offline"); }));
        client.dispose();
    }

    void controlPausesTheEngineAndBreaksTheBackend()
    {
        EccpProbe eccp;
        QVERIFY(eccp.open(sim.host()));
        QVERIFY(eccp.login(QStringLiteral("console-teste"), QStringLiteral("eccp-teste")));
        const QList<QPair<QString, QString>> agent = {
            {QStringLiteral("agent_number"), QStringLiteral("Agent/9001")}};
        sim.control("POST", "/eccp", {{"paused", true}});
        // While the engine is paused the request gets no answer within 700 ms. The request after
        // the pause has a new id, so a delayed answer to this one would not be mistaken for its
        // own.
        QVERIFY(eccp.request(QStringLiteral("getagentstatus"), agent, 700).isEmpty());
        sim.control("POST", "/eccp", {{"paused", false}});
        QVERIFY(!eccp.request(QStringLiteral("getagentstatus"), agent).isEmpty());

        // The error is tied to one path and to one request. The call of /extensions in between
        // must succeed and must not use up the count, or /ccbreaks would no longer fail after it.
        sim.control("POST", "/backend",
                    {{"error_status", 500},
                     {"error_message", "Banco fora do ar"},
                     {"count", 1},
                     {"path", "/ccbreaks"}});
        QCOMPARE(sim.api("GET", "/extensions").status, 200); // other paths untouched
        const SimAnswer failed = sim.api("GET", "/ccbreaks");
        QCOMPARE(failed.status, 500);
        QCOMPARE(textOf(failed.body["error"]), QStringLiteral("Banco fora do ar"));
        QCOMPARE(sim.api("GET", "/ccbreaks").status, 200); // only one

        // Given without a count or a path, the delay holds until the DELETE below removes it.
        sim.control("POST", "/backend", {{"delay_ms", 1500}});
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(sim.api("GET", "/health").status, 200);
        QVERIFY(timer.elapsed() >= 1500);
        sim.control("DELETE", "/backend");
        timer.restart();
        QCOMPARE(sim.api("GET", "/health").status, 200);
        QVERIFY(timer.elapsed() < 1500); // the delay is gone
    }

    void everyRequestIsReadBack()
    {
        sim.api("POST", "/auth/login", {{"username", "agente.teste"}, {"password", "senha-teste"}});
        sim.api("GET", "/extensions", nullptr, "bad");
        EccpProbe eccp;
        QVERIFY(eccp.open(sim.host()));
        QVERIFY(eccp.login(QStringLiteral("console-teste"), QStringLiteral("eccp-teste")));
        eccp.request(QStringLiteral("getagentstatus"),
                     {{QStringLiteral("agent_number"), QStringLiteral("Agent/9001")}});

        const Json log = sim.requests();
        // Two REST requests and two ECCP requests, in the order sent. The control calls and the
        // reading of the log itself do not add entries.
        QCOMPARE(log.size(), size_t(4));
        QCOMPARE(textOf(log[0]["channel"]), QStringLiteral("rest"));
        QCOMPARE(textOf(log[0]["target"]), QStringLiteral("/auth/login"));
        QCOMPARE(textOf(log[0]["body"]["username"]), QStringLiteral("agente.teste"));
        QCOMPARE(textOf(log[0]["content_type"]), QStringLiteral("application/json"));
        JCOMPARE(log[1]["key_ok"], Json(false));
        QCOMPARE(textOf(log[2]["channel"]), QStringLiteral("eccp"));
        QCOMPARE(textOf(log[3]["params"]["agent_number"]), QStringLiteral("Agent/9001"));
        QVERIFY(log[3]["at_ms"].get<qint64>() >= log[0]["at_ms"].get<qint64>());
        // Secrets are never kept, not even in the sim's own log.
        const QString all = QString::fromStdString(log.dump());
        QVERIFY(!all.contains(QStringLiteral("senha-teste")));
        // The digest is what travels over ECCP and is enough to log in, so it must be kept out of
        // the log just like the plain password.
        QVERIFY(!all.contains(EccpProbe::md5(QStringLiteral("eccp-teste"))));
        QVERIFY(!all.contains(QStringLiteral("sim-test-key")));

        // The sequence number given is itself excluded: after the third of four entries only the
        // fourth remains.
        QCOMPARE(sim.requests(log[2]["seq"].get<qint64>()).size(), size_t(1));
    }

    void generatorRingsAvailableAgents()
    {
        // The sim started by init() has to go first, because the new one uses the same address and
        // the same fixed ECCP port. cleanup() stops the second one in the usual way.
        sim.stop();
        // A call is due every 0.1 seconds and lasts 0.15, so several pass within each wait below.
        // The PIN wait is set to zero.
        QVERIFY2(sim.start(kHost, {QStringLiteral("--call-interval"), QStringLiteral("0.1"),
                                   QStringLiteral("--call-seconds"), QStringLiteral("0.15-0.15"),
                                   QStringLiteral("--pin-wait-ms"), QStringLiteral("0")}),
                 qPrintable(sim.output()));
        // Four intervals with nobody logged in must produce no call at all.
        QTest::qWait(400);
        QCOMPARE(sim.control("GET", "/calls").data().size(), size_t(0)); // nobody logged in
        loginAgent();
        QVERIFY(QTest::qWaitFor([&] { return sim.control("GET", "/calls").data().size() >= 3; }, 5000));
        // Paused agents get no calls.
        sim.control("POST", "/hangup", Json::object());
        // The agent is paused and given 300 ms to settle, so a call begun just before the pause is
        // already counted in `before`. The next 500 ms cover five intervals, and the count must
        // not move.
        QTest::qWait(50);
        sim.api("POST", "/cclive/9001", {{"action", "pause"}, {"pause_type", 2}});
        QTest::qWait(300);
        const size_t before = sim.control("GET", "/calls").data().size();
        QTest::qWait(500);
        QCOMPARE(sim.control("GET", "/calls").data().size(), before);
        QSet<QString> kinds;
        const Json calls = sim.control("GET", "/calls").data();
        // Calls without a campaign have a null campaign_id, which textOf() turns into the text
        // null looked for below.
        for (const Json &c : calls)
            kinds.insert(textOf(c["campaign_id"]));
        QVERIFY(kinds.contains(QStringLiteral("null"))); // plain queue calls too
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The .moc file is included because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSim)
#include "test_sim.moc"
