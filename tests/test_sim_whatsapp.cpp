// The simulated backend's WhatsApp operations, spoken to over HTTP as the console does: the lists
// offered per campaign (none where WhatsApp is off), and the messages sent, kept in a collection
// the control endpoint lists; bad input gets the backend's error shape.
#include "sim_process.h"
#include "test_support.h"

#include <QFileInfo>
#include <QTest>

using Json = nlohmann::ordered_json;

// Qt Test keeps table values in QVariants, so a body can only be a data column once its type is
// declared as a metatype. send_data() and send() depend on this for addColumn<Json> and QFETCH.
Q_DECLARE_METATYPE(Json)

namespace {

constexpr int kHost = 186; // 127.0.0.186: this program's own address, for the fixed ECCP port

// Keeps the order of the list, so a joined result checks order as well as content. An empty list
// gives no names, which join to "". Each item must hold a string under the key.
QStringList namesOf(const Json &list, const char *key)
{
    QStringList names;
    for (const Json &item : list)
        names.append(QString::fromStdString(item[key].get<std::string>()));
    return names;
}

} // namespace

class TestSimWhatsapp : public QObject
{
    Q_OBJECT

    SimProcess sim;

private slots:
    void initTestCase()
    {
        // A skip here skips the test functions too, so a build without the simulator does not
        // count as a failure.
        if (!QFileInfo::exists(SimProcess::binary())) QSKIP("norvi-sim is not built");
        QVERIFY2(sim.start(kHost), qPrintable(sim.output()));
    }
    void cleanupTestCase() { sim.stop(); }

    // Expected inboxes are one string joined with '|', in the order the backend lists them.
    void listsPerCampaign_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("inboxes");
        QTest::addColumn<int>("canned");
        QTest::addColumn<int>("macros");
        QTest::newRow("Receptivo SAC") << "?campaign_id=11"
                                       << "Suporte|E-mail SAC" << 3 << 2;
        QTest::newRow("Ativo Renovacao") << "?campaign_id=12"
                                         << "Chat site|Vendas WhatsApp" << 3 << 2;
        QTest::newRow("WhatsApp off") << "?campaign_id=13"
                                      << "" << 0 << 0;
        // With no campaign given, the inboxes of 11 and 12 follow one another, but the canned
        // answers stay at 3 and the macros at 2: both campaigns share them, so they are not added
        // up to 6 and 4.
        QTest::newRow("every campaign") << ""
                                        << "Suporte|E-mail SAC|Chat site|Vendas WhatsApp" << 3 << 2;
    }
    void listsPerCampaign()
    {
        QFETCH(QString, query);
        QFETCH(QString, inboxes);
        QFETCH(int, canned);
        QFETCH(int, macros);
        const SimAnswer in = sim.api("GET", "/whatsapp/inboxes" + query);
        QCOMPARE(in.status, 200);
        QCOMPARE(namesOf(in.data()["inboxes"], "name").join('|'), inboxes);
        for (const Json &inbox : in.data()["inboxes"]) {
            QVERIFY(inbox["id"].is_number_integer());
            QVERIFY(inbox["channel"].is_string());
        }
        const SimAnswer cn = sim.api("GET", "/whatsapp/canned" + query);
        QCOMPARE(int(cn.data()["canned"].size()), canned);
        for (const Json &item : cn.data()["canned"])
            QVERIFY(item["short_code"].is_string() && item["content"].is_string());
        const SimAnswer mc = sim.api("GET", "/whatsapp/macros" + query);
        QCOMPARE(int(mc.data()["macros"].size()), macros);
        for (const Json &item : mc.data()["macros"])
            QVERIFY(item["id"].is_number_integer() && item["name"].is_string());
    }

    void unknownCampaign()
    {
        // An unknown campaign is an error, unlike campaign 13, which exists with WhatsApp off and
        // answers 200 with empty lists.
        const SimAnswer answer = sim.api("GET", "/whatsapp/inboxes?campaign_id=99");
        QCOMPARE(answer.status, 404);
        QCOMPARE(QString::fromStdString(answer.body["error"].get<std::string>()),
                 QString("Campanha 99 nao encontrada."));
    }

    void send_data()
    {
        QTest::addColumn<Json>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("message") << Json{{"phone", "11955550101"},
                                         {"message", "Oi"},
                                         {"inbox_id", 1},
                                         {"name", "Ana"},
                                         {"campaign_id", 11}}
                                 << 200 << "";
        // An empty message is accepted because a macro is named. With no campaign_id, inbox 4 is
        // not held against any campaign.
        QTest::newRow("macro alone")
            << Json{{"phone", "11955550101"}, {"message", ""}, {"inbox_id", 4}, {"macro_id", 2}} << 200 << "";
        // The phone is a single space, so a blank value counts as missing.
        QTest::newRow("no phone") << Json{{"phone", " "}, {"message", "Oi"}, {"inbox_id", 1}} << 400
                                  << "Informe o telefone (phone).";
        QTest::newRow("nothing to send") << Json{{"phone", "1"}, {"message", ""}, {"inbox_id", 1}} << 400
                                         << "Escreva a mensagem (message) ou informe o macro (macro_id).";
        QTest::newRow("unknown inbox")
            << Json{{"phone", "1"}, {"message", "Oi"}, {"inbox_id", 77}} << 404 << "Inbox 77 nao encontrado.";
        // The same inbox 4 passes in "macro alone"; naming campaign 11 is what makes it an error.
        QTest::newRow("inbox of another campaign")
            << Json{{"phone", "1"}, {"message", "Oi"}, {"inbox_id", 4}, {"campaign_id", 11}} << 400
            << "Inbox 4 nao pertence a campanha 11.";
        // The answer is about the campaign being off, not about whether inbox 1 belongs to it.
        QTest::newRow("WhatsApp off")
            << Json{{"phone", "1"}, {"message", "Oi"}, {"inbox_id", 1}, {"campaign_id", 13}} << 403
            << "WhatsApp desativado na campanha 13.";
    }
    void send()
    {
        QFETCH(Json, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        // Messages of earlier rows stay in the collection, so the check is on growth, not on a
        // fixed size.
        const int before = int(sim.control("GET", "/collections/whatsapp_messages").data().size());
        const SimAnswer answer = sim.api("POST", "/whatsapp/send", body);
        QCOMPARE(answer.status, status);
        const Json log = sim.control("GET", "/collections/whatsapp_messages").data();
        if (status != 200) {
            QCOMPARE(QString::fromStdString(answer.body["error"].get<std::string>()), error);
            // A refused message must leave nothing behind.
            QCOMPARE(int(log.size()), before);
            return;
        }
        QCOMPARE(int(log.size()), before + 1);
        // A new message is appended, so the last entry is this one. It is a copy, free to be cut
        // down below.
        Json kept = log.back();
        QVERIFY(kept["link"] == answer.data()["link"]);
        // The backend adds id and link; without them the entry must equal the request.
        kept.erase("id");
        kept.erase("link");
        // The texts are compared, and ordered_json keeps insertion order, so a reordered field or
        // a number turned into a string fails too.
        QCOMPARE(QString::fromStdString(kept.dump()), QString::fromStdString(body.dump()));
    }
};

QTEST_GUILESS_MAIN(TestSimWhatsapp)
#include "test_sim_whatsapp.moc"
