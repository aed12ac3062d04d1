// The simulated backend's CRM endpoint, spoken to over HTTP as the console does: searches and
// lookups in its made-up registry (right check digits), clients and e-mails kept in collections
// the control endpoint lists, the admin page it points the browser at, and campaigns with the CRM
// switched off.
#include "cnpj.h"
#include "sim_process.h"
#include "test_support.h"

#include <QFileInfo>
#include <QTest>
#include <QUrl>
#include <httplib.h>

using Json = nlohmann::ordered_json;

namespace {

// The follow-up test program starts its simulator on 163. Each of the two needs its own loopback
// address because the ECCP port is fixed.
constexpr int kHost = 165; // 127.0.0.165

// Gives a JSON value as text for comparing and printing. A number such as 12 becomes "12" and null
// becomes "null", so an unexpected type shows up as a readable mismatch and does not throw from
// get<std::string>().
QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

} // namespace

// One simulator process serves all the slots, which Qt Test runs in the order they are declared.
// What registerAndEmail() stores stays in that process until cleanupTestCase(), so a new slot
// placed before it must not register the same client or send an e-mail.
class TestSimCrm : public QObject
{
    Q_OBJECT

    SimProcess sim;

private slots:
    // A skip or failure here keeps the test slots from running, so they can rely on a started
    // simulator.
    void initTestCase()
    {
        if (!QFileInfo::exists(SimProcess::binary())) QSKIP("norvi-sim is not built");
        QVERIFY2(sim.start(kHost), qPrintable(sim.output()));
    }
    void cleanupTestCase() { sim.stop(); }

    // Each query is appended to the URL as it stands, so its values must already be
    // percent-encoded. The expected matches are listed in the order the endpoint returns them.
    void searches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found"); // cnpj|onde
        // The dot is ignored in the comparison: 900.111 has to find 90011122000176, which begins
        // with 900111.
        QTest::newRow("by CNPJ digits, loosely typed")
            << "tipo=cnpj&q=900.111" << QStringList{"90011122000176|WHMCS"};
        QTest::newRow("by e-mail") << "tipo=email&q=SERENO" << QStringList{"90022233000188|Receita"};
        // The encoded text is "(00) 3300", a partial number with punctuation. It finds four of the
        // five companies that registryLookups() counts.
        QTest::newRow("by phone") << "tipo=telefone&q=%2800%29%203300"
                                  << QStringList{"90011122000176|WHMCS", "90022233000188|Receita",
                                                 "90033344000190|Receita", "90055566000294|Receita"};
        // Finding nothing is a normal answer: searches() still expects status 200, with no
        // matches.
        QTest::newRow("nothing") << "tipo=cnpj&q=123" << QStringList();
    }
    // Joins each match as cnpj|onde and compares whole lists, so a missing, extra or reordered
    // match fails the row.
    void searches()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        // Campaign 12 has to be one with the CRM on; the same endpoint answers 403 for campaign
        // 11, as refusals_data() shows.
        const SimAnswer answer = sim.api("GET", "/crm?action=cnpj_consulta&agent=9001&campaign=12&" + query);
        QCOMPARE(answer.status, 200);
        QStringList shown;
        for (const Json &match : answer.data()["matches"])
            shown << textOf(match["cnpj"]) + "|" + textOf(match["onde"]);
        QCOMPARE(shown, found);
    }

    // Every company of the registry has right check digits; the registry finds it by its digits.
    void registryLookups()
    {
        const SimAnswer search = sim.api("GET", "/crm?action=cnpj_consulta&agent=9001&tipo=cnpj&q=900");
        // The count comes before the loop because an empty list would let the loop pass without
        // checking a single company.
        QCOMPARE(search.data()["matches"].size(), size_t(5));
        for (const Json &match : search.data()["matches"]) {
            const QString cnpj = textOf(match["cnpj"]);
            QVERIFY2(cnpjCheckDigitsMatch(cnpj), qPrintable(cnpj));
            // The detail is asked for with the digits the search returned, and both answers must
            // agree on the company name.
            const SimAnswer detail = sim.api("GET", "/crm?action=cnpj_detalhe&agent=9001&cnpj=" + cnpj);
            QCOMPARE(textOf(detail.data()["detalhe"]["razao_social"]), textOf(match["razao_social"]));
        }
        // This number has right check digits: the weighted sums 102 and 120 leave 3 and 10 modulo
        // 11, giving 8 and 1. The null detail therefore comes from its absence in the registry,
        // and that is answered with 200, not with an error.
        const SimAnswer unknown = sim.api("GET", "/crm?action=cnpj_detalhe&agent=9001&cnpj=11222333000181");
        QCOMPARE(unknown.status, 200);
        QVERIFY(unknown.data()["detalhe"].is_null());
    }

    // Follows one client through its life: unknown e-mail, registration, repeated registration,
    // e-mail sent, stored records, admin page. The steps depend on each other, since the id from
    // the first registration is used in all the later ones.
    void registerAndEmail()
    {
        // %40 is the @ of the address, needed in a query string; the JSON bodies below carry it
        // plain.
        const SimAnswer before =
            sim.api("GET", "/crm?action=cnpj_email_check&agent=9001&email=adm%40lagoafunda.exemplo.test");
        QVERIFY(before.data()["exists"] == Json(false));
        const SimAnswer made = sim.api("POST", "/crm",
                                       {{"action", "cnpj_cadastrar"},
                                        {"agent", "9001"},
                                        {"campaign", 12},
                                        {"cnpj", "90055566000294"},
                                        {"callid", 5},
                                        {"email", "adm@lagoafunda.exemplo.test"},
                                        {"phonenumber", "0033005005"}});
        QCOMPARE(made.status, 200);
        QVERIFY(made.data()["ok"] == Json(true));
        const qint64 id = made.data()["clientid"].get<qint64>();
        // The request sent no name, so this one has to be looked up from the CNPJ.
        QCOMPARE(textOf(made.data()["nome"]), QString("Lagoa Funda Servicos Ltda"));
        const QString admin = textOf(made.data()["admin"]);
        QCOMPARE(admin, sim.baseUrl() + "/whmcs/admin");

        // Once a client, the e-mail is known and a second registration answers that it exists.
        const SimAnswer check =
            sim.api("GET", "/crm?action=cnpj_email_check&agent=9001&email=adm%40lagoafunda.exemplo.test");
        QVERIFY(check.data()["exists"] == Json(true));
        QVERIFY(check.data()["clientid"] == Json(id));
        // The repeat leaves out campaign, callid and phone. It must return the first id and leave
        // the stored client as it was, which the checks on the last client below would notice.
        const SimAnswer again = sim.api("POST", "/crm",
                                        {{"action", "cnpj_cadastrar"},
                                         {"agent", "9001"},
                                         {"cnpj", "90055566000294"},
                                         {"email", "adm@lagoafunda.exemplo.test"}});
        QVERIFY(again.data()["exists"] == Json(true));
        QVERIFY(again.data()["clientid"] == Json(id));

        const SimAnswer templates = sim.api("GET", "/crm?action=templates&agent=9001");
        // Also guards the [0] below, as a failed QVERIFY leaves the function.
        QVERIFY(templates.data()["templates"].size() >= 2);
        const SimAnswer sent = sim.api("POST", "/crm",
                                       {{"action", "send_email"},
                                        {"agent", "9001"},
                                        {"clientid", id},
                                        {"template", templates.data()["templates"][0]}});
        QVERIFY(sent.data()["ok"] == Json(true));
        // No client has id 999. The refusal is an ok of false inside the answer's data, unlike the
        // top-level error body that refusals() checks.
        const SimAnswer nobody =
            sim.api("POST", "/crm",
                    {{"action", "send_email"}, {"agent", "9001"}, {"clientid", 999}, {"template", "x"}});
        QVERIFY(nobody.data()["ok"] == Json(false));

        // A single snapshot taken after all the requests. It is kept in a local because client
        // refers into it.
        const Json held = sim.control("GET", "/collections").data();
        // New clients go to the end, so back() is the one registered above whatever the collection
        // held before.
        const Json &client = held["crm_clients"].back();
        QVERIFY(client["id"] == Json(id));
        QCOMPARE(textOf(client["cnpj"]), QString("90055566000294"));
        QVERIFY(client["callid"] == Json(5));
        QVERIFY(client["campaign"] == Json(12));
        QCOMPARE(textOf(client["phonenumber"]), QString("0033005005"));
        // Exactly one: the send to client 999 must not have been recorded.
        QCOMPARE(held["crm_emails"].size(), size_t(1));
        QVERIFY(held["crm_emails"][0]["clientid"] == Json(id));

        // The admin page the browser is sent to exists, without the API key.
        const QUrl base(sim.baseUrl());
        httplib::Client web(base.host().toStdString(), base.port());
        const auto page = web.Get(("/whmcs/admin/clientssummary.php?userid=" + std::to_string(id)).c_str());
        // The result is empty when the connection fails, so it is checked before page is
        // dereferenced.
        QVERIFY(page);
        QCOMPARE(page->status, 200);
        QVERIFY(QString::fromStdString(page->body).contains("Lagoa Funda Servicos Ltda"));
        // Only the start is compared, since a charset may follow the media type.
        QVERIFY(QString::fromStdString(page->get_header_value("Content-Type")).startsWith("text/html"));
        // For the browser an unknown client is a real HTTP 404, not a 200 carrying ok false.
        QCOMPARE(web.Get("/whmcs/admin/clientssummary.php?userid=999")->status, 404);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // Campaign 11 exists but has the CRM off, hence 403; campaign 99 in the next row does not
        // exist, hence 404.
        QTest::newRow("CRM off in the campaign")
            << "action=templates&agent=9001&campaign=11" << 403 << "CRM desativado nesta campanha.";
        QTest::newRow("unknown campaign")
            << "action=templates&agent=9001&campaign=99" << 404 << "Campanha nao encontrada.";
        // The action is a valid one, so only the absent agent can cause the 400.
        QTest::newRow("no agent") << "action=templates" << 400 << "Informe o agente.";
        QTest::newRow("unknown action") << "action=x&agent=9001" << 400 << "Acao desconhecida: x";
    }
    // Reads body and not data(), because a refusal carries ok and error at the top level of the
    // answer. The message is compared in full, including any value it echoes, such as the x of the
    // unknown action.
    void refusals()
    {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(QString, error);
        const SimAnswer answer = sim.api("GET", "/crm?" + query);
        QCOMPARE(answer.status, status);
        QVERIFY(answer.body["ok"] == Json(false));
        QCOMPARE(textOf(answer.body["error"]), error);
    }

    // The demo campaign list says which campaign has the CRM off.
    void campaignFlags()
    {
        const SimAnswer campaigns = sim.api("GET", "/mycampaigns?agent=9001");
        // Starts false, so the test also fails when campaign 11 is missing from the list. The flag
        // has to agree with the 403 row of refusals_data().
        bool off = false;
        for (const Json &campaign : campaigns.data()["campaigns"])
            if (campaign["id"] == Json(11)) off = campaign["crm_enabled"] == Json(false);
        QVERIFY(off);
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSimCrm)
#include "test_sim_crm.moc"
