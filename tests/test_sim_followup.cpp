// The simulated backend's call follow-up operations, spoken to over HTTP as the console does:
// callbacks, campaign contacts and call information, kept in collections the control endpoint
// lists; bad input gets the backend's error shape.
#include "sim_process.h"
#include "test_support.h"

#include <QFileInfo>
#include <QTest>

using Json = nlohmann::ordered_json;

// Lets Json be a test data column: addColumn<Json>() and QFETCH(Json, ...) need it as a known
// metatype. The macro has to stand at global scope, ahead of those uses.
Q_DECLARE_METATYPE(Json)

namespace {

constexpr int kHost = 163; // 127.0.0.163: this program's own address, for the fixed ECCP port

// Strings lose their JSON quotes and other values become their JSON text. An id stored as 12 or as
// "12" thus compares equal to the text "12" of a data row.
QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

// A callback period within one day: the date serves as both start and end, and the time runs to
// 23:59:59. The parameters let a row put a bad value into one field while the rest stays valid.
Json window(const char *date = "2031-04-09", const char *time = "09:05:00")
{
    return {{"date_init", date}, {"date_end", date}, {"time_init", time}, {"time_end", "23:59:59"}};
}

} // namespace

// initTestCase() logs an agent in and rings one call, and the later slots work on that call
// through m_callId and m_phone. The collections keep growing while the slots run, so schedule()
// and contacts() compare sizes before and after their own request and do not expect fixed totals.
class TestSimFollowUp : public QObject
{
    Q_OBJECT

    SimProcess sim;
    // Id of the rung call. Data rows write true in its place, and the test functions swap the id
    // in before sending.
    qint64 m_callId = 0;
    // Number of the rung call, which a callback tied to that call must keep.
    QString m_phone;

private slots:
    // The order matters: the agent logs in, is waited for until online, and only then is the call
    // rung. If any step fails, no test slot runs, so none works with a call id of 0.
    void initTestCase()
    {
        if (!QFileInfo::exists(SimProcess::binary())) QSKIP("norvi-sim is not built");
        QVERIFY2(sim.start(kHost, {QStringLiteral("--pin-wait-ms"), QStringLiteral("200")}),
                 qPrintable(sim.output()));
        QCOMPARE(sim.control("POST", "/login", {{"agent", "9001"}}).status, 200);
        // A 200 from the login does not yet prove that the agent is online, so the status is
        // polled for up to five seconds.
        QVERIFY(QTest::qWaitFor(
            [&] { return textOf(sim.api("GET", "/cclive/9001").data()["status"]["status"]) == "online"; },
            5000));
        const Json call = sim.control("POST", "/ring", {{"kind", "campaign"}}).data();
        m_callId = call["call_id"].get<qint64>();
        m_phone = textOf(call["phone"]);
    }
    void cleanupTestCase() { sim.stop(); }

    // Two rows are accepted, one for each source of the number: an existing call or newphone. Each
    // of the others breaks one thing and names the message expected for it.
    void schedule_data()
    {
        QTest::addColumn<Json>("body"); // "call_id": true stands for the rung call
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // No newphone is sent, so the number has to come from the call.
        QTest::newRow("return of the call")
            << Json{{"action", "schedule"}, {"schedule", window()}, {"sameagent", 1}, {"call_id", true}}
            << 200 << "";
        QTest::newRow("a new number") << Json{{"action", "schedule"},
                                              {"schedule", window()},
                                              {"sameagent", 0},
                                              {"newphone", "1140001234"},
                                              {"newcontactname", "Ana"}}
                                      << 200 << "";
        // The id is well formed but belongs to no call, hence 404; the text "abc" in the last row
        // is refused with 400 before any lookup could succeed.
        QTest::newRow("unknown call")
            << Json{{"action", "schedule"}, {"schedule", window()}, {"sameagent", 1}, {"call_id", 99999}}
            << 404 << "Chamada 99999 nao encontrada.";
        QTest::newRow("no call, no phone")
            << Json{{"action", "schedule"}, {"schedule", window()}, {"sameagent", 1}} << 400
            << "Informe o telefone (newphone).";
        // The date has the right form, but February has no 30th, so a check of the pattern alone
        // would let it through. window() puts it in date_end too, and the error must name
        // date_init.
        QTest::newRow("bad date") << Json{{"action", "schedule"},
                                          {"schedule", window("2031-02-30")},
                                          {"newphone", "1"}}
                                  << 400 << "Data invalida em date_init: 2031-02-30";
        QTest::newRow("bad time") << Json{{"action", "schedule"},
                                          {"schedule", window("2031-04-09", "9h")},
                                          {"newphone", "1"}}
                                  << 400 << "Horario invalido em time_init: 9h";
        // The period is a plain string here, not an object with the four fields.
        QTest::newRow("no window") << Json{{"action", "schedule"}, {"schedule", "amanha"}, {"newphone", "1"}}
                                   << 400 << "Informe o periodo do agendamento (schedule).";
        QTest::newRow("call id not a number")
            << Json{{"action", "schedule"}, {"schedule", window()}, {"call_id", "abc"}} << 400
            << "Chamada invalida: abc";
    }
    // Sends one row and compares the callbacks collection before and after. A refusal must leave
    // its size alone; a success must add exactly one record at the end.
    void schedule()
    {
        QFETCH(Json, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        // contains() comes first because operator[] on a missing key would add it as null, and the
        // rows without a call would then send a call_id. An id such as 99999 is not equal to true
        // and goes out unchanged.
        if (body.contains("call_id") && body["call_id"] == Json(true)) body["call_id"] = m_callId;
        const Json before = sim.control("GET", "/collections/callbacks").data();
        const SimAnswer answer = sim.api("POST", "/cclive/9001", body);
        QCOMPARE(answer.status, status);
        const Json after = sim.control("GET", "/collections/callbacks").data();
        // Refused rows end here, as there is no new record to look at.
        if (status != 200) {
            QCOMPARE(textOf(answer.body["error"]), error);
            QVERIFY(answer.body["ok"] == Json(false));
            QCOMPARE(after.size(), before.size());
            return;
        }
        QCOMPARE(after.size(), before.size() + 1);
        const Json &stored = after.back();
        // The id given to the caller must be the one the record is stored under.
        QVERIFY(stored["id"] == answer.data()["id"]);
        QCOMPARE(textOf(stored["agent"]), QString("9001"));
        // Fixed values work because both accepted rows use window() with its defaults.
        QCOMPARE(textOf(stored["date_init"]), QString("2031-04-09"));
        QCOMPARE(textOf(stored["time_init"]), QString("09:05:00"));
        if (body.contains("call_id")) {
            QVERIFY(stored["call_id"] == Json(m_callId));
            QCOMPARE(textOf(stored["phone"]), m_phone); // the call's own number is kept
            // The row sent the number 1 and the record holds a boolean; in the other branch 0
            // becomes false.
            QVERIFY(stored["sameagent"] == Json(true));
        } else {
            // A callback to a new number still has the call_id key, with null in it.
            QVERIFY(stored["call_id"].is_null());
            QCOMPARE(textOf(stored["phone"]), QString("1140001234"));
            QCOMPARE(textOf(stored["contact_name"]), QString("Ana"));
            QVERIFY(stored["sameagent"] == Json(false));
        }
    }

    // The campaign is text because it goes into the URL path, which also allows the row with "x".
    // The contacts are an array of objects, each with a phone and, if wanted, a fields object.
    void contacts_data()
    {
        QTest::addColumn<QString>("campaign");
        QTest::addColumn<Json>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("with a name") << "12"
                                     << Json{{"contacts",
                                              {{{"phone", "1140001234"}, {"fields", {{"nome", "Ana"}}}}}}}
                                     << 200 << "";
        // Covers two things at once: a leading + in the phone, and a contact without fields.
        QTest::newRow("phone only") << "11" << Json{{"contacts", {{{"phone", "+551140004321"}}}}} << 200
                                    << "";
        QTest::newRow("unknown campaign")
            << "77" << Json{{"contacts", {{{"phone", "1"}}}}} << 404 << "Campanha 77 nao encontrada.";
        QTest::newRow("campaign not a number")
            << "x" << Json{{"contacts", {{{"phone", "1"}}}}} << 400 << "Campanha invalida: x";
        QTest::newRow("no contacts") << "12" << Json{{"contacts", Json::array()}} << 400
                                     << "Informe os contatos (contacts).";
        // The first contact is good and the second has only blanks as its phone. The whole request
        // is refused, so the good one must not be stored either.
        QTest::newRow("one without phone stores none")
            << "12" << Json{{"contacts", {{{"phone", "1"}}, {{"phone", "  "}}}}} << 400
            << "Contato sem telefone (phone).";
        QTest::newRow("fields not an object")
            << "12" << Json{{"contacts", {{{"phone", "1"}, {"fields", "Ana"}}}}} << 400
            << "Campos do contato devem ser um objeto (fields).";
    }
    // Each accepted row sends a single contact, so the collection grows by one and the new record
    // is the last. A row with several accepted contacts would need other checks.
    void contacts()
    {
        QFETCH(QString, campaign);
        QFETCH(Json, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        const size_t before = sim.control("GET", "/collections/contacts").data().size();
        const SimAnswer answer = sim.api("POST", "/campaigns/" + campaign + "/contacts", body);
        QCOMPARE(answer.status, status);
        const Json after = sim.control("GET", "/collections/contacts").data();
        if (status != 200) {
            QCOMPARE(textOf(answer.body["error"]), error);
            QCOMPARE(after.size(), before);
            return;
        }
        QCOMPARE(after.size(), before + 1);
        QCOMPARE(textOf(after.back()["campaign_id"]), campaign);
        // The phone is stored just as it was sent: +551140004321 keeps its plus sign.
        QVERIFY(after.back()["phone"] == body["contacts"][0]["phone"]);
        // A contact sent without fields is expected to be stored with an empty object, {}. The
        // texts are compared, so the order of the keys counts as well.
        QCOMPARE(after.back()["fields"].dump(), body["contacts"][0].value("fields", Json::object()).dump());
    }

    void oneAgentIsInNoCampaign()
    {
        // Comparing the text demands a real empty array; null would not do. The second check shows
        // that the same request does list campaigns for another agent.
        QCOMPARE(sim.api("GET", "/mycampaigns?agent=9003").data()["campaigns"].dump(), std::string("[]"));
        QVERIFY(sim.api("GET", "/mycampaigns?agent=9001").data()["campaigns"].size() > 0);
    }

    // Adds a note to the rung call, lists it and removes it again. The exact counts hold only
    // while no other slot leaves a note on this call.
    void callInfo()
    {
        const QString list = QStringLiteral("/ccinfo?call_id=%1").arg(m_callId);
        // The engine's own note has no id: it cannot be removed.
        const Json first = sim.api("GET", list).data();
        QCOMPARE(first.size(), size_t(1));
        QVERIFY(!first[0].contains("id"));
        QCOMPARE(textOf(first[0]["campo"]), QString("Origem"));

        // The blanks around the field name are to be trimmed, and an empty valor is accepted,
        // while a blank campo is refused in callInfoRefusals_data().
        const SimAnswer added =
            sim.api("POST", "/ccinfo", {{"call_id", m_callId}, {"campo", " Protocolo "}, {"valor", ""}});
        QCOMPARE(added.status, 200);
        const qint64 id = added.data()["id"].get<qint64>();
        const Json second = sim.api("GET", list).data();
        QCOMPARE(second.size(), size_t(2));
        QCOMPARE(textOf(second[1]["campo"]), QString("Protocolo"));
        QCOMPARE(textOf(second[1]["valor"]), QString(""));
        // The list has two notes but the collection only one: the engine's own note is not kept
        // there.
        QCOMPARE(sim.control("GET", "/collections").data()["ccinfo"].size(), size_t(1));

        QCOMPARE(sim.api("DELETE", QStringLiteral("/ccinfo/%1").arg(id)).status, 200);
        QCOMPARE(sim.api("GET", list).data().size(), size_t(1));
        // Removing the same id twice is an error, not a silent success: the second request answers
        // 404 and names the id.
        const SimAnswer again = sim.api("DELETE", QStringLiteral("/ccinfo/%1").arg(id));
        QCOMPARE(again.status, 404);
        QCOMPARE(textOf(again.body["error"]), QStringLiteral("Informacao %1 nao encontrada.").arg(id));
        QCOMPARE(sim.control("GET", "/collections").data()["ccinfo"].size(), size_t(0));
    }

    // The method is a column because the rows cover listing, adding and removing. Rows that send
    // nothing use Json(), which is null.
    void callInfoRefusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Json>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("list without call")
            << QByteArray("GET") << "/ccinfo" << Json() << 400 << "Informe a chamada (call_id).";
        QTest::newRow("list of an unknown call") << QByteArray("GET") << "/ccinfo?call_id=99999" << Json()
                                                 << 404 << "Chamada 99999 nao encontrada.";
        QTest::newRow("add to an unknown call")
            << QByteArray("POST") << "/ccinfo" << Json{{"call_id", 99999}, {"campo", "A"}} << 404
            << "Chamada 99999 nao encontrada.";
        // Uses the real call, marked by true, so that the blank field is the only reason to
        // refuse.
        QTest::newRow("add a blank field")
            << QByteArray("POST") << "/ccinfo" << Json{{"call_id", true}, {"campo", "  "}} << 400
            << "Informe o campo.";
        QTest::newRow("add without call") << QByteArray("POST") << "/ccinfo" << Json{{"campo", "A"}} << 400
                                          << "Informe a chamada (call_id).";
        // An id that is not a number gives 400; callInfo() gets 404 for a numeric one that is
        // gone.
        QTest::newRow("remove a bad id")
            << QByteArray("DELETE") << "/ccinfo/abc" << Json() << 400 << "Informacao invalida: abc";
    }
    void callInfoRefusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(Json, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        // Null bodies pass through untouched, and only the marker true is replaced, so 99999 stays
        // an unknown call.
        if (body.is_object() && body.contains("call_id") && body["call_id"] == Json(true))
            body["call_id"] = m_callId;
        const SimAnswer answer = sim.api(method, path, body);
        QCOMPARE(answer.status, status);
        QCOMPARE(textOf(answer.body["error"]), error);
        QVERIFY(answer.body["ok"] == Json(false));
    }
};

QTEST_GUILESS_MAIN(TestSimFollowUp)
#include "test_sim_followup.moc"
